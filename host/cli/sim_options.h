// A running simulator as serve, state and trace take it: --sim HOST:PORT
// and --sim-protocol N (rows: sim_option_rows()), and the panel linked to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/options.h"
#include "simlink/live_source.h"
#include "simlink/sim_link.h"

namespace gh {

const std::vector<Option>& sim_option_rows();

// How long state and trace wait for the first full set of values.
constexpr int kFirstValuesSeconds = 10;

// A panel's link to the simulator: the link and the source the panel reads.
struct PanelLink {
    Panel* panel = nullptr;
    std::unique_ptr<SimLink> link;
    std::unique_ptr<LiveSource> source;
    ~PanelLink() {
        if (panel && source) panel->set_source(nullptr);  // the model again, before the source goes
    }
};
// Links the panel to the simulator that line.sim names and waits for the
// first full set of values; nullptr, with the error on stderr (and in the
// JSON with --json), when it does not come within kFirstValuesSeconds.
std::unique_ptr<PanelLink> link_panel(const std::string& command, const CommandLine& line, Panel& panel);

}  // namespace gh

/*
 * Defines the two simulator options and links a loaded panel to a running simulator. The --sim row
 * checks the address and keeps its text; link_panel takes the text apart again, starts the link,
 * blocks until a full set of values has come, and then gives the panel its live source. The panel
 * must outlive the returned PanelLink, whose destructor calls back into it.
 */
#include "cli/sim_options.h"

#include <cstdio>

#include "base/numbers.h"
#include "cli/panel_options.h"

namespace gh {

const std::vector<Option>& sim_option_rows() {
    static const std::vector<Option> rows = {
        {"--sim", "HOST:PORT",
         "read the live aircraft of a running simulator over its network client protocol at HOST:PORT (that "
         "address alone is contacted): the gauges show its values in the host's units and the panel's events go "
         "to it; a lost link is tried again every few seconds, the last values kept",
         [](CommandLine& line, const std::string& value, std::string* error) {
             // host and port serve the check alone and are dropped; the line keeps the text as
             // typed.
             std::string host;
             int port = 0;
             if (!parse_sim_address(value, &host, &port, error)) return false;
             line.sim = value;
             return true;
         },
         "needs the simulator's address HOST:PORT (see --help)"},
        {"--sim-protocol", "N",
         "with --sim: the protocol version to ask for, " + std::to_string(simlink::kFirstProtocol) + " to " +
             std::to_string(simlink::kLastProtocol) + " (default " + std::to_string(simlink::kDefaultProtocol) +
             ", which every simulator since the second service pack of the first accepts)",
         [](CommandLine& line, const std::string& value, std::string* error) {
             long long n = 0;
             // n stays a long long until the range is checked, so a huge or negative number cannot
             // wrap into the range through the cast to uint32_t.
             if (!parse_integer(value, &n) || n < simlink::kFirstProtocol || n > simlink::kLastProtocol) {
                 *error = "--sim-protocol expects " + std::to_string(simlink::kFirstProtocol) + " to " +
                          std::to_string(simlink::kLastProtocol) + ", got '" + value + "'";
                 return false;
             }
             line.sim_protocol = static_cast<uint32_t>(n);
             return true;
         }},
    };
    return rows;
}

std::unique_ptr<PanelLink> link_panel(const std::string& command, const CommandLine& line, Panel& panel) {
    std::string host, error;
    int port = 0;
    // The --sim row stored this text after parsing it without error, so it parses here too.
    // line.sim must be filled before the call.
    parse_sim_address(line.sim, &host, &port, &error);
    auto linked = std::make_unique<PanelLink>();
    SimLinkOptions o =
        mapped_link_options(host, port, line.sim_protocol ? line.sim_protocol : simlink::kDefaultProtocol);
    // The command name is captured by copy, so the callback does not depend on the caller's
    // string.
    o.report = [command](const std::string& text) { std::fprintf(stderr, "gaugehost %s: %s\n", command.c_str(), text.c_str()); };
    linked->link = std::make_unique<SimLink>(o);
    if (!linked->link->start(&error)) {
        command_error(command, "--sim: " + error);
        return nullptr;
    }
    // The wait is in milliseconds: 10 s gives 10000.
    if (!linked->link->wait_for_full(kFirstValuesSeconds * 1000)) {
        SourceStatus s = linked->link->status();
        command_error(command, "no full set of values from the simulator at " + line.sim + " within " +
                                   std::to_string(kFirstValuesSeconds) + " s (" + s.state +
                                   (s.problem.empty() ? "" : ": " + s.problem) + ")");
        return nullptr;
    }
    linked->source = std::make_unique<LiveSource>(*linked->link, &panel.sim());
    // Values are taken before the panel gets the source, so its first read finds them there.
    linked->source->take();
    panel.set_source(linked->source.get());
    // Set last: on the returns above it is still null, and the destructor then leaves the panel's
    // source alone.
    linked->panel = &panel;
    return linked;
}

}  // namespace gh

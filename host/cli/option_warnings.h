// Warnings for options that change nothing on the panel: a --set of a
// variable no placed gauge reads, a --fail of a key no element reacts to, a
// --select of a sequence no string highlights. They go to stderr; the run
// goes on.
#pragma once

#include <string>
#include <vector>

#include "cli/panel_options.h"
#include "panel/panel.h"

namespace gh {

// The placed gauges (as "Tarvo5!fuelL", "Tarvo5!fuelL#2") that read a token.
std::vector<std::string> gauges_reading(const Panel& panel, int token);

// One line per option without effect ("--set 14 landing_light (on/off): no placed gauge
// reads it"), in option order.
std::vector<std::string> unread_option_warnings(const Panel& panel, const PanelOptions& options);

}  // namespace gh

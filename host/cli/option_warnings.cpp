/*
 * Compares what the placed gauges read with what the options set, and words a warning for each
 * option that meets no reader. Both functions ask gauge_uses what a gauge's header refers to:
 * variables, failure keys and sequences. They leave the panel and the options as they are and hand
 * their lines back; printing is the caller's part.
 */
#include "cli/option_warnings.h"

#include <algorithm>

#include "describe/host_numbers.h"
#include "panel/gauge_uses.h"

namespace gh {
namespace {

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::vector<std::string> gauges_reading(const Panel& panel, int token) {
    std::vector<std::string> refs;
    for (const auto& g : panel.instances())
        if (contains(gauge_uses(*g->header).variables, token)) refs.push_back(panel.instance_ref(*g, Panel::RefForm::FullName));
    return refs;
}

std::vector<std::string> unread_option_warnings(const Panel& panel, const PanelOptions& options) {
    // Pooled over all placed gauges. Values read by several gauges stand in the lists more than
    // once, which changes nothing, since the lists are just searched.
    std::vector<int> variables, keys, sequences;
    for (const auto& g : panel.instances()) {
        GaugeUses uses = gauge_uses(*g->header);
        variables.insert(variables.end(), uses.variables.begin(), uses.variables.end());
        keys.insert(keys.end(), uses.failure_keys.begin(), uses.failure_keys.end());
        sequences.insert(sequences.end(), uses.sequences.begin(), uses.sequences.end());
    }
    std::vector<std::string> out;
    auto warn = [&](const char* option, const std::string& what, const char* why) {
        std::string line = option;
        line += ' ';
        line += what;
        line += ": ";
        line += why;
        out.push_back(line);
    };
    // Walked as given, so a token set twice with no reader gets two lines.
    for (const auto& [token, value] : options.sets) {
        // The panel lights also light the night drawing, gauge or not.
        if (contains(variables, token) || (token == kVarPanelLights && options.night)) continue;
        warn("--set", variable_label(token), "no placed gauge reads it");
    }
    for (int key : options.fails)
        if (!contains(keys, key)) warn("--fail", failure_label(key), "no placed element reacts to it");
    // Selection 0 is the default, no sequence at all, so it gets no warning.
    if (options.select != 0 && !contains(sequences, options.select))
        warn("--select", sequence_label(options.select), "no placed string highlights it");
    return out;
}

}  // namespace gh

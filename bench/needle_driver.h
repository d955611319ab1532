// What turns every needle of a panel from one update to the next, for the
// benchmarks of a frame with every needle moving (bench_panel.cpp natively,
// frame/frame_bench.cpp natively and under node).
#pragma once

#include <string>
#include <vector>

#include "panel/panel.h"
#include "sim/sim_state.h"

namespace bench {

// Two settings of every variable that drives a needle of the panel, its
// default and a little more, so that each update between them turns every
// needle.
struct NeedleDriver {
    std::vector<int> tokens;
    std::vector<double> low, high;
    bool at_high = false;

    explicit NeedleDriver(gh::Panel& panel) {
        for (const auto& g : panel.instances())
            for (const gh::ElementState& s : g->elements) {
                if (s.element->element_type != ELEMENT_TYPE_NEEDLE) continue;
                const int token = static_cast<int>(reinterpret_cast<const ELEMENT_NEEDLE*>(s.element)->source_var.id);
                bool known = false;
                for (int t : tokens) known = known || t == token;
                if (token == 0 || known) continue;
                tokens.push_back(token);
                const gh::HostVariable* row = gh::find_variable(token);
                const double v = row ? row->default_value : 0.0;
                low.push_back(v);
                high.push_back(v * 1.1 + 1.0);
            }
    }
    // Sets the other setting and updates; the clock is held so that its
    // text stays as it is.
    void step(gh::Panel& panel) {
        at_high = !at_high;
        for (size_t i = 0; i < tokens.size(); ++i) panel.sim().set(tokens[i], at_high ? high[i] : low[i]);
        panel.sim().set(kVarClockSeconds, panel.sim().get(kVarClockSeconds));
        panel.update();
    }
};

// The needles of the panel that did not turn between two sets of angles.
inline std::string needles_standing(const gh::Panel& panel, const std::vector<double>& before) {
    std::string standing;
    size_t i = 0;
    for (const auto& g : panel.instances())
        for (const gh::ElementState& s : g->elements) {
            if (s.element->element_type != ELEMENT_TYPE_NEEDLE) continue;
            if (s.angle_deg == before[i++]) standing += " " + g->name + " needle#" + std::to_string(s.kind_ordinal);
        }
    return standing;
}

inline std::vector<double> needle_angles(const gh::Panel& panel) {
    std::vector<double> angles;
    for (const auto& g : panel.instances())
        for (const gh::ElementState& s : g->elements)
            if (s.element->element_type == ELEMENT_TYPE_NEEDLE) angles.push_back(s.angle_deg);
    return angles;
}

}  // namespace bench

// What a gauge's records name of the host, read from the records alone: the
// variables its elements read, the events its click boxes send, the tooltips
// of its mouse regions, the failure keys its elements react to and the
// selection sequences its strings highlight. Mouse functions are code: the
// events they send are not here.
#pragma once

#include <cstdint>
#include <vector>

#include "gauges.h"

namespace gh {

// The tokens an element binds, in binding order (a slider's x then y, a
// string's three), 0 and repeats left out.
std::vector<int> element_variables(const ELEMENT_HEADER& element);

struct GaugeUses {
    std::vector<int> variables;      // in tree order, each once
    std::vector<uint32_t> events;    // click boxes' event_id, list order, each once
    std::vector<int> help_ids;       // regions' help_id, list order, each once
    std::vector<int> failure_keys;   // in tree order, each once
    std::vector<int> sequences;      // highlight lists' seq_id, each once
};
GaugeUses gauge_uses(const GAUGEHDR& gauge);

}  // namespace gh

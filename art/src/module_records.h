// The gauge records of Tarvo5 and tarvo1 as the modules define them. Each
// module's own sources are built natively into a record library of its own
// (art/CMakeLists.txt; the two modules define the same symbols, so they
// cannot share one link), which hands out nothing but its gauge table.
#pragma once

#include "gauges.h"

namespace art {

// The gauge of that name in module 5 (Tarvo5) or 1 (tarvo1); throws if there
// is none.
const GAUGEHDR& module_gauge(int module, const char* gauge_name);

// The needle of the gauge's element tree bound to `variable`; throws if there
// is none.
const ELEMENT_NEEDLE& needle_bound_to(const GAUGEHDR& gauge, ID variable);

}  // namespace art

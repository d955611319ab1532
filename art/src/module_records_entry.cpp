// Built into each module's record library (art/CMakeLists.txt), beside the
// module's own sources: the module's gauge table, under the name the build
// gives TARVO_ART_GAUGE_TABLE.
#include "module.h"

extern "C" __attribute__((visibility("default"))) PGAUGEHDR* TARVO_ART_GAUGE_TABLE() { return gauge_table; }

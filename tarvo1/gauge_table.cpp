// The module's gauge table. The order is fixed: the standard routines act on
// the first gauge's root, whichever gauge they are called for.
#include "tarvo1.h"

extern "C" {
constinit GAUGESLINKAGE Linkage = {
    .ModuleID = GAUGE_MODULE_ID,
    .ModuleInit = module_init,
    .ModuleDeinit = module_deinit,
    .ModuleFlags = 0,
    .ModuleStatus = 0,
    .ModuleVersion = 0,
    .gauge_header_ptr = {
        &Turn_header,
        &ManFF_header,
        &Flap_header,
        &Engine_header,
        &Egt_header,
        nullptr,
    },
};
}

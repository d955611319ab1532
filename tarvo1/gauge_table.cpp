// The module's gauge table. The order is fixed: the standard routines act on
// the first gauge's root, whichever gauge they are called for.
#include "tarvo1.h"

extern "C" {
TARVO_EXPORT constinit auto Linkage = gauge_linkage({
    &Turn_header,
    &ManFF_header,
    &Flap_header,
    &Engine_header,
    &Egt_header,
});
}

constinit PGAUGEHDR* const gauge_table = Linkage.gauge_header_ptr;

// The module's gauge table. The order is fixed: the standard routines act on
// the first gauge's root, whichever gauge they are called for.
#include "tarvo5.h"

extern "C" {
TARVO_EXPORT constinit auto Linkage = gauge_linkage({
    &SWland_header,
    &SWnav_header,
    &SWstrobe_header,
    &SWpitotheat_header,
    &SWbeacon_header,
    &SWavionics_header,
    &SWgps_header,
    &SWtaxi_header,
    &fuelL_header,
    &fuelR_header,
    &Acelerador_header,
    &Prop_header,
    &Mescla_header,
    &SWpanellight_header,
    &Clock_header,
    &Succion_header,
    &SWmasterA_header,
    &SWmasterB_header,
    &SWfuelp_header,
    &SWToggle_header,
});
}

constinit PGAUGEHDR* const gauge_table = Linkage.gauge_header_ptr;

// The module's gauge table. The order is fixed: the standard routines act on
// the first gauge's root, whichever gauge they are called for.
#include "tarvo5.h"

extern "C" {
TARVO_EXPORT constinit auto Linkage = gauge_linkage({
    &SwitchGauge<Switch::SWland>::header,
    &SwitchGauge<Switch::SWnav>::header,
    &SwitchGauge<Switch::SWstrobe>::header,
    &SwitchGauge<Switch::SWpitotheat>::header,
    &SwitchGauge<Switch::SWbeacon>::header,
    &SwitchGauge<Switch::SWavionics>::header,
    &SwitchGauge<Switch::SWgps>::header,
    &SwitchGauge<Switch::SWtaxi>::header,
    &FuelGauge<Fuel::fuelL>::header,
    &FuelGauge<Fuel::fuelR>::header,
    &LeverGauge<Lever::Acelerador>::header,
    &LeverGauge<Lever::Prop>::header,
    &LeverGauge<Lever::Mescla>::header,
    &SwitchGauge<Switch::SWpanellight>::header,
    &Clock_header,
    &Succion_header,
    &SwitchGauge<Switch::SWmasterA>::header,
    &SwitchGauge<Switch::SWmasterB>::header,
    &SwitchGauge<Switch::SWfuelp>::header,
    &SWToggle_header,
});
}

constinit PGAUGEHDR* const gauge_table = Linkage.gauge_header_ptr;

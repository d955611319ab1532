// The gauge headers of the module, defined in the family files, and the one
// module-wide value that module code changes.
#pragma once

#include <cstdint>

#include "module.h"

extern GAUGEHDR SWland_header;
extern GAUGEHDR SWnav_header;
extern GAUGEHDR SWstrobe_header;
extern GAUGEHDR SWpitotheat_header;
extern GAUGEHDR SWbeacon_header;
extern GAUGEHDR SWavionics_header;
extern GAUGEHDR SWgps_header;
extern GAUGEHDR SWtaxi_header;
extern GAUGEHDR fuelL_header;
extern GAUGEHDR fuelR_header;
extern GAUGEHDR Acelerador_header;
extern GAUGEHDR Prop_header;
extern GAUGEHDR Mescla_header;
extern GAUGEHDR SWpanellight_header;
extern GAUGEHDR Clock_header;
extern GAUGEHDR Succion_header;
extern GAUGEHDR SWmasterA_header;
extern GAUGEHDR SWmasterB_header;
extern GAUGEHDR SWfuelp_header;
extern GAUGEHDR SWToggle_header;

// The window that every placed SWToggle shows and hides: written by its gauge
// callback at pre-install, read by its mouse function. 0 at load.
extern int32_t toggle_window_id;

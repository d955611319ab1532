// The gauge headers of the module, defined in the family files.
#pragma once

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

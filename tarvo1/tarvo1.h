// The gauge headers of the module, defined in the family files.
#pragma once

#include "module.h"
#include "tarvo1_bitmaps.h"
#include "units.h"

extern GAUGEHDR Turn_header;
extern GAUGEHDR ManFF_header;
extern GAUGEHDR Flap_header;
extern GAUGEHDR Engine_header;
extern GAUGEHDR Egt_header;

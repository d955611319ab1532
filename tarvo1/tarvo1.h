// The gauge headers of the module, defined in the family files, and the one
// rule that every needle callback of the module ends with.
#pragma once

#include "module.h"

extern GAUGEHDR Turn_header;
extern GAUGEHDR ManFF_header;
extern GAUGEHDR Flap_header;
extern GAUGEHDR Engine_header;
extern GAUGEHDR Egt_header;

// Limits a reading to the first and last value of its needle's calibration.
// The upper test comes first; the lower test is written so that a NaN passes
// it, so a value that is not a number shows the lower bound. The bounds
// themselves come back unchanged.
constexpr FLOAT64 limit_to_dial(FLOAT64 reading, FLOAT64 lower, FLOAT64 upper) {
    if (reading > upper) return upper;
    if (!(reading >= lower)) return lower;
    return reading;
}

// The gauge headers of the module, defined in the family files, and the one
// module-wide value that module code changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module.h"
#include "tarvo5_bitmaps.h"

// Gauges that differ only in values are rows of one table in their family
// file, in the order of their enumeration here; the family's template gives
// the header built from a row: `SwitchGauge<Switch::SWland>::header`.

// The twelve toggle switches (switches.cpp).
enum class Switch : size_t {
    SWland,
    SWnav,
    SWstrobe,
    SWpitotheat,
    SWbeacon,
    SWavionics,
    SWgps,
    SWtaxi,
    SWpanellight,
    SWmasterA,
    SWmasterB,
    SWfuelp,
};
template <Switch row>
struct SwitchGauge {
    static GAUGEHDR header;
};
// Made in switches.cpp, one per row.
extern template struct SwitchGauge<Switch::SWland>;
extern template struct SwitchGauge<Switch::SWnav>;
extern template struct SwitchGauge<Switch::SWstrobe>;
extern template struct SwitchGauge<Switch::SWpitotheat>;
extern template struct SwitchGauge<Switch::SWbeacon>;
extern template struct SwitchGauge<Switch::SWavionics>;
extern template struct SwitchGauge<Switch::SWgps>;
extern template struct SwitchGauge<Switch::SWtaxi>;
extern template struct SwitchGauge<Switch::SWpanellight>;
extern template struct SwitchGauge<Switch::SWmasterA>;
extern template struct SwitchGauge<Switch::SWmasterB>;
extern template struct SwitchGauge<Switch::SWfuelp>;

// The two fuel quantity gauges (fuel.cpp).
enum class Fuel : size_t {
    fuelL,
    fuelR,
};
template <Fuel row>
struct FuelGauge {
    static GAUGEHDR header;
};
// Made in fuel.cpp, one per row.
extern template struct FuelGauge<Fuel::fuelL>;
extern template struct FuelGauge<Fuel::fuelR>;
// The needles' value callbacks, one per gauge.
FLOAT64 FSAPI fuelL_needle_cb(ELEMENT_NEEDLE* needle);
FLOAT64 FSAPI fuelR_needle_cb(ELEMENT_NEEDLE* needle);

// The throttle, propeller and mixture levers (levers.cpp).
enum class Lever : size_t {
    Acelerador,
    Prop,
    Mescla,
};
template <Lever row>
struct LeverGauge {
    static GAUGEHDR header;
};
// Made in levers.cpp, one per row.
extern template struct LeverGauge<Lever::Acelerador>;
extern template struct LeverGauge<Lever::Prop>;
extern template struct LeverGauge<Lever::Mescla>;
// The levers' mouse functions, one per gauge.
BOOL32 FSAPI Acelerador_mouse_cb(PPIXPOINT relative_point, FLAGS32 mouse_flags);
BOOL32 FSAPI Prop_mouse_cb(PPIXPOINT relative_point, FLAGS32 mouse_flags);
BOOL32 FSAPI Mescla_mouse_cb(PPIXPOINT relative_point, FLAGS32 mouse_flags);

extern GAUGEHDR Clock_header;
extern GAUGEHDR Succion_header;
extern GAUGEHDR SWToggle_header;

// The window that every placed SWToggle shows and hides: written by its gauge
// callback at pre-install, read by its mouse function. 0 at load.
extern int32_t toggle_window_id;

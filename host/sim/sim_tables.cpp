// What the sim state knows, as data: its events, its variables with their
// names, units and default values, and the failure keys by name.
#include <cmath>
#include <cstring>

#include "base/json.h"
#include "sim/sim_state.h"
#include "units.h"

namespace gh {
namespace {

// The factors between the simulator's units and the host's. The simulator
// gives levers and the flap handle in percent of their travel.
constexpr double kPercentFull = 100;
// The ball lies at either end of its tube at kTurnBallEnd in host units, at
// 127 in the simulator's "position 128" (-127 to 127).
constexpr double kTurnBallEnd = 64;
// The two ends scale onto each other: in the turn_ball row a reading of 127 becomes 127 / 127 * 64
// = 64, and -63.5 becomes -32. The same kTurnBallEnd bounds that row's range, so a full deflection
// lands exactly on the end of the travel.
constexpr double kSimBallEnd = 127;
// A standard-rate turn: 3 degrees a second, kTurnRateStandard in host units.
constexpr double kStandardRateDegreesPerSecond = 3;
// Host units for one ampere. The ammeter row uses it negated, because the simulator reports a
// load: 60 amperes drawn from the battery reads as minus kAmmeterFullScale, a full discharge, and
// a negative load reads as charge.
constexpr double kAmmeterUnitsPerAmp = units::kAmmeterFullScale / kAmmeterFullScaleAmps;
constexpr double kSecondsPerMinute = 60;
constexpr double kSecondsPerHour = 3600;
// Multiplied by kSecondsPerHour this gives the 86400 seconds at which sim_value_to_host wraps a
// time of day.
constexpr double kHoursPerDay = 24;

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it and
// the row pointers find_event hands out stay valid. Both lookups take the first match, so an id or
// a name used twice would hide the later row. A name is also the event's keyword once its spaces
// are replaced, so rewording one changes what find_event accepts.
const std::vector<EventRow>& event_table() {
    // The initialisers are positional and must follow the field order of EventRow. Step, low and
    // high matter to the two flap rows alone, which share one variable and one range and differ in
    // the sign of the step. The three lever rows are the ones that pass a value on; the others
    // send 0. The GPS and the two select rows leave the simulator's event empty, and the select
    // rows name no variable because they move the selection instead.
    static const std::vector<EventRow> rows = {
        // id                            name                      kind                          variable                  step   low  high  the simulator's event and its value
        {kEventLandingLightsToggle,    "landing lights toggle",  EventKind::Flip,              kVarLandingLight,        0, 0, 0, "LANDING_LIGHTS_TOGGLE", SimEventValue::None},      // SWland
        {kEventNavLightsToggle,        "nav lights toggle",      EventKind::Flip,              kVarNavLights,           0, 0, 0, "TOGGLE_NAV_LIGHTS", SimEventValue::None},      // SWnav
        {kEventStrobesToggle,          "strobe toggle",          EventKind::Flip,              kVarStrobeLights,        0, 0, 0, "STROBES_TOGGLE", SimEventValue::None},      // SWstrobe
        {kEventPitotHeatToggle,        "pitot heat toggle",      EventKind::Flip,              kVarPitotHeat,           0, 0, 0, "PITOT_HEAT_TOGGLE", SimEventValue::None},      // SWpitotheat
        {kEventBeaconToggle,           "beacon toggle",          EventKind::Flip,              kVarBeaconLight,         0, 0, 0, "TOGGLE_BEACON_LIGHTS", SimEventValue::None},      // SWbeacon
        {kEventAvionicsMasterToggle,   "avionics master toggle", EventKind::Flip,              kVarAvionicsMaster,      0, 0, 0, "TOGGLE_AVIONICS_MASTER", SimEventValue::None},      // SWavionics
        {kEventGpsToggle,              "gps toggle",             EventKind::Flip,              kVarGps,                 0, 0, 0, "", SimEventValue::None},      // SWgps
        {kEventTaxiLightsToggle,       "taxi lights toggle",     EventKind::Flip,              kVarTaxiLight,           0, 0, 0, "TOGGLE_TAXI_LIGHTS", SimEventValue::None},      // SWtaxi
        {kEventPanelLightsToggle,      "panel lights toggle",    EventKind::Flip,              kVarPanelLights,         0, 0, 0, "PANEL_LIGHTS_TOGGLE", SimEventValue::None},      // SWpanellight
        {kEventMasterBatteryToggle,    "master A toggle",        EventKind::Flip,              kVarMasterBattery,       0, 0, 0, "TOGGLE_MASTER_BATTERY", SimEventValue::None},      // SWmasterA
        {kEventMasterAlternatorToggle, "master B toggle",        EventKind::Flip,              kVarMasterAlternator,    0, 0, 0, "TOGGLE_MASTER_ALTERNATOR", SimEventValue::None},      // SWmasterB
        {kEventFuelPumpToggle,         "fuel pump toggle",       EventKind::Flip,              kVarFuelPump,            0, 0, 0, "TOGGLE_ELECT_FUEL_PUMP1", SimEventValue::None},      // SWfuelp
        {kEventThrottleSet,            "throttle set",           EventKind::SetToValue,        kVarThrottleLever,       0, 0, 0, "THROTTLE_SET", SimEventValue::Lever},      // Acelerador
        {kEventPropellerSet,           "propeller set",          EventKind::SetToValue,        kVarPropellerLever,      0, 0, 0, "PROP_PITCH_SET", SimEventValue::Lever},      // Prop
        {kEventMixtureSet,             "mixture set",            EventKind::SetToValue,        kVarMixtureLever,        0, 0, 0, "MIXTURE_SET", SimEventValue::Lever},      // Mescla
        {kEventFlapsDownNotch,         "flaps down a notch",     EventKind::Step,              kVarFlapHandle,          kFlapNotch, 0, kFlapHandleDown, "FLAPS_INCR", SimEventValue::None},   // Flap, upper box
        {kEventFlapsUpNotch,           "flaps up a notch",       EventKind::Step,              kVarFlapHandle,          -kFlapNotch, 0, kFlapHandleDown, "FLAPS_DECR", SimEventValue::None},  // Flap, lower box
        {kEventClockHoursDown,         "clock hours down",       EventKind::ClockHourDown,     kVarClockHours,          0, 0, 0, "CLOCK_HOURS_DEC", SimEventValue::None},      // Clock
        {kEventClockHoursUp,           "clock hours up",         EventKind::ClockHourUp,       kVarClockHours,          0, 0, 0, "CLOCK_HOURS_INC", SimEventValue::None},      // Clock
        {kEventClockMinutesDown,       "clock minutes down",     EventKind::ClockMinuteDown,   kVarClockMinutes,        0, 0, 0, "CLOCK_MINUTES_DEC", SimEventValue::None},      // Clock
        {kEventClockMinutesUp,         "clock minutes up",       EventKind::ClockMinuteUp,     kVarClockMinutes,        0, 0, 0, "CLOCK_MINUTES_INC", SimEventValue::None},      // Clock
        {kEventClockSecondsZero,       "clock seconds reset",    EventKind::ClockSecondsReset, kVarClockSeconds,        0, 0, 0, "CLOCK_SECONDS_ZERO", SimEventValue::None},      // Clock
        {kEventSelectPrevious,         "select previous",        EventKind::SelectPrevious,    0,                       0, 0, 0, "", SimEventValue::None},      // Clock, voltage left half
        {kEventSelectNext,             "select next",            EventKind::SelectNext,        0,                       0, 0, 0, "", SimEventValue::None},      // Clock, voltage right half
    };
    return rows;
}

// Like the event table, the rows are built once and stay in place, so a pointer from find_variable
// can be kept. Each default is both the starting value and a point the aircraft model's curves
// pass through, so changing one here without the model would make the starting state drift.
const std::vector<HostVariable>& host_variables() {
    // A single-engine piston aircraft on the ground with the engine running
    // at half throttle: masters, avionics and beacon on, landing and taxi
    // lights off. These values are the aircraft model's operating point
    // (aircraft.cpp): its curves pass through them, so this state stands
    // still but for the fuel the engine burns and the clock. The ranges of
    // the temperatures and pressures are the dials' in the host's units:
    // Rankine is Fahrenheit + 459.67, a pound per square foot 1/144 psi and
    // 1/70.73 inHg, and a gallon of fuel weighs 6 pounds (framework/units.h).
    // The simulator is asked for each value in the host's unit where it has
    // one, so that most conversions are a scale of 1; it counts the battery's
    // load (a discharge), where the host's ammeter shows the charge.
    const std::string lever = "0-" + std::to_string(kLeverFull);
    // The lever and flap labels are put together from the same constants that set the rows'
    // ranges, so the text shown to a user follows if a constant changes. The rows keep their own
    // std::string copies, which is why these locals may end with the call.
    const std::string lever_range = "0 to " + std::to_string(kLeverFull);
    const std::string flap = "0-" + std::to_string(kFlapHandleDown);
    // Lists the handle's three positions: up, one notch and fully down. The flap events use the
    // same two constants as their step and upper limit.
    const std::string flap_positions =
        "0 / " + std::to_string(kFlapNotch) + " / " + std::to_string(kFlapHandleDown);
    // Positional again, in the field order of HostVariable; a row that leaves out the last number
    // divides by 1. The three clock rows read the same LOCAL TIME in seconds and differ only in
    // the part their conversion takes: 50709 seconds gives 14, 5 and 9, the default time. The
    // defaults of the engine gauges can be checked by hand: 815.67 Rankine less 459.67 is 356 F,
    // or 180 C; 8640 psf / 144 is 60 psi; 1414.4 psf / 70.73 is about 20 inHg; 60 lb/h / 6 is 10
    // gal/h.
    static const std::vector<HostVariable> rows = {
        // token                    name                      unit          default  low     high        step  travel  meaning  the simulator's variable, its unit, the conversion and its scale
        {kVarClockHours,           "clock_hours",            "h",          14,      0,      23,         1,    false,  "clock hours", "LOCAL TIME", "seconds", SimConversion::ClockHours, 1},
        {kVarClockMinutes,         "clock_minutes",          "min",        5,       0,      59,         1,    false,  "clock minutes", "LOCAL TIME", "seconds", SimConversion::ClockMinutes, 1},
        {kVarClockSeconds,         "clock_seconds",          "s",          9,       0,      59,         1,    false,  "clock seconds", "LOCAL TIME", "seconds", SimConversion::ClockSeconds, 1},
        {kVarPanelLights,          "panel_lights",           "on/off",     0,       0,      1,          1,    false,  "panel lights", "LIGHT PANEL", "bool", SimConversion::Switch, 1},
        {kVarStrobeLights,         "strobe_lights",          "on/off",     0,       0,      1,          1,    false,  "strobe lights", "LIGHT STROBE", "bool", SimConversion::Switch, 1},
        {kVarPitotHeat,            "pitot_heat",             "on/off",     0,       0,      1,          1,    false,  "pitot heat", "PITOT HEAT", "bool", SimConversion::Switch, 1},
        {kVarLandingLight,         "landing_light",          "on/off",     0,       0,      1,          1,    false,  "landing light", "LIGHT LANDING", "bool", SimConversion::Switch, 1},
        {kVarTurnBall,             "turn_ball",              "host units", 0,       -kTurnBallEnd, kTurnBallEnd,        1,    true,   "turn coordinator ball", "TURN COORDINATOR BALL", "position 128", SimConversion::Scale, kTurnBallEnd, kSimBallEnd},  // either end of its tube
        {kVarTurnRate,             "turn_rate",              "host units", 0,       -1000,  1000,       1,    false,  "turn rate (546 a standard-rate turn)", "TURN INDICATOR RATE", "degrees per second", SimConversion::Scale, kTurnRateStandard, kStandardRateDegreesPerSecond},  // 900: the stop
        {kVarThrottleLever,        "throttle_lever",         lever,        8192,    0,      kLeverFull, 1,    true,   "throttle lever, " + lever_range, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", SimConversion::Scale, kLeverFull, kPercentFull},
        {kVarPropellerLever,       "propeller_lever",        lever,        kLeverFull, 0,   kLeverFull, 1,    true,   "propeller lever, " + lever_range, "GENERAL ENG PROPELLER LEVER POSITION:1", "percent", SimConversion::Scale, kLeverFull, kPercentFull},
        {kVarMixtureLever,         "mixture_lever",          lever,        12288,   0,      kLeverFull, 1,    true,   "mixture lever, " + lever_range, "GENERAL ENG MIXTURE LEVER POSITION:1", "percent", SimConversion::Scale, kLeverFull, kPercentFull},
        {kVarTurnFlag,             "turn_flag",              "state",      0,       0,      1,          1,    false,  "turn coordinator flag", "", "", SimConversion::None, 1},
        {kVarRightTankFuelGal,     "right_tank_fuel_gal",    "gal",        28,      0,      45,         0.1,  false,  "right tank fuel, gallons", "FUEL TANK RIGHT MAIN QUANTITY", "gallons", SimConversion::Scale, 1},  // the gauge reads to 40
        {kVarLeftTankFuelGal,      "left_tank_fuel_gal",     "gal",        32,      0,      45,         0.1,  false,  "left tank fuel, gallons", "FUEL TANK LEFT MAIN QUANTITY", "gallons", SimConversion::Scale, 1},
        {kVarFlapHandle,           "flap_handle",            flap,         0,       0,      kFlapHandleDown, 1, true, "flap handle, " + flap_positions, "FLAPS HANDLE PERCENT", "percent", SimConversion::Scale, kFlapHandleDown, kPercentFull},
        {kVarBusVolts,             "bus_volts",              "V",          28,      0,      32,         0.01, false,  "bus voltage, volts", "ELECTRICAL MAIN BUS VOLTAGE", "volts", SimConversion::Scale, 1},
        {kVarAmmeter,              "ammeter",                "host units", 131.07,  -800,   800,        0.01, false,  "ammeter (" + format_double(units::kAmmeterFullScale) + " full charge)", "ELECTRICAL BATTERY LOAD", "amperes", SimConversion::Scale, -kAmmeterUnitsPerAmp},
        {kVarSuctionInHg,          "suction_inhg",           "inHg",       5,       0,      10,         0.1,  false,  "suction, inches of mercury", "SUCTION PRESSURE", "inHg", SimConversion::Scale, 1},  // the dial: 2 to 8
        {kVarMasterBattery,        "master_battery",         "on/off",     1,       0,      1,          1,    false,  "master switch A", "ELECTRICAL MASTER BATTERY", "bool", SimConversion::Switch, 1},
        {kVarMasterAlternator,     "master_alternator",      "on/off",     1,       0,      1,          1,    false,  "master switch B", "GENERAL ENG MASTER ALTERNATOR:1", "bool", SimConversion::Switch, 1},
        {kVarFuelPump,             "fuel_pump",              "on/off",     0,       0,      1,          1,    false,  "fuel pump", "GENERAL ENG FUEL PUMP SWITCH:1", "bool", SimConversion::Switch, 1},
        {kVarBeaconLight,          "beacon_light",           "on/off",     1,       0,      1,          1,    false,  "beacon", "LIGHT BEACON", "bool", SimConversion::Switch, 1},
        {kVarTaxiLight,            "taxi_light",             "on/off",     0,       0,      1,          1,    false,  "taxi light", "LIGHT TAXI", "bool", SimConversion::Switch, 1},
        {kVarManifoldPressurePsf,  "manifold_pressure_psf",  "psf",        1414.4,  0,      2600,       1,    false,  "manifold pressure, pounds per square foot (about 20 inHg)", "RECIP ENG MANIFOLD PRESSURE:1", "psf", SimConversion::Scale, 1},  // 10 to 35 inHg on the dial
        {kVarEgtRankine,           "egt_rankine",            "Rankine",    1789.67, 800,    2300,       1,    false,  "exhaust gas temperature, Rankine (1330 F)", "GENERAL ENG EXHAUST GAS TEMPERATURE:1", "rankine", SimConversion::Scale, 1},  // 500 to 1700 F
        {kVarChtRankine,           "cht_rankine",            "Rankine",    815.67,  491.67, 1000,       1,    false,  "cylinder head temperature, Rankine (180 C)", "RECIP ENG CYLINDER HEAD TEMPERATURE:1", "rankine", SimConversion::Scale, 1},  // 50 to 250 C
        {kVarOilTempRankine,       "oil_temp_rankine",       "Rankine",    635.67,  459.67, 800,        1,    false,  "oil temperature, Rankine (80 C)", "GENERAL ENG OIL TEMPERATURE:1", "rankine", SimConversion::Scale, 1},  // 0 to 125 C
        {kVarOilPressurePsf,       "oil_pressure_psf",       "psf",        8640,    0,      16000,      1,    false,  "oil pressure, pounds per square foot (60 psi)", "GENERAL ENG OIL PRESSURE:1", "psf", SimConversion::Scale, 1},  // 0 to 100 psi
        {kVarFuelFlowPph,          "fuel_flow_pph",          "lb/h",       60,      0,      180,        0.1,  false,  "fuel flow, pounds per hour (10 gal/h)", "RECIP ENG FUEL FLOW:1", "pounds per hour", SimConversion::Scale, 1},  // 4 to 24 gal/h
        {kVarNavLights,            "nav_lights",             "on/off",     1,       0,      1,          1,    false,  "navigation lights", "LIGHT NAV", "bool", SimConversion::Switch, 1},
        {kVarAvionicsMaster,       "avionics_master",        "on/off",     1,       0,      1,          1,    false,  "avionics master", "AVIONICS MASTER SWITCH", "bool", SimConversion::Switch, 1},
        {kVarGps,                  "gps",                    "on/off",     1,       0,      1,          1,    false,  "GPS", "", "", SimConversion::None, 1},
    };
    return rows;
}

// One table serves both directions, key to name and name to key, so the two cannot disagree. Keys
// and names each need to be unique, since the first match wins, and a new key must not be 0,
// because find_failure_key returns 0 for a name it does not know.
const std::vector<FailureKeyName>& failure_key_names() {
    static const std::vector<FailureKeyName> rows = {
        {FAIL_SYSTEM_ELECTRICAL, "electrical"},
        {FAIL_SYSTEM_ENGINE, "engine"},
        {FAIL_SYSTEM_PITOT_STATIC, "pitot_static"},
        {FAIL_SYSTEM_VACUUM, "vacuum"},
        {FAIL_GAUGE_ADF, "adf"},
        {FAIL_GAUGE_AIRSPEED, "airspeed"},
        {FAIL_GAUGE_ALTIMETER, "altimeter"},
        {FAIL_GAUGE_ATTITUDE, "attitude"},
        {FAIL_GAUGE_COMMUNICATIONS, "communications"},
        {FAIL_GAUGE_FUEL_INDICATORS, "fuel_indicators"},
        {FAIL_GAUGE_GYRO_HEADING, "gyro_heading"},
        {FAIL_GAUGE_MAGNETIC_COMPASS, "magnetic_compass"},
        {FAIL_GAUGE_NAVIGATION, "navigation"},
        {FAIL_GAUGE_NAV_VOR1, "nav_vor1"},
        {FAIL_GAUGE_NAV_VOR2, "nav_vor2"},
        {FAIL_GAUGE_NAV_BOTH, "nav_both"},
        {FAIL_GAUGE_TRANSPONDER, "transponder"},
        {FAIL_GAUGE_TURN_COORDINATOR, "turn_coordinator"},
        {FAIL_GAUGE_VERTICAL_SPEED, "vertical_speed"},
        {FAIL_SYSTEM_ELECTRICAL_PANELS, "electrical_panels"},
        {FAIL_SYSTEM_ELECTRICAL_AVIONICS, "electrical_avionics"},
    };
    return rows;
}

// The order of this list is the order of the steps, so moving an entry changes what the next click
// on the voltmeter shows. Each entry also has a row in sequence_names, and a sequence added here
// needs one there to be shown by name.
const std::vector<int>& selection_cycle() {
    static const std::vector<int> cycle = {kSeqVoltage, kSeqClockHours, kSeqClockMinutes, kSeqClockSeconds};
    return cycle;
}

// Several elements may share one id: the throttle, propeller and mixture levers have a single text
// between them. The voltmeter and clock instrument has a text for the whole, and its voltage and
// time have texts of their own.
const std::vector<HelpText>& help_texts() {
    static const std::vector<HelpText> rows = {
        // id                      what the tooltip says
        {kHelpMasterBattery,       "master switch A (battery)"},
        {kHelpAvionicsMaster,      "avionics master switch"},
        {kHelpMasterAlternator,    "master switch B (alternator)"},
        {kHelpClock,               "voltmeter and clock"},
        {kHelpEgt,                 "exhaust gas temperature"},
        {kHelpEngineLever,         "engine lever: throttle, propeller or mixture"},
        {kHelpFuelFlow,            "fuel flow"},
        {kHelpLeftFuel,            "left tank fuel quantity"},
        {kHelpRightFuel,           "right tank fuel quantity"},
        {kHelpBeacon,              "beacon switch"},
        {kHelpLandingLight,        "landing light switch"},
        {kHelpNavLights,           "navigation lights switch"},
        {kHelpPanelLights,         "panel lights switch"},
        {kHelpStrobeLights,        "strobe lights switch"},
        {kHelpTaxiLight,           "taxi light switch"},
        {kHelpManifoldPressure,    "manifold pressure"},
        {kHelpGps,                 "GPS switch"},
        {kHelpPitotHeat,           "pitot heat switch"},
        {kHelpVoltmeter,           "bus voltage"},
        {kHelpFuelPump,            "fuel pump switch"},
        {kHelpTurnCoordinator,     "turn coordinator"},
        {kHelpFlapHandle,          "flap handle"},
        {kHelpClockTime,           "clock time: hours, minutes, seconds"},
    };
    return rows;
}

// A linear search, which suits a table this short. The text is a string literal, so the caller may
// keep the pointer and must not free it, but has to test for nullptr before printing it or making
// a std::string of it.
const char* help_text(int id) {
    for (const HelpText& row : help_texts())
        if (row.id == id) return row.text;
    return nullptr;
}

// Covers the same four sequences as selection_cycle, in the same order, though here the order
// carries no meaning because rows are found by number.
const std::vector<SequenceName>& sequence_names() {
    static const std::vector<SequenceName> rows = {
        {kSeqVoltage, "voltage"},
        {kSeqClockHours, "clock_hours"},
        {kSeqClockMinutes, "clock_minutes"},
        {kSeqClockSeconds, "clock_seconds"},
    };
    return rows;
}

// A number without a row gives nullptr, so a caller that prints the current selection must test
// the result first.
const char* sequence_name(int seq) {
    for (const SequenceName& row : sequence_names())
        if (row.seq == seq) return row.name;
    return nullptr;
}

// The row decides how the number is read; the function keeps no state and does not hold the result
// within the row's low and high, so a reading beyond a dial's range comes through as it is.
double sim_value_to_host(const HostVariable& row, double sim_value) {
    // Infinities are turned to 0 here as well as NaN. This has to come first: NaN compares unequal
    // to 0, so a Switch row would otherwise read it as on, and fmod of an infinity gives NaN,
    // which would reach the clock variables.
    if (!std::isfinite(sim_value)) return 0;
    // Seconds since midnight, within one day.
    double day_seconds = std::fmod(sim_value, kHoursPerDay * kSecondsPerHour);
    // fmod keeps the sign of its first argument, so a time before midnight is still negative at
    // this point. Adding a day brings it round: -60 becomes 86340, which reads as 23:59:00.
    if (day_seconds < 0) day_seconds += kHoursPerDay * kSecondsPerHour;
    // Only the three clock cases use day_seconds; the others work on the value as it came, so a
    // large reading is not wrapped at 86400.
    switch (row.sim_conversion) {
        case SimConversion::None: return sim_value;
        // Gives exactly 0 or 1 whatever nonzero number stands for true, so -1 also reads 1. The
        // Flip events rely on this, since 1 minus the value must again be 0 or 1.
        case SimConversion::Switch: return sim_value != 0 ? 1 : 0;
        // With both scales at 1 the value passes unchanged, as for volts and gallons. A turn of
        // 1.5 degrees a second gives 1.5 / 3 * 546 = 273, half the standard rate, and a negative
        // scale, as in the ammeter row, turns the sign round.
        case SimConversion::Scale:
            // Divided first: a full travel (100 %) is the host's full value exactly.
            return sim_value / row.sim_scale_per * row.sim_scale;
        // The clock cases round down, so a unit changes only once it is complete. For 50709.8
        // seconds the hours are 50709.8 / 3600 = 14.08, giving 14.
        case SimConversion::ClockHours: return std::floor(day_seconds / kSecondsPerHour);
        // The remainder within the hour is taken before dividing, which keeps the result at 59 or
        // below: 50709.8 leaves 309.8 seconds, and 309.8 / 60 = 5.16 gives 5.
        case SimConversion::ClockMinutes: return std::floor(std::fmod(day_seconds, kSecondsPerHour) / kSecondsPerMinute);
        // For 50709.8 the remainder is 9.8, giving 9. Rounding to nearest instead could show 60 in
        // the last half second of a minute.
        case SimConversion::ClockSeconds: return std::floor(std::fmod(day_seconds, kSecondsPerMinute));
    }
    // Reached only by a value outside the enumerators. The switch has no default label, so a
    // compiler can warn when a conversion is added without a case.
    return sim_value;
}

// The names are literals for display and nothing here reads them back. A new conversion needs a
// case in this switch as well as in sim_value_to_host, or it shows as "none".
const char* sim_conversion_name(SimConversion conversion) {
    switch (conversion) {
        case SimConversion::None: return "none";
        case SimConversion::Switch: return "on/off";
        case SimConversion::Scale: return "scale";
        case SimConversion::ClockHours: return "hours of the day";
        case SimConversion::ClockMinutes: return "minutes of the hour";
        case SimConversion::ClockSeconds: return "seconds of the minute";
    }
    return "none";
}

// Used for outgoing events, the opposite direction from sim_value_to_host, and governed by the
// event's row instead of a variable's. It scales to kSimLeverFull, while lever positions read back
// arrive in percent.
int32_t event_value_to_sim(const EventRow& row, int32_t host_value) {
    switch (row.sim_value) {
        // The host's value is ignored here: a toggle or a step says all it has to by being sent.
        case SimEventValue::None: return 0;
        case SimEventValue::Lever: {
            // Held within the lever's travel, rounded to the nearest step.
            int64_t v = host_value < 0 ? 0 : host_value > kLeverFull ? kLeverFull : host_value;
            // Adding half the divisor makes the truncating division round to nearest, which works
            // because v has already been held at 0 or above. Both ends are exact: 0 gives 0 and
            // kLeverFull gives kSimLeverFull. The product is formed in 64 bits, so it has room to
            // spare should either full value grow.
            return static_cast<int32_t>((v * kSimLeverFull + kLeverFull / 2) / kLeverFull);
        }
    }
    return 0;
}

// Picks out the variables whose range is a real movement: the turn ball, the three levers and the
// flap handle.
const HostVariable* find_travel(int token) {
    const HostVariable* row = find_variable(token);
    // The pointer is tested before travel is read, as the token may have no row. A nullptr result
    // therefore means either an unknown token or a variable without a travel, such as the turn
    // rate; use find_variable to tell them apart.
    return row && row->travel ? row : nullptr;
}

// The pointer leads into the static table and is never owned by the caller. An id without a row
// gives nullptr, which must be tested for before the row is used.
const EventRow* find_event(uint32_t id) {
    for (const EventRow& row : event_table())
        if (row.id == id) return &row;
    return nullptr;
}

// Works on a copy, so the table's name keeps its spaces. Only spaces change and capitals stay:
// "master A toggle" becomes "master_A_toggle".
std::string event_keyword(const EventRow& row) {
    std::string word = row.name;
    for (char& c : word)
        if (c == ' ') c = '_';
    return word;
}

// Makes each row's keyword afresh and compares it exactly, so "master_a_toggle" finds nothing, and
// neither does a name written with spaces. This builds a string for each row it passes, so code
// that performs an event often should keep the row or its id.
const EventRow* find_event(const std::string& keyword) {
    for (const EventRow& row : event_table())
        if (event_keyword(row) == keyword) return &row;
    return nullptr;
}

// Searches the rows in order, so it suits setup and display better than code run at each update;
// SimState::get reads values by token without coming here.
const HostVariable* find_variable(int token) {
    for (const HostVariable& row : host_variables())
        if (row.token == token) return &row;
    return nullptr;
}

// row.name is a const char*, but the comparison with a std::string is by content, not by address.
// Case and underscores must match the table exactly.
const HostVariable* find_variable(const std::string& name) {
    for (const HostVariable& row : host_variables())
        if (name == row.name) return &row;
    return nullptr;
}

// The result is nullptr for a key that has no row, even though such a key can still be put in
// force through SimState::fail, so printing the failures in force needs the test.
const char* failure_key_name(int key) {
    for (const FailureKeyName& row : failure_key_names())
        if (row.key == key) return row.name;
    return nullptr;
}

// The counterpart of failure_key_name. Callers must check for 0 before passing the result to
// SimState::fail, which would store it like a real key.
int find_failure_key(const std::string& name) {
    for (const FailureKeyName& row : failure_key_names())
        if (name == row.name) return row.key;
    return 0;
}

}  // namespace gh

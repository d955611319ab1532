// What the sim state knows, as data: its events, its variables with their
// names, units and default values, and the failure keys by name.
#include <cstring>

#include "panel/sim_state.h"

namespace gh {

// The table is built on the first call and shared by later ones. Being const, it never
// reallocates, so row pointers handed out by find_event() stay good after the call. Each row's
// variable has a row in host_variables() too, except for the two select events, which carry 0
// because they name no variable. A new row needs an id and a name not used above it, or the
// lookups stop at the earlier row.
const std::vector<EventRow>& event_table() {
    static const std::vector<EventRow> rows = {
        // id                            name                      kind                          variable                  step   low  high
        {kEventLandingLightsToggle,    "landing lights toggle",  EventKind::Flip,              kVarLandingLight,        0, 0, 0},      // SWland
        {kEventNavLightsToggle,        "nav lights toggle",      EventKind::Flip,              kVarNavLights,           0, 0, 0},      // SWnav
        {kEventStrobesToggle,          "strobe toggle",          EventKind::Flip,              kVarStrobeLights,        0, 0, 0},      // SWstrobe
        {kEventPitotHeatToggle,        "pitot heat toggle",      EventKind::Flip,              kVarPitotHeat,           0, 0, 0},      // SWpitotheat
        {kEventBeaconToggle,           "beacon toggle",          EventKind::Flip,              kVarBeaconLight,         0, 0, 0},      // SWbeacon
        {kEventAvionicsMasterToggle,   "avionics master toggle", EventKind::Flip,              kVarAvionicsMaster,      0, 0, 0},      // SWavionics
        {kEventGpsToggle,              "gps toggle",             EventKind::Flip,              kVarGps,                 0, 0, 0},      // SWgps
        {kEventTaxiLightsToggle,       "taxi lights toggle",     EventKind::Flip,              kVarTaxiLight,           0, 0, 0},      // SWtaxi
        {kEventPanelLightsToggle,      "panel lights toggle",    EventKind::Flip,              kVarPanelLights,         0, 0, 0},      // SWpanellight
        {kEventMasterBatteryToggle,    "master A toggle",        EventKind::Flip,              kVarMasterBattery,       0, 0, 0},      // SWmasterA
        {kEventMasterAlternatorToggle, "master B toggle",        EventKind::Flip,              kVarMasterAlternator,    0, 0, 0},      // SWmasterB
        {kEventFuelPumpToggle,         "fuel pump toggle",       EventKind::Flip,              kVarFuelPump,            0, 0, 0},      // SWfuelp
        {kEventThrottleSet,            "throttle set",           EventKind::SetToValue,        kVarThrottleLever,       0, 0, 0},      // Acelerador
        {kEventPropellerSet,           "propeller set",          EventKind::SetToValue,        kVarPropellerLever,      0, 0, 0},      // Prop
        {kEventMixtureSet,             "mixture set",            EventKind::SetToValue,        kVarMixtureLever,        0, 0, 0},      // Mescla
        {kEventFlapsDownNotch,         "flaps down a notch",     EventKind::Step,              kVarFlapHandle,          8192, 0, 16384},   // Flap, upper box
        {kEventFlapsUpNotch,           "flaps up a notch",       EventKind::Step,              kVarFlapHandle,          -8192, 0, 16384},  // Flap, lower box
        {kEventClockHoursDown,         "clock hours down",       EventKind::ClockHourDown,     kVarClockHours,          0, 0, 0},      // Clock
        {kEventClockHoursUp,           "clock hours up",         EventKind::ClockHourUp,       kVarClockHours,          0, 0, 0},      // Clock
        {kEventClockMinutesDown,       "clock minutes down",     EventKind::ClockMinuteDown,   kVarClockMinutes,        0, 0, 0},      // Clock
        {kEventClockMinutesUp,         "clock minutes up",       EventKind::ClockMinuteUp,     kVarClockMinutes,        0, 0, 0},      // Clock
        {kEventClockSecondsZero,       "clock seconds reset",    EventKind::ClockSecondsReset, kVarClockSeconds,        0, 0, 0},      // Clock
        {kEventSelectPrevious,         "select previous",        EventKind::SelectPrevious,    0,                       0, 0, 0},      // Clock, voltage left half
        {kEventSelectNext,             "select next",            EventKind::SelectNext,        0,                       0, 0, 0},      // Clock, voltage right half
    };
    // Only the two flap rows fill in step and high: 8192 either way between 0 and 16384, which
    // fits the handle's three positions 0, 8192 and 16384. The lever rows leave their limits at 0;
    // the range of a lever is in variable_travel().
    return rows;
}

// Tokens and names both serve as lookup keys for find_variable(), so each must be unique. The
// defaults of variables that also have a row in variable_travel() lie within that range: the
// propeller lever starts at its top, 16383, and the turn ball in the middle, at 0.
const std::vector<HostVariable>& host_variables() {
    // A single-engine piston aircraft on the ground with the engine running
    // at half throttle: masters, avionics and beacon on, landing and taxi
    // lights off. These values are the aircraft model's operating point
    // (aircraft.cpp): its curves pass through them, so this state stands
    // still but for the fuel the engine burns and the clock.
    static const std::vector<HostVariable> rows = {
        // token                    name                      unit       default  meaning
        {kVarClockHours,           "clock_hours",            "h",       14,      "clock hours"},
        {kVarClockMinutes,         "clock_minutes",          "min",     5,       "clock minutes"},
        {kVarClockSeconds,         "clock_seconds",          "s",       9,       "clock seconds"},
        {kVarPanelLights,          "panel_lights",           "on/off",  0,       "panel lights"},
        {kVarStrobeLights,         "strobe_lights",          "on/off",  0,       "strobe lights"},
        {kVarPitotHeat,            "pitot_heat",             "on/off",  0,       "pitot heat"},
        {kVarLandingLight,         "landing_light",          "on/off",  0,       "landing light"},
        {kVarTurnBall,             "turn_ball",              "host units", 0,    "turn coordinator ball"},
        {kVarTurnRate,             "turn_rate",              "host units", 0,    "turn rate (546 a standard-rate turn)"},
        {kVarThrottleLever,        "throttle_lever",         "0-16383", 8192,    "throttle lever, 0 to 16383"},
        {kVarPropellerLever,       "propeller_lever",        "0-16383", 16383,   "propeller lever, 0 to 16383"},
        {kVarMixtureLever,         "mixture_lever",          "0-16383", 12288,   "mixture lever, 0 to 16383"},
        {kVarTurnFlag,             "turn_flag",              "state",   0,       "turn coordinator flag"},
        {kVarRightTankFuelGal,     "right_tank_fuel_gal",    "gal",     28,      "right tank fuel, gallons"},
        {kVarLeftTankFuelGal,      "left_tank_fuel_gal",     "gal",     32,      "left tank fuel, gallons"},
        {kVarFlapHandle,           "flap_handle",            "0-16384", 0,       "flap handle, 0 / 8192 / 16384"},
        {kVarBusVolts,             "bus_volts",              "V",       28,      "bus voltage, volts"},
        {kVarAmmeter,              "ammeter",                "host units", 131.07, "ammeter (655.35 full charge)"},
        {kVarSuctionInHg,          "suction_inhg",           "inHg",    5,       "suction, inches of mercury"},
        {kVarMasterBattery,        "master_battery",         "on/off",  1,       "master switch A"},
        {kVarMasterAlternator,     "master_alternator",      "on/off",  1,       "master switch B"},
        {kVarFuelPump,             "fuel_pump",              "on/off",  0,       "fuel pump"},
        {kVarBeaconLight,          "beacon_light",           "on/off",  1,       "beacon"},
        {kVarTaxiLight,            "taxi_light",             "on/off",  0,       "taxi light"},
        {kVarManifoldPressurePsf,  "manifold_pressure_psf",  "psf",     1414.4,  "manifold pressure, pounds per square foot (about 20 inHg)"},
        {kVarEgtRankine,           "egt_rankine",            "Rankine", 1789.67, "exhaust gas temperature, Rankine (1330 F)"},
        {kVarChtRankine,           "cht_rankine",            "Rankine", 815.67,  "cylinder head temperature, Rankine (180 C)"},
        {kVarOilTempRankine,       "oil_temp_rankine",       "Rankine", 635.67,  "oil temperature, Rankine (80 C)"},
        {kVarOilPressurePsf,       "oil_pressure_psf",       "psf",     8640,    "oil pressure, pounds per square foot (60 psi)"},
        {kVarFuelFlowPph,          "fuel_flow_pph",          "lb/h",    60,      "fuel flow, pounds per hour (10 gal/h)"},
        {kVarNavLights,            "nav_lights",             "on/off",  1,       "navigation lights"},
        {kVarAvionicsMaster,       "avionics_master",        "on/off",  1,       "avionics master"},
        {kVarGps,                  "gps",                    "on/off",  1,       "GPS"},
    };
    // The defaults are in the unit column's units, so a familiar figure has to be converted before
    // it goes in. Rankine is Fahrenheit plus 459.67: 1330 F gives 1789.67, and 180 C is 356 F,
    // giving 815.67. Pounds per square foot are psi times 144: 60 psi gives 8640. The ammeter's
    // 131.07 is a fifth of its full charge, 655.35. Fuel flow of 60 lb/h equals 10 gal/h at 6 lb a
    // gallon.
    return rows;
}

// One table serves both directions, failure_key_name() from key to name and find_failure_key()
// back, so changing a name here changes what the reverse lookup accepts. The first navigation
// receiver, the second and both together are separate keys with separate names.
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

// Here the order is part of the data: voltage first, then the clock from hours down to seconds.
// The same four values have names in sequence_names(); one added here without a row there would
// get null from sequence_name().
const std::vector<int>& selection_cycle() {
    static const std::vector<int> cycle = {kSeqVoltage, kSeqClockHours, kSeqClockMinutes, kSeqClockSeconds};
    return cycle;
}

// Ids are matched one by one, so related subjects keep their own rows: the combined voltmeter and
// clock, the bus voltage alone and the clock time alone. A single row covers throttle, propeller
// and mixture.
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

// Scans the rows in order and returns the text of the first match. The text is owned by the table,
// so the caller must not free it, and must expect null for an id without a row.
const char* help_text(int id) {
    for (const HelpText& row : help_texts())
        if (row.id == id) return row.text;
    return nullptr;
}

// The names are written with underscores, as in host_variables(), and the three clock names are
// the same in both tables.
const std::vector<SequenceName>& sequence_names() {
    static const std::vector<SequenceName> rows = {
        {kSeqVoltage, "voltage"},
        {kSeqClockHours, "clock_hours"},
        {kSeqClockMinutes, "clock_minutes"},
        {kSeqClockSeconds, "clock_seconds"},
    };
    return rows;
}

// An unlisted value gives null, which must be checked before the result is made into a
// std::string.
const char* sequence_name(int seq) {
    for (const SequenceName& row : sequence_names())
        if (row.seq == seq) return row.name;
    return nullptr;
}

// Lists only variables with two fixed ends. The levers end at 16383 but the flap handle at 16384,
// since its two notches of 8192 add up to that; the high value in the flap rows of event_table()
// has to agree with it. The turn ball is the one range here that goes below zero.
const std::vector<VariableTravel>& variable_travel() {
    static const std::vector<VariableTravel> rows = {
        // token               low    high
        {kVarThrottleLever,    0,     16383},
        {kVarPropellerLever,   0,     16383},
        {kVarMixtureLever,     0,     16383},
        {kVarFlapHandle,       0,     16384},
        {kVarTurnBall,         -64,   64},     // the ball at either end of its tube
    };
    return rows;
}

// Null means that no range is listed, not that the variable is unknown: kVarGps has a row in
// host_variables() but none here.
const VariableTravel* find_travel(int token) {
    for (const VariableTravel& row : variable_travel())
        if (row.token == token) return &row;
    return nullptr;
}

// Returns a pointer into the shared table, or null for an unknown id. The caller reads the row
// through it and does not own it.
const EventRow* find_event(uint32_t id) {
    for (const EventRow& row : event_table())
        if (row.id == id) return &row;
    return nullptr;
}

// Turns the display name into a single word by replacing each space in a copy, so the table keeps
// its spaces. Letter case is kept: "master A toggle" becomes "master_A_toggle".
std::string event_keyword(const EventRow& row) {
    std::string word = row.name;
    for (char& c : word)
        if (c == ' ') c = '_';
    return word;
}

// Compares against the keyword form, built anew for each row. "flaps_up_a_notch" therefore finds
// its row, while the display name "flaps up a notch" gives null, as does any difference in case.
const EventRow* find_event(const std::string& keyword) {
    for (const EventRow& row : event_table())
        if (event_keyword(row) == keyword) return &row;
    return nullptr;
}

// Null for a token without a row, so check before reading the default or the unit.
const HostVariable* find_variable(int token) {
    for (const HostVariable& row : host_variables())
        if (row.token == token) return &row;
    return nullptr;
}

// Matches the name column exactly, not the meaning: "bus_volts" is found, "bus voltage, volts" is
// not.
const HostVariable* find_variable(const std::string& name) {
    for (const HostVariable& row : host_variables())
        if (name == row.name) return &row;
    return nullptr;
}

// Null for a key that has no name in the table.
const char* failure_key_name(int key) {
    for (const FailureKeyName& row : failure_key_names())
        if (row.key == key) return row.name;
    return nullptr;
}

// The result is a plain int, so a name that is not listed is reported as 0 rather than null. Test
// for 0 before using the result as a key. The match is exact, underscores and lower case included:
// "nav_vor1" is found, "NAV_VOR1" is not.
int find_failure_key(const std::string& name) {
    for (const FailureKeyName& row : failure_key_names())
        if (name == row.name) return row.key;
    return 0;
}

}  // namespace gh

// The events of both modules and the default flight state, as data.
#include <cmath>

#include "panel/sim_state.h"

namespace gh {

// The rows are built on the first call and kept, so pointers into them stay valid. The var column
// uses the ids of default_variables, and each one used here has a default there; the two select
// rows hold 0 because they name no variable. Step, low and high are filled in for the Step rows
// only: a step of 8192 between 0 and 16384 matches the three positions of the flap handle, 0, 8192
// and 16384. Keep these numbers in line with variable 328 when changing either table.
const std::vector<EventRow>& event_table() {
    static const std::vector<EventRow> rows = {
        // id     name                      kind                        var   step    low     high
        {65751, "landing lights toggle",   EventKind::Flip,             14,   0, 0, 0},       // SWland
        {66379, "nav lights toggle",       EventKind::Flip,             619,  0, 0, 0},       // SWnav
        {65560, "strobe toggle",           EventKind::Flip,             11,   0, 0, 0},       // SWstrobe
        {65858, "pitot heat toggle",       EventKind::Flip,             13,   0, 0, 0},       // SWpitotheat
        {66239, "beacon toggle",           EventKind::Flip,             368,  0, 0, 0},       // SWbeacon
        {66293, "avionics master toggle",  EventKind::Flip,             740,  0, 0, 0},       // SWavionics
        {66375, "gps toggle",              EventKind::Flip,             848,  0, 0, 0},       // SWgps
        {66240, "taxi lights toggle",      EventKind::Flip,             369,  0, 0, 0},       // SWtaxi
        {65750, "panel lights toggle",     EventKind::Flip,             10,   0, 0, 0},       // SWpanellight
        {66242, "master A toggle",         EventKind::Flip,             363,  0, 0, 0},       // SWmasterA
        {66241, "master B toggle",         EventKind::Flip,             364,  0, 0, 0},       // SWmasterB
        {66237, "fuel pump toggle",        EventKind::Flip,             367,  0, 0, 0},       // SWfuelp
        {65820, "throttle set",            EventKind::SetToValue,       128,  0, 0, 0},       // Acelerador
        {65767, "propeller set",           EventKind::SetToValue,       129,  0, 0, 0},       // Prop
        {65919, "mixture set",             EventKind::SetToValue,       130,  0, 0, 0},       // Mescla
        {65759, "flaps down a notch",      EventKind::Step,             328,  8192, 0, 16384},   // Flap, upper box
        {65758, "flaps up a notch",        EventKind::Step,             328,  -8192, 0, 16384},  // Flap, lower box
        {65657, "clock hours down",        EventKind::ClockHourDown,    3,    0, 0, 0},       // Clock
        {65658, "clock hours up",          EventKind::ClockHourUp,      3,    0, 0, 0},       // Clock
        {65659, "clock minutes down",      EventKind::ClockMinuteDown,  4,    0, 0, 0},       // Clock
        {65660, "clock minutes up",        EventKind::ClockMinuteUp,    4,    0, 0, 0},       // Clock
        {65661, "clock seconds reset",     EventKind::ClockSecondsReset, 5,   0, 0, 0},       // Clock
        {65790, "select previous",         EventKind::SelectPrevious,   0,    0, 0, 0},       // Clock, voltage left half
        {65789, "select next",             EventKind::SelectNext,       0,    0, 0, 0},       // Clock, voltage right half
    };
    return rows;
}

// Searches the rows in order and returns a pointer into the static table, which the caller must
// not free. An id without a row gives null, so check the result before using it. The ids must stay
// unique, since a second row with the same id would not be reached.
const EventRow* find_event(uint32_t id) {
    for (const EventRow& row : event_table())
        if (row.id == id) return &row;
    return nullptr;
}

// Values are in the units of the sim variables, not those of a dial. Pressures are pounds per
// square foot, 144 times psi, so 60 psi is 8640; suction, in inches of mercury, is the exception.
// Temperatures are Rankine, Fahrenheit plus 459.67, so 180 C is 356 F and is stored as 815.67. The
// ammeter's 131.07 is a fifth of its full 655.35. The levers end at 16383 but the flap handle at
// 16384.
const std::vector<DefaultVariable>& default_variables() {
    // A single-engine piston aircraft parked with the engine running at a
    // fast idle: master, avionics and beacon on, landing and taxi lights off.
    static const std::vector<DefaultVariable> rows = {
        {3, 14, "clock hours"},
        {4, 5, "clock minutes"},
        {5, 9, "clock seconds"},
        {10, 0, "panel lights"},
        {11, 0, "strobe lights"},
        {13, 0, "pitot heat"},
        {14, 0, "landing light"},
        {69, 0, "turn coordinator ball"},
        {70, 0, "turn rate"},
        {128, 8192, "throttle lever, 0 to 16383"},
        {129, 16383, "propeller lever, 0 to 16383"},
        {130, 12288, "mixture lever, 0 to 16383"},
        {279, 0, "turn coordinator flag"},
        {303, 28, "right tank fuel, gallons"},
        {304, 32, "left tank fuel, gallons"},
        {328, 0, "flap handle, 0 / 8192 / 16384"},
        {336, 28, "bus voltage, volts"},
        {352, 131.07, "ammeter (655.35 full charge)"},
        {353, 5, "suction, inches of mercury"},
        {363, 1, "master switch A"},
        {364, 1, "master switch B"},
        {367, 0, "fuel pump"},
        {368, 1, "beacon"},
        {369, 0, "taxi light"},
        {391, 1414.4, "manifold pressure, pounds per square foot (about 20 inHg)"},
        {413, 1789.67, "exhaust gas temperature, Rankine (1330 F)"},
        {415, 815.67, "cylinder head temperature, Rankine (180 C)"},
        {416, 635.67, "oil temperature, Rankine (80 C)"},
        {418, 8640, "oil pressure, pounds per square foot (60 psi)"},
        {421, 60, "fuel flow, pounds per hour (10 gal/h)"},
        {619, 1, "navigation lights"},
        {740, 1, "avionics master"},
        {848, 1, "GPS"},
    };
    return rows;
}

// The selection ids in the order of the cycle. Keep 0 out of it: update_one takes a selection of 0
// as none, and a seq_id of 0 ends a string's highlight list, so such an entry could highlight
// nothing. An id shows on a gauge only where a string element lists it.
const std::vector<int>& selection_cycle() {
    static const std::vector<int> cycle = {23, 24, 25, 26};
    return cycle;
}

}  // namespace gh

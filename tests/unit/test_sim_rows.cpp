// The rows that map the host's variables and events to the simulator's: each
// conversion on a table of cases, and every row either mapped or named here
// as having no counterpart.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "module/element_tree.h"
#include "os/files.h"
#include "sim/sim_state.h"
#include "test_support.h"

namespace {

// One value from the simulator and what the host variable must read for it. The variable is looked
// up by name, and sim_value goes through the conversion of the row found. A case marked exact must
// match to the last bit; the others may differ by up to 1e-9.
struct VariableCase {
    const char* id;
    const char* variable;
    double sim_value;  // in the row's sim_unit
    double host_value;
    bool exact = false;  // the ends of a travel: the host's value exactly
};

// A NaN compares unequal to 0, so a bare nonzero test would read a switch as on. The table expects
// taxi_light to read 0 for it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Half the throttle's travel is 50 / 100 * 16383 = 8191.5, so a lever's value is not rounded. The
// ammeter turns the sign: 60 reads -655.35 and -12 reads 131.07, both a factor of -10.9225. Clock
// parts are cut, not rounded: 50709.75 s gives 14 h, 5 min and 9 s. A time outside the day wraps,
// so 90000 s reads 1 h and -1 s reads 23 h.
const VariableCase kVariableCases[] = {
    {"switch_off", "landing_light", 0, 0},
    {"switch_on", "landing_light", 1, 1},
    {"switch_any_nonzero_is_on", "nav_lights", -0.5, 1},
    {"switch_nan_off", "taxi_light", kNaN, 0},
    {"throttle_closed", "throttle_lever", 0, 0, true},
    {"throttle_half", "throttle_lever", 50, 8191.5},
    {"throttle_full", "throttle_lever", 100, 16383, true},
    {"mixture_lean", "mixture_lever", 0, 0, true},
    {"mixture_rich", "mixture_lever", 100, 16383, true},
    {"propeller_low", "propeller_lever", 0, 0, true},
    {"propeller_full", "propeller_lever", 100, 16383, true},
    {"flaps_up", "flap_handle", 0, 0, true},
    {"flaps_middle", "flap_handle", 50, 8192},
    {"flaps_down", "flap_handle", 100, 16384, true},
    {"left_tank_gallons", "left_tank_fuel_gal", 26.5, 26.5},
    {"right_tank_gallons", "right_tank_fuel_gal", 0, 0},
    {"bus_volts", "bus_volts", 28.25, 28.25},
    {"egt_rankine", "egt_rankine", 1789.67, 1789.67},
    {"cht_rankine", "cht_rankine", 815.67, 815.67},
    {"oil_temperature_rankine", "oil_temp_rankine", 635.67, 635.67},
    {"oil_pressure_psf", "oil_pressure_psf", 8640, 8640},
    {"manifold_psf", "manifold_pressure_psf", 1414.4, 1414.4},
    {"fuel_flow_pph", "fuel_flow_pph", 60, 60},
    {"suction_inhg", "suction_inhg", 5.1, 5.1},
    {"ball_centre", "turn_ball", 0, 0},
    {"ball_right_end", "turn_ball", 127, 64, true},
    {"ball_left_end", "turn_ball", -127, -64, true},
    {"turn_standard_rate_right", "turn_rate", 3, 546, true},
    {"turn_standard_rate_left", "turn_rate", -3, -546, true},
    {"turn_level", "turn_rate", 0, 0},
    {"ammeter_discharge_60a", "ammeter", 60, -655.35},
    {"ammeter_charge_12a", "ammeter", -12, 131.07},
    {"clock_hours_of_14_05_09", "clock_hours", 14 * 3600 + 5 * 60 + 9.75, 14},
    {"clock_minutes_of_14_05_09", "clock_minutes", 14 * 3600 + 5 * 60 + 9.75, 5},
    {"clock_seconds_of_14_05_09", "clock_seconds", 14 * 3600 + 5 * 60 + 9.75, 9},
    {"clock_midnight_hours", "clock_hours", 0, 0},
    {"clock_last_second_hours", "clock_hours", 86399.9, 23},
    {"clock_last_second_minutes", "clock_minutes", 86399.9, 59},
    {"clock_last_second_seconds", "clock_seconds", 86399.9, 59},
    {"clock_past_a_day_wraps", "clock_hours", 86400 + 3600, 1},
    {"clock_negative_wraps", "clock_hours", -1, 23},
    {"clock_nan_reads_0", "clock_minutes", kNaN, 0},
    {"scale_inf_reads_0", "bus_volts", kInf, 0},
};

TEST(SimRows, EachConversionOnItsCases) {
    for (const VariableCase& c : kVariableCases) {
        SCOPED_TRACE(c.id);
        const gh::HostVariable* row = gh::find_variable(std::string(c.variable));
        // A missing row ends the whole test before the dereferences below, so the cases after it
        // do not run.
        ASSERT_NE(row, nullptr);
        ASSERT_FALSE(row->sim_name.empty());
        // At the end of a travel a rounding error counts: 100 must give 16383 itself, because a
        // comparison with the full value would fail on a result just below it.
        if (c.exact)
            EXPECT_EQ(gh::sim_value_to_host(*row, c.sim_value), c.host_value);
        else
            EXPECT_NEAR(gh::sim_value_to_host(*row, c.sim_value), c.host_value, 1e-9);
    }
}

// A value sent with a host event and the value that must go out with the simulator's event. The
// row is found by keyword, the form with underscores, not by the spaced name that kUnmappedEvents
// uses.
struct EventCase {
    const char* id;
    const char* event;  // keyword
    int32_t host_value;
    int32_t sim_value;
};

// Toggles and steps drop the host's value, so 1 goes out as 0. A lever's value passes unchanged
// within 0 to 16383 and is held at the nearer end outside it: -5 becomes 0 and 20000 becomes
// 16383.
const EventCase kEventCases[] = {
    {"toggle_sends_0", "landing_lights_toggle", 1, 0},
    {"flaps_step_sends_0", "flaps_down_a_notch", 0, 0},
    {"clock_step_sends_0", "clock_hours_up", 0, 0},
    {"throttle_closed", "throttle_set", 0, 0},
    {"throttle_half", "throttle_set", 8192, 8192},
    {"throttle_full", "throttle_set", 16383, 16383},
    {"propeller_below_travel_held", "propeller_set", -5, 0},
    {"mixture_past_travel_held", "mixture_set", 20000, 16383},
};

TEST(SimRows, EventValuesOnTheirCases) {
    for (const EventCase& c : kEventCases) {
        SCOPED_TRACE(c.id);
        const gh::EventRow* row = gh::find_event(std::string(c.event));
        ASSERT_NE(row, nullptr);
        ASSERT_FALSE(row->sim_event.empty());
        EXPECT_EQ(gh::event_value_to_sim(*row, c.host_value), c.sim_value);
    }
}

// What the simulator has no counterpart for; every other row is mapped.
const std::set<std::string> kUnmappedVariables = {"turn_flag", "gps"};
// These are row names as the event table holds them, compared with row.name below; a keyword put
// here would match nothing.
const std::set<std::string> kUnmappedEvents = {"gps toggle", "select previous", "select next"};

// Accepts capitals, digits, colons and the one separator given, which is a space for variables and
// an underscore for events. An empty name is refused, so a row left blank by mistake fails the
// tests below.
bool is_sim_name(const std::string& name, char space) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == space || c == ':')) return false;
    return true;
}

TEST(SimRows, EveryVariableIsMappedOrNamedUnmapped) {
    for (const gh::HostVariable& v : gh::host_variables()) {
        SCOPED_TRACE(v.name);
        // An unmapped row must be blank in name, unit and conversion alike. A half-filled row
        // fails here, and a new row without a mapping fails further down until it is mapped or
        // listed.
        if (kUnmappedVariables.count(v.name)) {
            EXPECT_TRUE(v.sim_name.empty());
            EXPECT_TRUE(v.sim_unit.empty());
            EXPECT_EQ(v.sim_conversion, gh::SimConversion::None);
            continue;
        }
        EXPECT_TRUE(is_sim_name(v.sim_name, ' ')) << v.sim_name;
        EXPECT_FALSE(v.sim_unit.empty());
        EXPECT_NE(v.sim_conversion, gh::SimConversion::None);
        // The two scale factors have a meaning for Scale rows; on the other conversions they must
        // stay at 1, so that a factor entered there by mistake shows up.
        if (v.sim_conversion != gh::SimConversion::Scale) {
            EXPECT_EQ(v.sim_scale, 1);
            EXPECT_EQ(v.sim_scale_per, 1);
        }
        // A switch asks for a bool.
        if (v.sim_conversion == gh::SimConversion::Switch) {
            EXPECT_EQ(v.sim_unit, "bool");
        }
    }
}

TEST(SimRows, EveryEventIsMappedOrNamedUnmapped) {
    for (const gh::EventRow& row : gh::event_table()) {
        SCOPED_TRACE(row.name);
        // The exemption works both ways: a listed event that gains a simulator event fails until
        // its name is taken off the list.
        if (kUnmappedEvents.count(row.name)) {
            EXPECT_TRUE(row.sim_event.empty());
            continue;
        }
        EXPECT_TRUE(is_sim_name(row.sim_event, '_')) << row.sim_event;
        // A lever's event carries its value; the others carry none.
        EXPECT_EQ(row.sim_value == gh::SimEventValue::Lever, row.kind == gh::EventKind::SetToValue);
    }
}

// The guide to the link names every row that has no counterpart.
TEST(SimRows, TheGuideNamesWhatDoesNotMap) {
    std::string error;
    const auto bytes = gh::read_file_bytes(std::string(TARVO_SOURCE_DIR) + "/docs/sim-link.md", &error);
    ASSERT_TRUE(bytes) << error;
    const std::string guide(bytes->begin(), bytes->end());
    // Collected from the tables themselves, not from the two sets above. Variables go in by name
    // and events by keyword, the forms the guide has to use.
    std::vector<std::string> unmapped;
    for (const gh::HostVariable& v : gh::host_variables())
        if (v.sim_name.empty()) unmapped.push_back(v.name);
    for (const gh::EventRow& row : gh::event_table())
        if (row.sim_event.empty()) unmapped.push_back(gh::event_keyword(row));
    // The backquotes are part of the search, so a name counts when it is quoted whole: `gps` is
    // not satisfied by a longer word that starts with gps.
    for (const std::string& name : unmapped) EXPECT_NE(guide.find("`" + name + "`"), std::string::npos) << name;
}

// The cases of the link against the fake simulator (tests/simfake/link-cases.txt)
// agree with the rows: a value the fake is set to reads, through the row's
// conversion, as the case expects, and an event the host performs is the
// simulator's event the case expects in the fake's log.
std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Each pass takes the text before one separator, and the rest follows after the loop. The
    // result has one part more than there are separators, so it is not empty even for empty text,
    // and callers may read part 0 unchecked.
    for (size_t end; (end = text.find(at, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    // For a part of spaces alone the first erase removes everything; the second then finds npos,
    // which wraps to 0 when 1 is added, and erases from 0 harmlessly. Empty parts stay in the
    // list.
    for (std::string& p : parts) {
        p.erase(0, p.find_first_not_of(' '));
        p.erase(p.find_last_not_of(' ') + 1);
    }
    return parts;
}

TEST(SimRows, LinkCasesAgreeWithTheRows) {
    std::string error;
    const auto bytes = gh::read_file_bytes(std::string(TARVO_SOURCE_DIR) + "/tests/simfake/link-cases.txt", &error);
    ASSERT_TRUE(bytes) << error;
    int cases = 0;
    for (const std::string& line : split(std::string(bytes->begin(), bytes->end()), '\n')) {
        if (line.empty() || line[0] == '#') continue;
        // Four fields between bars: the first names the case, the third holds the steps and the
        // fourth what is expected. The second is not used here.
        const std::vector<std::string> f = split(line, '|');
        ASSERT_EQ(f.size(), 4u) << line;
        SCOPED_TRACE(f[0]);
        ++cases;
        std::map<std::string, double> vars;  // what the case expects
        std::vector<std::string> events;
        // The expectations are read before the steps, because each "fake set" step is checked
        // against vars as it is met.
        for (const std::string& e : split(f[3], ';')) {
            const std::vector<std::string> w = split(e, ' ');
            if (w[0] == "var") {
                for (size_t i = 1; i < w.size(); ++i) {
                    const size_t eq = w[i].find('=');
                    ASSERT_NE(eq, std::string::npos) << e;
                    ASSERT_NE(gh::find_variable(w[i].substr(0, eq)), nullptr) << w[i];
                    vars[w[i].substr(0, eq)] = std::stod(w[i].substr(eq + 1));
                }
            } else if (w[0] == "event") {
                ASSERT_EQ(w.size(), 3u) << e;
                events.push_back(w[1] + " " + w[2]);
            }
        }
        std::vector<std::string> sent;
        for (const std::string& step : split(f[2], ';')) {
            const std::vector<std::string> w = split(step, ' ');
            if (w.size() >= 4 && w[0] == "fake" && w[1] == "set") {
                std::string name;
                // A simulator name may contain spaces, so the words between "set" and the last one
                // are joined again: "fake set LOCAL TIME 3600" gives the name LOCAL TIME and the
                // value 3600.
                for (size_t i = 2; i + 1 < w.size(); ++i) name += (name.empty() ? "" : " ") + w[i];
                const double value = std::stod(w.back());
                int checked = 0;
                for (const gh::HostVariable& v : gh::host_variables()) {
                    // Several host variables can share one simulator name, as the clock's parts
                    // do. Those the case says nothing about are passed over, and the count below
                    // requires at least one to be checked.
                    if (v.sim_name != name || !vars.count(v.name)) continue;
                    EXPECT_NEAR(gh::sim_value_to_host(v, value), vars[v.name], 1e-6) << v.name;
                    ++checked;
                }
                EXPECT_GT(checked, 0) << "no var of the case reads " << name;
            } else if (w[0] == "host") {
                const gh::EventRow* row = gh::find_event(w.at(1));
                ASSERT_NE(row, nullptr) << step;
                // An event without a counterpart sends nothing, so it adds no line to compare. A
                // step without a value counts as 0.
                if (!row->sim_event.empty())
                    sent.push_back(row->sim_event + " " +
                                   std::to_string(gh::event_value_to_sim(*row, w.size() > 2 ? std::stoi(w[2]) : 0)));
            }
        }
        // Compared as whole lists, so order and repeats matter as well as names and values.
        EXPECT_EQ(sent, events);
    }
    // Guards against a file that is cut short or read as comments, which would otherwise pass with
    // nothing checked.
    EXPECT_GT(cases, 20);
}

// The host's standard-rate turn is where the turn coordinator puts a wing on
// its standard-rate mark.
TEST(SimRows, StandardRateIsTheTurnCoordinatorsMark) {
    GAUGEHDR* turn = tarvo1().gauge("Turn");
    ASSERT_NE(turn, nullptr);
    bool found = false;
    gh::for_each_element(root_of(turn), [&](PELEMENT_HEADER e, int) {
        // The type must be checked before the cast, since the nonlinearity table exists on needle
        // elements. One breakpoint equal to the standard rate is enough.
        if (e->element_type == ELEMENT_TYPE_NEEDLE) {
            const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            for (size_t i = 0; i < needle->nonlinearity_table_size; ++i)
                if (needle->nonlinearity_table[i].value == gh::kTurnRateStandard) found = true;
        }
        return gh::ElementWalk::Descend;
    });
    EXPECT_TRUE(found);
}

}  // namespace

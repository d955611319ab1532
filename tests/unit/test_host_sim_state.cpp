// The host's sim state: the event table row by row, the clock, the selection
// cycle and the panel windows.
#include <gtest/gtest.h>

#include <set>

#include "panel/gauge_uses.h"
#include "panel/panel.h"
#include "panel/display.h"
#include "sim/sim_state.h"
#include "test_support.h"

namespace {

TEST(HostSimState, DefaultFlightState) {
    gh::SimState sim;
    EXPECT_EQ(sim.get(kVarBusVolts), 28);  // the bus
    EXPECT_EQ(sim.get(kVarClockHours), 14);    // the clock starts at 14:05:09
    EXPECT_EQ(sim.get(kVarClockMinutes), 5);
    EXPECT_EQ(sim.get(kVarClockSeconds), 9);
    EXPECT_EQ(sim.get(kVarMasterBattery), 1);   // master on
    EXPECT_EQ(sim.get(kVarLandingLight), 0);    // landing light off
    EXPECT_EQ(sim.get(99999), 0); // unknown tokens read 0
    EXPECT_EQ(sim.selection(), 0);
}

TEST(HostSimState, SwitchEventsFlipTheirVariable) {
    struct Row {
        uint32_t event;
        int variable;
    };
    const Row rows[] = {
        {kEventLandingLightsToggle, kVarLandingLight},  {kEventNavLightsToggle, kVarNavLights}, {kEventStrobesToggle, kVarStrobeLights},  {kEventPitotHeatToggle, kVarPitotHeat},  {kEventBeaconToggle, kVarBeaconLight}, {kEventAvionicsMasterToggle, kVarAvionicsMaster},
        {kEventGpsToggle, kVarGps}, {kEventTaxiLightsToggle, kVarTaxiLight}, {kEventPanelLightsToggle, kVarPanelLights},  {kEventMasterBatteryToggle, kVarMasterBattery}, {kEventMasterAlternatorToggle, kVarMasterAlternator}, {kEventFuelPumpToggle, kVarFuelPump},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        gh::SimState sim;
        double before = sim.get(row.variable);
        sim.perform(row.event, 0);
        EXPECT_EQ(sim.get(row.variable), before == 0 ? 1 : 0);
        sim.perform(row.event, 0);
        EXPECT_EQ(sim.get(row.variable), before);
    }
}

TEST(HostSimState, LeverAndFlapEvents) {
    gh::SimState sim;
    struct Lever {
        uint32_t event;
        int variable;
    };
    for (Lever l : {Lever{kEventThrottleSet, kVarThrottleLever}, Lever{kEventPropellerSet, kVarPropellerLever}, Lever{kEventMixtureSet, kVarMixtureLever}}) {
        for (int32_t value : {0, 3, 8193, 16383}) {
            sim.perform(l.event, value);
            EXPECT_EQ(sim.get(l.variable), value) << l.event;
        }
    }
    // Flaps: a notch down is +8192, a notch up -8192, held within 0..16384.
    const struct {
        uint32_t event;
        double after;
    } steps[] = {{kEventFlapsUpNotch, 0},       {kEventFlapsDownNotch, 8192}, {kEventFlapsDownNotch, 16384},
                 {kEventFlapsDownNotch, 16384}, {kEventFlapsUpNotch, 8192},   {kEventFlapsUpNotch, 0}};
    for (const auto& s : steps) {
        sim.perform(s.event, 0);
        EXPECT_EQ(sim.get(kVarFlapHandle), s.after);
    }
}

TEST(HostSimState, ClockEventsAndTicks) {
    gh::SimState sim;
    sim.set(kVarClockHours, 23);
    sim.set(kVarClockMinutes, 59);
    sim.set(kVarClockSeconds, 30);
    const struct {
        uint32_t event;
        int token;
        double after;
    } rows[] = {
        {kEventClockHoursUp, kVarClockHours, 0},   // hours up wraps, minutes untouched
        {kEventClockHoursDown, kVarClockHours, 23},  // hours down wraps back
        {kEventClockMinutesUp, kVarClockMinutes, 0},   // minutes up wraps without carrying into the hours
        {kEventClockMinutesDown, kVarClockMinutes, 59},
        {kEventClockSecondsZero, kVarClockSeconds, 0},   // the seconds zone resets the seconds
    };
    for (const auto& r : rows) {
        sim.perform(r.event, 0);
        EXPECT_EQ(sim.get(r.token), r.after) << r.event;
    }
    EXPECT_EQ(sim.get(kVarClockHours), 23);
    sim.set(kVarClockSeconds, 59);
    for (int i = 0; i < gh::kUpdatesPerSecond - 1; ++i) sim.tick();
    EXPECT_EQ(sim.get(kVarClockSeconds), 59);
    sim.tick();
    EXPECT_EQ(sim.get(kVarClockHours), 0);
    EXPECT_EQ(sim.get(kVarClockMinutes), 0);
    EXPECT_EQ(sim.get(kVarClockSeconds), 0);
}

TEST(HostSimState, VoltmeterHalvesStepTheSelection) {
    gh::SimState sim;
    const struct {
        uint32_t event;
        int selection;
    } rows[] = {{kEventSelectNext, kSeqVoltage}, {kEventSelectNext, kSeqClockHours}, {kEventSelectNext, kSeqClockMinutes}, {kEventSelectNext, kSeqClockSeconds}, {kEventSelectNext, 0},
                {kEventSelectPrevious, kSeqClockSeconds}, {kEventSelectPrevious, kSeqClockMinutes}, {kEventSelectPrevious, kSeqClockHours}, {kEventSelectPrevious, kSeqVoltage}, {kEventSelectPrevious, 0}};
    for (const auto& r : rows) {
        sim.perform(r.event, 0);
        EXPECT_EQ(sim.selection(), r.selection);
    }
}

TEST(HostSimState, UnknownEventsAreLoggedAndChangeNothing) {
    gh::SimState sim;
    auto before = sim.variables();
    const gh::EventRecord& r = sim.perform(12345, 7);
    EXPECT_EQ(r.id, 12345u);
    EXPECT_EQ(r.value, 7);
    EXPECT_NE(r.effect.find("unknown"), std::string::npos);
    EXPECT_EQ(sim.variables(), before);
    ASSERT_EQ(sim.event_log().size(), 1u);
}

TEST(HostSimState, EventTableHasOneRowPerEvent) {
    const auto& table = gh::event_table();
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].id, table[j].id);
}

TEST(HostSimState, NamesAreUniqueAndFindTheirRows) {
    const auto& vars = gh::host_variables();
    for (size_t i = 0; i < vars.size(); ++i) {
        EXPECT_EQ(gh::find_variable(vars[i].token), &vars[i]);
        EXPECT_EQ(gh::find_variable(std::string(vars[i].name)), &vars[i]) << vars[i].name;
    }
    for (const gh::EventRow& row : gh::event_table()) EXPECT_EQ(gh::find_event(gh::event_keyword(row)), &row);
    for (const gh::FailureKeyName& f : gh::failure_key_names()) EXPECT_EQ(gh::find_failure_key(f.name), f.key);
    EXPECT_EQ(gh::find_variable(std::string("no_such_variable")), nullptr);
    EXPECT_EQ(gh::find_failure_key("no_such_failure"), 0);
}

TEST(HostPanel, WindowsToggleByIdent) {
    gh::Panel panel;
    std::string error;
    gh::PanelWindowConfig main_window;
    main_window.size_mm_x = 100;
    main_window.size_mm_y = 100;
    main_window.ident = 10000;
    main_window.has_ident = true;
    gh::PanelWindowConfig sub = main_window;
    sub.number = 1;
    sub.ident = 10001;
    sub.visible = false;
    gh::PanelWindowConfig unnamed = main_window;
    unnamed.number = 7;
    unnamed.has_ident = false;  // takes its number
    ASSERT_EQ(panel.add_window(main_window, &error), 0) << error;
    ASSERT_EQ(panel.add_window(sub, &error), 1) << error;
    ASSERT_EQ(panel.add_window(unnamed, &error), 2) << error;
    EXPECT_TRUE(panel.toggle_window(10001));
    EXPECT_TRUE(panel.window_by_ident(10001)->visible);
    EXPECT_TRUE(panel.window_visible(1));
    EXPECT_TRUE(panel.toggle_window(10001));
    EXPECT_FALSE(panel.window_by_ident(10001)->visible);
    EXPECT_FALSE(panel.toggle_window(5));
    EXPECT_TRUE(panel.window_by_ident(10000)->visible);
    EXPECT_EQ(panel.window_by_ident(7), &panel.windows()[2]);
}

}  // namespace

namespace {

// The host's tables against both modules: every number a gauge's records
// name (variables, click-box events, tooltips, failure keys, selection
// sequences) has its row, and every row of the variables, events, tooltips
// and sequences is used by a gauge (the events that mouse functions send are
// found by pressing each of their boxes on the default panel).
TEST(HostSimState, KnowsEveryNumberTheModulesUse) {
    std::set<int> variables, help_ids, sequences;
    std::set<uint32_t> events;
    for (gh::Module* m : {&tarvo5(), &tarvo1()}) {
        for (GAUGEHDR* gauge : m->gauges()) {
            SCOPED_TRACE(gauge->gauge_name);
            const gh::GaugeUses uses = gh::gauge_uses(*gauge);
            for (int token : uses.variables) {
                EXPECT_NE(gh::find_variable(token), nullptr) << "token " << token;
                variables.insert(token);
            }
            for (uint32_t id : uses.events) {
                EXPECT_NE(gh::find_event(id), nullptr) << "event " << id;
                events.insert(id);
            }
            for (int id : uses.help_ids) {
                EXPECT_NE(gh::help_text(id), nullptr) << "tooltip " << id;
                help_ids.insert(id);
            }
            for (int key : uses.failure_keys) EXPECT_NE(gh::failure_key_name(key), nullptr) << "failure key " << key;
            for (int seq : uses.sequences) {
                EXPECT_NE(gh::sequence_name(seq), nullptr) << "sequence " << seq;
                sequences.insert(seq);
            }
        }
    }
    // What the mouse functions send: a press at the middle of each box.
    std::unique_ptr<gh::Panel> panel = load_default_panel();
    ASSERT_TRUE(panel);
    for (const auto& g : panel->instances())
        for (const gh::MouseChild& c : g->mouse.children) {
            if (!c.rect->mouse_function) continue;
            const size_t before = panel->sim().event_log().size();
            panel->press(*g, c.box.x + c.box.size_x / 2, c.box.y + c.box.size_y / 2);
            panel->release(-1, -1);
            const auto& log = panel->sim().event_log();
            for (size_t i = before; i < log.size(); ++i) {
                EXPECT_NE(gh::find_event(log[i].id), nullptr) << g->name << " sends " << log[i].id;
                events.insert(log[i].id);
            }
        }
    for (const gh::HostVariable& v : gh::host_variables())
        EXPECT_TRUE(variables.count(v.token)) << v.name << ": no gauge reads it";
    for (const gh::EventRow& row : gh::event_table())
        EXPECT_TRUE(events.count(row.id)) << row.name << ": no gauge sends it";
    for (const gh::HelpText& row : gh::help_texts())
        EXPECT_TRUE(help_ids.count(row.id)) << row.id << " " << row.text << ": no region shows it";
    for (const gh::SequenceName& row : gh::sequence_names())
        EXPECT_TRUE(sequences.count(row.seq)) << row.name << ": no string highlights it";
}

// Each variable's row: a default within its range, a step that divides it,
// and a travel only where an element sweeps it.
TEST(HostSimState, VariableRowsHoldTogether) {
    for (const gh::HostVariable& v : gh::host_variables()) {
        SCOPED_TRACE(v.name);
        EXPECT_LT(v.low, v.high);
        EXPECT_GE(v.default_value, v.low);
        EXPECT_LE(v.default_value, v.high);
        EXPECT_GT(v.step, 0);
        EXPECT_FALSE(v.unit.empty());
        EXPECT_FALSE(v.meaning.empty());
    }
    // The levers' and the flap handle's travel is the host's, as the modules
    // use it: the top row of a lever sends kLeverFull, and a notch steps the
    // handle to its ends.
    for (int token : {kVarThrottleLever, kVarPropellerLever, kVarMixtureLever}) {
        const gh::HostVariable* v = gh::find_travel(token);
        ASSERT_NE(v, nullptr) << token;
        EXPECT_EQ(v->high, kLeverFull);
        EXPECT_EQ(v->low, 0);
    }
    const gh::HostVariable* flap = gh::find_travel(kVarFlapHandle);
    ASSERT_NE(flap, nullptr);
    gh::SimState sim;
    sim.perform(kEventFlapsDownNotch, 0);
    sim.perform(kEventFlapsDownNotch, 0);
    sim.perform(kEventFlapsDownNotch, 0);
    EXPECT_EQ(sim.get(kVarFlapHandle), flap->high);
    EXPECT_EQ(gh::find_travel(kVarClockHours), nullptr);
}

}  // namespace

namespace {

TEST(HostSimState, AnyTokenHoldsItsValue) {
    // Tokens the host gives no meaning, small and large, negative too, are kept as set.
    gh::SimState sim;
    const struct {
        int token;
        double value;
    } rows[] = {{0, 1.5}, {kVarGps, 0}, {1023, -7}, {1024, 8}, {99999, 3.25}, {-4, 2}};
    for (int unknown : {0, 1023, 1024, 99999, -4}) EXPECT_EQ(sim.get(unknown), 0.0) << unknown;
    for (const auto& r : rows) sim.set(r.token, r.value);
    for (const auto& r : rows) {
        EXPECT_EQ(sim.get(r.token), r.value) << r.token;
        ASSERT_EQ(sim.variables().count(r.token), 1u) << r.token;
        EXPECT_EQ(sim.variables().at(r.token), r.value) << r.token;
    }
    EXPECT_EQ(sim.get(1025), 0.0);
    EXPECT_EQ(sim.variables().count(1025), 0u);
    EXPECT_EQ(sim.variables().size(), gh::host_variables().size() + 5);  // kVarGps has its row already
}

}  // namespace

// The host's sim state: the event table row by row, the clock, the selection
// cycle and the panel windows.
#include <gtest/gtest.h>

#include "panel/panel.h"
#include "panel/display.h"
#include "panel/sim_state.h"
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

// Every variable a gauge of the modules reads, and every event a click box
// sends, is one the host knows by name.
TEST(HostSimState, KnowsEveryNumberTheModulesUse) {
    for (gh::Module* m : {&tarvo5(), &tarvo1()}) {
        for (GAUGEHDR* gauge : m->gauges()) {
            SCOPED_TRACE(gauge->gauge_name);
            std::vector<ID> tokens;
            for (const gh::ElementState& s : gh::collect_elements(root_of(gauge))) {
                ELEMENT_HEADER* e = s.element;
                switch (e->element_type) {
                    case ELEMENT_TYPE_NEEDLE: tokens.push_back(reinterpret_cast<ELEMENT_NEEDLE*>(e)->source_var.id); break;
                    case ELEMENT_TYPE_ICON: tokens.push_back(reinterpret_cast<ELEMENT_ICON*>(e)->source_var.id); break;
                    case ELEMENT_TYPE_SLIDER:
                        tokens.push_back(reinterpret_cast<ELEMENT_SLIDER*>(e)->source_var_x.id);
                        tokens.push_back(reinterpret_cast<ELEMENT_SLIDER*>(e)->source_var_y.id);
                        break;
                    case ELEMENT_TYPE_STRING:
                        for (const MODULE_VAR& v : reinterpret_cast<ELEMENT_STRING*>(e)->source_var) tokens.push_back(v.id);
                        break;
                    default: break;
                }
            }
            for (ID token : tokens)
                if (token != 0) { EXPECT_NE(gh::find_variable(token), nullptr) << "token " << token; }
            for (const MOUSERECT* r = gauge->mouse_rect; r && r->rect_type != MOUSE_RECT_EOL; ++r)
                if (r->event_id != 0) { EXPECT_NE(gh::find_event(static_cast<uint32_t>(r->event_id)), nullptr) << r->event_id; }
        }
    }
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

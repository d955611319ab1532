// The host's sim state: the event table row by row, the clock, the selection
// cycle and the panel windows.
#include <gtest/gtest.h>

#include "panel/panel.h"
#include "panel/sim_state.h"

namespace {

TEST(HostSimState, DefaultFlightState) {
    gh::SimState sim;
    EXPECT_EQ(sim.get(336), 28);  // the bus
    EXPECT_EQ(sim.get(3), 14);    // the clock starts at 14:05:09
    EXPECT_EQ(sim.get(4), 5);
    EXPECT_EQ(sim.get(5), 9);
    EXPECT_EQ(sim.get(363), 1);   // master on
    EXPECT_EQ(sim.get(14), 0);    // landing light off
    EXPECT_EQ(sim.get(99999), 0); // unknown tokens read 0
    EXPECT_EQ(sim.selection(), 0);
}

TEST(HostSimState, SwitchEventsFlipTheirVariable) {
    struct Row {
        uint32_t event;
        int variable;
    };
    const Row rows[] = {
        {65751, 14},  {66379, 619}, {65560, 11},  {65858, 13},  {66239, 368}, {66293, 740},
        {66375, 848}, {66240, 369}, {65750, 10},  {66242, 363}, {66241, 364}, {66237, 367},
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
    for (Lever l : {Lever{65820, 128}, Lever{65767, 129}, Lever{65919, 130}}) {
        for (int32_t value : {0, 3, 8193, 16383}) {
            sim.perform(l.event, value);
            EXPECT_EQ(sim.get(l.variable), value) << l.event;
        }
    }
    // Flaps: 65759 a notch down (+8192), 65758 a notch up, held within 0..16384.
    const struct {
        uint32_t event;
        double after;
    } steps[] = {{65758, 0}, {65759, 8192}, {65759, 16384}, {65759, 16384}, {65758, 8192}, {65758, 0}};
    for (const auto& s : steps) {
        sim.perform(s.event, 0);
        EXPECT_EQ(sim.get(328), s.after);
    }
}

TEST(HostSimState, ClockEventsAndTicks) {
    gh::SimState sim;
    sim.set(3, 23);
    sim.set(4, 59);
    sim.set(5, 30);
    const struct {
        uint32_t event;
        int token;
        double after;
    } rows[] = {
        {65658, 3, 0},   // hours up wraps, minutes untouched
        {65657, 3, 23},  // hours down wraps back
        {65660, 4, 0},   // minutes up wraps without carrying into the hours
        {65659, 4, 59},
        {65661, 5, 0},   // the seconds zone resets the seconds
    };
    for (const auto& r : rows) {
        sim.perform(r.event, 0);
        EXPECT_EQ(sim.get(r.token), r.after) << r.event;
    }
    EXPECT_EQ(sim.get(3), 23);
    sim.set(5, 59);
    for (int i = 0; i < gh::kUpdatesPerSecond - 1; ++i) sim.tick();
    EXPECT_EQ(sim.get(5), 59);
    sim.tick();
    EXPECT_EQ(sim.get(3), 0);
    EXPECT_EQ(sim.get(4), 0);
    EXPECT_EQ(sim.get(5), 0);
}

TEST(HostSimState, VoltmeterHalvesStepTheSelection) {
    gh::SimState sim;
    const struct {
        uint32_t event;
        int selection;
    } rows[] = {{65789, 23}, {65789, 24}, {65789, 25}, {65789, 26}, {65789, 0},
                {65790, 26}, {65790, 25}, {65790, 24}, {65790, 23}, {65790, 0}};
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

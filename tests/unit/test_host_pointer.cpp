// Pointer events one at a time, as the live preview sends them: the pressed
// child keeps the pointer until the release, moves are drag reports, repeats
// reach only repeating children.
#include <gtest/gtest.h>

#include "panel/panel.h"
#include "test_support.h"

namespace {

struct OneGauge {
    gh::Panel panel;
    gh::GaugeInstance* g = nullptr;

    explicit OneGauge(const char* gauge) {
        panel.add_gauge_dir(gauge_dir());
        std::string error;
        gh::PanelWindowConfig window;
        window.size_mm_x = 400;
        window.size_mm_y = 400;
        EXPECT_EQ(panel.add_window(window, &error), 0) << error;
        gh::GaugePlacement p{1, 1, "Tarvo5", gauge, 0, 0, {}, {}, ""};
        g = panel.place(0, p, "t:1", &error);
        EXPECT_NE(g, nullptr) << error;
        panel.update();
    }
};

TEST(HostPointer, PressedLeverFollowsMovesAnywhereUntilRelease) {
    OneGauge lever("Mescla");
    gh::Panel& panel = lever.panel;
    ASSERT_TRUE(panel.move(30, 20).empty());  // no press: nothing
    panel.press(*lever.g, 30, 45);            // row 30 of the lever box: 16383 - 30 * 273
    EXPECT_EQ(panel.pressed_gauge(), lever.g);
    EXPECT_EQ(panel.sim().get(kVarMixtureLever), 8193);
    auto actions = panel.move(30, -20);       // above the gauge: still the lever's
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions.back().text, "mouse function (25, -35) returned 0");
    EXPECT_EQ(panel.sim().get(kVarMixtureLever), 16383);
    panel.move(30, 75);                       // row 60: 3
    EXPECT_EQ(panel.sim().get(kVarMixtureLever), 3);
    EXPECT_TRUE(panel.release(30, 75).empty());  // the lever takes no release
    EXPECT_EQ(panel.pressed_gauge(), nullptr);
    EXPECT_TRUE(panel.move(30, 20).empty());
    EXPECT_EQ(panel.sim().get(kVarMixtureLever), 3);
}

TEST(HostPointer, RepeatsReachOnlyARepeatingChildWhileHeld) {
    OneGauge clock("Clock");
    gh::Panel& panel = clock.panel;
    const double minutes = panel.sim().get(kVarClockMinutes);
    panel.press(*clock.g, 140, 150);  // the minutes-up zone: one step on the press
    panel.repeat();
    panel.repeat();
    EXPECT_EQ(panel.sim().get(kVarClockMinutes), minutes + 3);
    panel.release(140, 150);
    EXPECT_TRUE(panel.repeat().empty());
    EXPECT_EQ(panel.sim().get(kVarClockMinutes), minutes + 3);

    panel.sim().set(kVarClockSeconds, 30);
    panel.press(*clock.g, 200, 150);  // the seconds zone resets on the press, and does not repeat
    EXPECT_EQ(panel.sim().get(kVarClockSeconds), 0);
    EXPECT_TRUE(panel.repeat().empty());
    panel.release(200, 150);
}

}  // namespace

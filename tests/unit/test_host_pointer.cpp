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

// Panel::pointer on the default panel: one hit-test per event, in screen pixels or in a
// window's own, the same gauge and pixel either way.
TEST(HostPointer, APointerEventIsHitTestedOnceInScreenOrWindowPixels) {
    auto panel = load_default_panel();
    panel->update();
    const int sub = panel->window_index(1);  // the fuel sub panel, closed at the start
    ASSERT_GE(sub, 0);
    const gh::GaugeInstance* toggle = nullptr;
    for (const auto& g : panel->instances())
        if (g->window == sub && g->name == "Tarvo5!SWToggle") toggle = g.get();
    ASSERT_NE(toggle, nullptr);
    const PIXPOINT o = panel->screen_origin(sub);
    const int wx = toggle->px + toggle->pw / 2, wy = toggle->py + toggle->ph / 2;

    // Closed, the window's own pixels still reach its gauge; the screen's do not.
    gh::PointerHit alone = panel->hit(sub, wx, wy);
    EXPECT_EQ(alone.gauge, toggle);
    EXPECT_NE(panel->hit(-1, o.x + wx, o.y + wy).gauge, toggle);
    EXPECT_EQ(panel->hit(sub, -1, wy).gauge, nullptr);  // off the window

    panel->toggle_window(panel->windows()[static_cast<size_t>(sub)].ident);
    struct Case {
        const char* what;
        int window, x, y;
    };
    const Case cases[] = {{"screen pixels", -1, o.x + wx, o.y + wy}, {"the window's own pixels", sub, wx, wy}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gh::PointerHit press = panel->pointer(c.window, gh::PointerAction::Press, c.x, c.y);
        EXPECT_EQ(press.gauge, toggle);
        EXPECT_EQ(press.gauge_x, alone.gauge_x);
        EXPECT_EQ(press.gauge_y, alone.gauge_y);
        EXPECT_TRUE(press.mouse.inside);
        EXPECT_EQ(press.cursor, panel->pressed_child()->rect->cursor);
        EXPECT_EQ(panel->pressed_gauge(), toggle);
        // Away from the gauge the release still goes to it, in its pixels.
        gh::PointerHit release = panel->pointer(c.window, gh::PointerAction::Release, c.x + toggle->pw, c.y);
        EXPECT_EQ(release.held, toggle);
        EXPECT_EQ(release.held_x, alone.gauge_x + toggle->native_w);
        EXPECT_EQ(release.held_y, alone.gauge_y);
        EXPECT_EQ(panel->pressed_gauge(), nullptr);
        // The window closed on the press (its own button): open it again.
        if (!panel->windows()[static_cast<size_t>(sub)].visible) panel->toggle_window(panel->windows()[static_cast<size_t>(sub)].ident);
    }
}

}  // namespace

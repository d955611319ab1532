// Drawing: transparency, hidden elements, night light, scaling to the box.
#include <gtest/gtest.h>

#include "panel/panel.h"
#include "cli/panel_options.h"
#include "draw/render.h"
#include "test_support.h"
#include "describe/describe.h"

namespace {

// A panel with one 400 x 400 window of plain grey and the given gauges.
struct TestPanel {
    gh::Panel panel;
    TestPanel() {
        panel.add_gauge_dir(gauge_dir());
        gh::PanelWindowConfig w;
        w.size_mm_x = 400;
        w.size_mm_y = 400;
        w.background[0] = w.background[1] = w.background[2] = 90;
        std::string error;
        EXPECT_EQ(panel.add_window(w, &error), 0) << error;
    }
    gh::GaugeInstance* place(const char* module, const char* gauge, int x, int y, int w, int h, const char* param = "") {
        std::string error;
        gh::GaugePlacement p{0, 0, module, gauge, x, y, w, h, param};
        gh::GaugeInstance* g = panel.place(0, p, "test", &error);
        EXPECT_NE(g, nullptr) << error;
        return g;
    }
    gh::Image draw(bool night = false) {
        return gh::render_window(panel, 0, gh::render_options_for(panel, night));
    }
};

TEST(HostRender, InvisibleGaugesDrawNothing) {
    TestPanel empty;
    uint64_t background = gh::pixel_hash(empty.draw());
    TestPanel with_button;
    with_button.place("Tarvo5", "SWToggle", 10, 10, 50, 50, "10001");
    with_button.place("tarvo1", "Flap", 100, 100, 135, 220);
    with_button.panel.sim().set(328, 99);  // no handle state: the icon's state 0 shows
    with_button.panel.update();
    // SWToggle is wholly black and transparent; the flap's canvas too, so
    // only the handle differs from the bare window.
    gh::Image img = with_button.draw();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(img.at(x, y), (gh::Rgba{90, 90, 90, 255})) << x << "," << y;
    EXPECT_NE(gh::pixel_hash(img), background);
}

TEST(HostRender, FailedTextsVanishAndTheFaceStays) {
    TestPanel p;
    p.place("Tarvo5", "Clock", 0, 0, 302, 302);
    p.panel.update();
    uint64_t shown = gh::pixel_hash(p.draw());
    p.panel.sim().set(336, 13.5);
    p.panel.update();
    EXPECT_NE(gh::pixel_hash(p.draw()), shown);  // the voltage text is drawn
    p.panel.sim().fail(20);
    p.panel.update();
    uint64_t failed = gh::pixel_hash(p.draw());
    p.panel.sim().set(336, 28);
    p.panel.update();
    EXPECT_EQ(gh::pixel_hash(p.draw()), failed);  // no text at all, whatever the voltage
    EXPECT_NE(failed, shown);
}

int brightness(const gh::Image& img, int x0, int y0, int w, int h) {
    long sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) sum += img.at(x, y).r + img.at(x, y).g + img.at(x, y).b;
    return static_cast<int>(sum / (w * h));
}

TEST(HostRender, NightLight) {
    TestPanel p;
    p.place("Tarvo5", "fuelL", 0, 0, 302, 302);  // luminous
    p.place("Tarvo5", "SWland", 310, 0, 75, 73);  // not luminous
    p.panel.update();
    gh::Image day = p.draw();
    gh::Image dark = p.draw(true);
    p.panel.sim().set(10, 1);  // panel lights on
    p.panel.update();
    gh::Image lit = p.draw(true);
    int face_day = brightness(day, 40, 40, 220, 100), face_dark = brightness(dark, 40, 40, 220, 100),
        face_lit = brightness(lit, 40, 40, 220, 100);
    EXPECT_LT(face_dark, face_lit);
    EXPECT_LE(face_lit, face_day);
    // The switch is darkened by night whatever the panel lights do.
    EXPECT_LT(brightness(dark, 310, 0, 75, 73), brightness(day, 310, 0, 75, 73));
    EXPECT_EQ(brightness(dark, 310, 0, 75, 73), brightness(lit, 310, 0, 75, 73));
    // The lit face is warm: more red than blue.
    const gh::Rgba& c = lit.at(150, 100);
    EXPECT_GE(c.r, c.b);
}

TEST(HostRender, GaugesAreScaledToTheirBox) {
    TestPanel p;
    p.place("Tarvo5", "fuelL", 100, 120, 151, 151);
    p.panel.update();
    gh::Image img = p.draw();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            bool inside = x >= 100 && x < 251 && y >= 120 && y < 271;
            if (!inside) {
                ASSERT_EQ(img.at(x, y), (gh::Rgba{90, 90, 90, 255})) << x << "," << y;
            }
        }
    EXPECT_NE(img.at(175, 195), (gh::Rgba{90, 90, 90, 255}));
}

TEST(HostRender, NeedlesTurnAboutTheirPivot) {
    // The fuel needle at 1/2 points straight up from (145, 210): pixels above
    // the pivot change when it is there and not when it stands at E.
    TestPanel at_half, at_empty;
    at_half.place("Tarvo5", "fuelL", 0, 0, 302, 302);
    at_empty.place("Tarvo5", "fuelL", 0, 0, 302, 302);
    at_half.panel.sim().set(304, 20);
    at_empty.panel.sim().set(304, 0);
    at_half.panel.update();
    at_empty.panel.update();
    gh::Image a = at_half.draw(), b = at_empty.draw();
    int differing_above = 0;
    for (int y = 90; y < 150; ++y)
        for (int x = 135; x < 155; ++x) differing_above += !(a.at(x, y) == b.at(x, y));
    EXPECT_GT(differing_above, 100);
}

}  // namespace

namespace {

// Three windows over one another on a main panel, each a colour of its own:
// which one a pixel of the screen shows after a sequence of opens.
TEST(ScreenStacking, TheLastWindowOpenedIsOnTopAndZorderStacksTheFirstOpen) {
    const char* text =
        "[Window Titles]\nwindow00=Main\nwindow01=A\nwindow02=B\nwindow03=C\n"
        "[Window00]\nsize_mm=200,100\nBackground_color=10,10,10\nident=1\n"
        "[Window01]\nsize_mm=50,50\nposition=0\nBackground_color=200,0,0\nident=2\nzorder=5\n"
        "[Window02]\nsize_mm=50,50\nposition=0\nBackground_color=0,200,0\nident=3\n"
        "[Window03]\nsize_mm=50,50\nposition=0\nBackground_color=0,0,200\nident=4\nvisible=0\n";
    const gh::Rgba red{200, 0, 0, 255}, green{0, 200, 0, 255}, blue{0, 0, 200, 255};
    const struct {
        const char* id;
        std::vector<std::pair<uint32_t, bool>> opens;  // ident, open
        gh::Rgba top;
    } cases[] = {
        {"open from the start: the higher zorder on top", {}, red},
        {"opened last on top", {{4, true}}, blue},
        {"an open window opened again comes to the top", {{4, true}, {3, true}}, green},
        {"closed and opened again", {{3, true}, {2, false}, {2, true}}, red},
        {"the top one closed: the one below shows", {{4, true}, {4, false}}, red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        gh::PanelConfig config = gh::parse_panel_config(text, "stack.cfg");
        gh::Panel panel;
        std::string error;
        ASSERT_TRUE(panel.load(config, &error)) << error;
        for (const auto& [ident, open] : c.opens)
            for (gh::PanelWindow& w : panel.windows())
                if (w.ident == ident) panel.set_window_open(w, open);
        const gh::Image screen = gh::render_screen(panel, gh::RenderOptions{});
        const gh::PanelWindow& main = panel.windows()[0];
        EXPECT_EQ(screen.at(main.origin.x + 5, main.origin.y + 5), c.top);
    }
}

}  // namespace

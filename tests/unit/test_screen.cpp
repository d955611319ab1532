// The simulator's screen: which window is the main panel, how large each
// window is drawn and where it stands, with and without a screen given.
#include <gtest/gtest.h>

#include "base/geometry.h"
#include "panel/screen.h"

namespace {

// A window of `w` x `h` pixels of its own.
gh::ScreenWindow window(int w, int h, bool opens = true) {
    gh::ScreenWindow s;
    s.own_width = w;
    s.own_height = h;
    s.opens = opens;
    return s;
}
gh::ScreenWindow sized(gh::ScreenWindow s, double fw, double fh) {
    s.has_window_size = true;
    s.window_size[0] = fw;
    s.window_size[1] = fh;
    return s;
}
gh::ScreenWindow at(gh::ScreenWindow s, double fx, double fy) {
    s.has_window_pos = true;
    s.window_pos[0] = fx;
    s.window_pos[1] = fy;
    return s;
}
gh::ScreenWindow positioned(gh::ScreenWindow s, int position) {
    s.position = position;
    return s;
}
gh::ScreenWindow main_ident(gh::ScreenWindow s) {
    s.main_ident = true;
    return s;
}

struct Box {
    int x, y, w, h;
    friend bool operator==(const Box&, const Box&) = default;
};
std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << b.x << "," << b.y << " " << b.w << "x" << b.h;
}

TEST(Screen, MainPanelSizesAndPlacesEveryWindow) {
    struct Case {
        const char* id;
        std::vector<gh::ScreenWindow> windows;
        std::optional<gh::ScreenSize> screen;
        gh::ScreenSize want_screen;
        int want_main;
        std::vector<Box> want;
    };
    const gh::ScreenWindow main_1600 = positioned(window(1600, 1000), 7);
    const gh::ScreenWindow sub_600 = positioned(window(600, 400, false), 2);
    const Case cases[] = {
        // Without a screen, the main panel's size: the project's own panel as it always stood.
        {"own size", {main_1600, sub_600}, std::nullopt, {1600, 1000}, 0, {{0, 0, 1600, 1000}, {1000, 0, 600, 400}}},
        // A wider screen: the main panel takes its width and stands at the bottom (position 7);
        // the other window is scaled as the main panel is.
        {"1920 wide", {main_1600, sub_600}, gh::ScreenSize{1920, 1080}, {1920, 1080}, 0,
         {{0, -120, 1920, 1200}, {1200, 0, 720, 480}}},
        // window_size fractions follow the screen, whatever its size.
        {"fractions 1024", {main_1600, at(sized(window(300, 300), 0.5, 0.25), 0.5, 0.5)}, gh::ScreenSize{1024, 768},
         {1024, 768}, 0, {{0, 128, 1024, 640}, {512, 384, 512, 192}}},
        {"fractions 2048", {main_1600, at(sized(window(300, 300), 0.5, 0.25), 0.5, 0.5)}, gh::ScreenSize{2048, 1536},
         {2048, 1536}, 0, {{0, 256, 2048, 1280}, {1024, 768, 1024, 384}}},
        // One fraction: the width; the height keeps the window's proportions.
        {"one fraction", {main_1600, sized(window(400, 200), 0.25, 0)}, gh::ScreenSize{1600, 1000}, {1600, 1000}, 0,
         {{0, 0, 1600, 1000}, {0, 0, 400, 200}}},
        // The first window is closed: the first open one is the main panel.
        {"hidden first", {window(300, 100, false), window(800, 600)}, gh::ScreenSize{1600, 1200}, {1600, 1200}, 1,
         {{0, 0, 600, 200}, {0, 0, 1600, 1200}}},
        // ident MAIN_PANEL wins even when another window opens first, and even closed.
        {"main ident", {window(400, 300), main_ident(window(800, 600, false))}, std::nullopt, {800, 600}, 1,
         {{0, 0, 400, 300}, {0, 0, 800, 600}}},
        // A main panel with window_size: without a screen, the screen that draws it at its pixels.
        {"main with window_size", {sized(window(1024, 256), 1.0, 0.25), positioned(window(100, 100), 8)}, std::nullopt,
         {1024, 1024}, 0, {{0, 0, 1024, 256}, {924, 924, 100, 100}}},
        // Nothing opens: the first window is the main panel.
        {"none open", {window(500, 400, false), window(200, 100, false)}, std::nullopt, {500, 400}, 0,
         {{0, 0, 500, 400}, {0, 0, 200, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const gh::ScreenLayout layout = gh::lay_out_screen(c.windows, c.screen);
        EXPECT_EQ(layout.screen, c.want_screen);
        EXPECT_EQ(layout.main, c.want_main);
        ASSERT_EQ(layout.boxes.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            const gh::ScreenBox& b = layout.boxes[i];
            EXPECT_EQ((Box{b.x, b.y, b.width, b.height}), c.want[i]) << "window " << i;
        }
    }
}

TEST(Screen, NoWindowIsLargerThanTheHostDraws) {
    // A tiny main panel on a wide screen scales the other windows past the limit: they are
    // held at it, keeping their proportions.
    const gh::ScreenLayout layout = gh::lay_out_screen({window(10, 10), window(2000, 1000)}, gh::ScreenSize{16384, 1024});
    const gh::ScreenBox& big = layout.boxes[1];
    EXPECT_TRUE(gh::drawable_size(big.width, big.height)) << big.width << "x" << big.height;
    EXPECT_NEAR(static_cast<double>(big.width) / big.height, 2.0, 0.01);
}

TEST(Screen, SizesAsOptionsWriteThem) {
    struct Case {
        const char* text;
        bool ok;
        gh::ScreenSize want;
    };
    const Case cases[] = {
        {"1920x1080", true, {1920, 1080}}, {"800X600", true, {800, 600}}, {"1x1", true, {1, 1}},
        {"1920", false, {}},               {"0x600", false, {}},          {"1920x", false, {}},
        {"-5x5", false, {}},               {"20000x10", false, {}},       {"8192x8192", false, {}},  // 64 Mpixels
        {"1920 x 1080", false, {}},
    };
    for (const Case& c : cases) {
        gh::ScreenSize got;
        EXPECT_EQ(gh::parse_screen_size(c.text, &got), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(got, c.want) << c.text;
            EXPECT_EQ(gh::screen_size_text(got), std::to_string(c.want.width) + "x" + std::to_string(c.want.height));
        }
    }
}

}  // namespace

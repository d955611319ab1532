/*
 * Lays out the 2D windows of a panel in pixels, and converts screen sizes to and from text. The
 * layout runs in a fixed order, since each step feeds the next: choose the main panel, settle the
 * screen, size the main panel, take the scale from its drawn width, then size and place the
 * windows in turn. Sizes pass through one rounding helper and one limiter, so a degenerate
 * fraction still ends as a box of at least one pixel.
 */
#include "panel/screen.h"

#include <algorithm>
#include <cmath>

#include "base/geometry.h"
#include "base/numbers.h"

namespace gh {
namespace {

// The upper cap keeps the conversion to int in range for huge or infinite values. It lies well
// above the drawing limit so that held() still sees an oversized box and can shrink both sides
// together.
int rounded(double v) {
    if (!(v > 1)) return 1;  // NaN too
    return v >= static_cast<double>(kMaxDrawSide) * 64 ? static_cast<int>(kMaxDrawSide * 64)
                                                        : static_cast<int>(std::lround(v));
}

// Held within the drawing limit, keeping the proportions.
ScreenBox held(ScreenBox b) {
    const double w = b.width, h = b.height;
    // Area shrinks with the square of the factor, hence the root: a box with four times the
    // permitted pixels gets 0.5. The 1.0 keeps small boxes from being enlarged.
    double f = std::min({1.0, static_cast<double>(kMaxDrawSide) / w, static_cast<double>(kMaxDrawSide) / h,
                         std::sqrt(static_cast<double>(kMaxDrawPixels) / (w * h))});
    if (f < 1) {
        // Rounding down keeps the result within the limits; a very thin box still keeps one pixel.
        b.width = std::max(1, static_cast<int>(std::floor(w * f)));
        b.height = std::max(1, static_cast<int>(std::floor(h * f)));
    }
    return b;
}

}  // namespace

bool parse_screen_size(const std::string& text, ScreenSize* out) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!parse_integer(text.substr(0, x), &w) || !parse_integer(text.substr(x + 1), &h)) return false;
    // Checked while still long long, before the narrowing to int; *out is untouched on failure.
    if (!drawable_size(w, h)) return false;
    *out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

std::string screen_size_text(const ScreenSize& size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

ScreenLayout lay_out_screen(const std::vector<ScreenWindow>& windows, const std::optional<ScreenSize>& screen) {
    ScreenLayout layout;
    layout.boxes.resize(windows.size());
    if (windows.empty()) {
        if (screen) layout.screen = *screen;
        return layout;
    }
    int main = -1;
    for (size_t i = 0; i < windows.size() && main < 0; ++i)
        if (windows[i].main_ident) main = static_cast<int>(i);
    for (size_t i = 0; i < windows.size() && main < 0; ++i)
        if (windows[i].opens) main = static_cast<int>(i);
    if (main < 0) main = 0;
    layout.main = main;
    const ScreenWindow& m = windows[static_cast<size_t>(main)];

    ScreenBox whole;
    if (screen) {
        whole = {0, 0, screen->width, screen->height};
    } else if (m.has_window_size) {
        // An own width of 800 at a fraction of 0.5 gives a screen 1600 wide.
        whole = {0, 0, rounded(m.own_width / m.window_size[0]),
                 m.window_size[1] > 0 ? rounded(m.own_height / m.window_size[1]) : m.own_height};
    } else {
        whole = {0, 0, m.own_width, m.own_height};
    }
    // Held before any fraction is applied, so positions and sizes refer to the reduced screen.
    whole = held(whole);
    layout.screen = {whole.width, whole.height};
    const double screen_w = whole.width, screen_h = whole.height;

    auto sized = [&](const ScreenWindow& w, double scale) {
        ScreenBox b;
        if (w.has_window_size) {
            b.width = rounded(w.window_size[0] * screen_w);
            b.height = w.window_size[1] > 0 ? rounded(w.window_size[1] * screen_h)
                                            : rounded(static_cast<double>(b.width) * w.own_height / w.own_width);
        } else {
            b.width = rounded(w.own_width * scale);
            b.height = rounded(w.own_height * scale);
        }
        return held(b);
    };
    // The main panel: the screen's width where its window_size= says nothing.
    ScreenBox main_box = m.has_window_size
                             ? sized(m, 1)
                             : held({0, 0, whole.width, rounded(screen_w * m.own_height / m.own_width)});
    // A main panel 1600 wide drawn at 1920 gives 1.2, so a window 300 wide without window_size=
    // becomes 360.
    const double scale = static_cast<double>(main_box.width) / m.own_width;
    for (size_t i = 0; i < windows.size(); ++i) {
        const ScreenWindow& w = windows[i];
        ScreenBox b = static_cast<int>(i) == main ? main_box : sized(w, scale);
        if (w.has_window_pos) {
            b.x = static_cast<int>(std::lround(w.window_pos[0] * screen_w));
            b.y = static_cast<int>(std::lround(w.window_pos[1] * screen_h));
        } else {
            // Position 5 gives column 2 and row 1: right edge, middle height.
            const int column = w.position % 3, row = w.position / 3;
            b.x = column == 0 ? 0 : column == 1 ? (whole.width - b.width) / 2 : whole.width - b.width;
            b.y = row == 0 ? 0 : row == 1 ? (whole.height - b.height) / 2 : whole.height - b.height;
        }
        layout.boxes[i] = b;
    }
    return layout;
}

}  // namespace gh

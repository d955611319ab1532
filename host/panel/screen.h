// The simulator's screen: where each 2D window of a panel stands on it and how
// large it is drawn.
//
//   - The main panel is the window whose ident is MAIN_PANEL (0; a [Window00]
//     without ident= has it), else the first window the file opens, else the
//     first window. It fills the screen's width, its height keeping its
//     proportions, unless its window_size= gives its size.
//   - Every other window opens at its window_size= (fractions of the screen;
//     one fraction: the width, the height keeping its proportions), else at its
//     own pixels scaled as much as the main panel is.
//   - A window stands at its window_pos= (fractions of the screen), else at its
//     position= (0 top left, 1 top centre, ... 8 bottom right); the main panel
//     lies at the bottom, the others over it in the order of the file.
//   - Without a screen given, the screen is the size at which the main panel is
//     drawn at its own pixels: its own size where it has no window_size=.
//
// No window is made larger than the host draws: one that would be is held at
// the drawing limit, keeping its proportions.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gh {

struct ScreenSize {
    int width = 0, height = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// "1920x1080" -> {1920, 1080}; false unless both lie within the drawing limit.
bool parse_screen_size(const std::string& text, ScreenSize* out);
std::string screen_size_text(const ScreenSize& size);  // "1920x1080"

// What the layout needs of one 2D window.
struct ScreenWindow {
    int own_width = 0, own_height = 0;  // its pixels: the background's, or its size_mm
    bool main_ident = false;            // its ident is MAIN_PANEL
    bool opens = false;                 // the file opens it (visible=1)
    int position = 0;
    bool has_window_pos = false, has_window_size = false;
    double window_pos[2] = {0, 0};
    double window_size[2] = {0, 0};  // a height of 0: keep the proportions
};

struct ScreenBox {
    int x = 0, y = 0, width = 0, height = 0;
};

struct ScreenLayout {
    ScreenSize screen;
    int main = -1;               // index of the main panel; -1: no window
    std::vector<ScreenBox> boxes;  // per window, where it stands on the screen
};

ScreenLayout lay_out_screen(const std::vector<ScreenWindow>& windows, const std::optional<ScreenSize>& screen);

}  // namespace gh

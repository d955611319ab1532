// Overlays for people who lay out panels, drawn over a finished picture:
// - mouse: every region of a gauge's mouse list outlined (yellow) with its
//   tooltip, every click box outlined and filled where it acts (cyan; a box
//   is cut to its region) with the event it performs or "function";
// - calibration: every needle's pivot (green cross), and a ray from the pivot
//   through each calibration point (orange) with the point's value;
// - boxes: every gauge's box (white) with its name, and every drawn element's
//   box at its place with its kind ("needle#1"): a needle's is its bitmap
//   turned to the needle's angle, a slider's moved by its offset.
// The overlay reads the panel as the last update left it, as drawing does.
// Labels are DejaVu Sans; without it, only the shapes are drawn.
#pragma once

#include <string>

#include "draw/raster.h"
#include "panel/panel.h"

namespace gh {

enum class OverlayKind { Mouse, Calibration, Boxes };

// "mouse", "calibration", "boxes".
bool parse_overlay_kind(const std::string& word, OverlayKind* kind);

struct OverlayStyle {
    // Labels of a gauge reference card: regions "R1", "R2", click boxes "1",
    // "2" in list order, calibration points by their index, instead of text.
    bool numbered = false;
    int label_height = 12;  // pixels
};

// Where a gauge stands in the picture: gauge pixel (x, y) is picture pixel
// (left + x * scale_x, top + y * scale_y).
struct GaugeFrame {
    double left = 0, top = 0, scale_x = 1, scale_y = 1;
};

void draw_gauge_overlay(Image& picture, const GaugeInstance& g, const GaugeFrame& frame, OverlayKind kind,
                        const OverlayStyle& style);

// Over a picture of one window drawn at `scale` (render_window).
void draw_window_overlay(Image& picture, const Panel& panel, int window, double scale, OverlayKind kind,
                         const OverlayStyle& style);
// Over a picture of the screen drawn at `scale` (render_screen): every open
// window, the main panel at the bottom.
void draw_screen_overlay(Image& picture, const Panel& panel, double scale, OverlayKind kind,
                         const OverlayStyle& style);

}  // namespace gh

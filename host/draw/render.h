// Drawing placed gauges and panel windows.
//
// A gauge is drawn at its own size (its root bitmap's), element by element in
// tree order so that children lie over their parents, then scaled to the box
// its panel line gives. Pure black is left undrawn where the element sets
// IMAGE_USE_TRANSPARENCY; needles turn about `ofs` with bilinear sampling;
// strings are drawn with the font they name, or DSEG7 when the system lacks it.
//
// At night the panel is dark: elements drawn luminous glow in the warm light of
// the panel lights while they are on, and are as dark as the rest while they
// are off; every other element and the background are darkened; bright
// strings keep their colours.
//
// Drawing reads the panel's windows and gauges as the last update left them,
// never the sim state: what it needs of the aircraft comes in the options.
// The result depends on nothing else. A panel keeps the layers of its last
// frame (draw/layers.h), so that drawing it again redraws only what changed;
// the pixels are the same as those of a drawing from nothing.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "panel/panel.h"
#include "draw/raster.h"

namespace gh {

struct RenderOptions {
    bool night = false;
    bool panel_lights_on = false;  // the luminous elements' light at night
};

// One gauge at its own size, drawn from nothing.
Image render_gauge(const GaugeInstance& g, const RenderOptions& options);
Image render_window(const Panel& panel, int window, const RenderOptions& options);
// What the pilot sees: the screen (panel/screen.h) with every open window on
// it, the main panel at the bottom; black where no window stands.
Image render_screen(const Panel& panel, const RenderOptions& options);

// The same pictures without a copy: the panel's own, valid until it is drawn
// again or goes. For a frame per update.
const Image& window_frame(const Panel& panel, int window, const RenderOptions& options);
const Image& screen_frame(const Panel& panel, const RenderOptions& options);

// For the one reader of each picture (the live preview's stream): the rectangles of the
// screen, or of one window's picture, whose pixels may have changed since the reader's last
// call, however often and by whom the picture was drawn meanwhile; the whole picture at the
// first call. Calls after the picture is drawn.
std::vector<Rect> take_screen_changes(const Panel& panel);
std::vector<Rect> take_window_changes(const Panel& panel, int window);

// Drops every layer the panel keeps: its next drawing starts from nothing.
void forget_layers(const Panel& panel);
// Drops the layers of one window (by index) that the screen does not show
// (a page showed it alone): drawn from nothing when next asked for.
void forget_window_layers(const Panel& panel, int window);
// The gauges whose layers the panel keeps (what a window's picture holds).
size_t kept_gauge_layers(const Panel& panel);

}  // namespace gh

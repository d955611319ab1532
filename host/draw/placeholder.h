// The placeholder of a gauge the load skipped: a box where the gauge would
// stand, with its name and "missing" (an HTML gauge: "HTML gauge"), so that a
// panel designer sees the hole.
#pragma once

#include "draw/raster.h"
#include "panel/panel.h"

namespace gh {

// Draws the placeholders of the window's skipped gauges over its picture.
void draw_skipped_gauges(Image& window_image, const Panel& panel, int window);

}  // namespace gh

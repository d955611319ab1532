// Hit-testing of a gauge's mouse rectangle list.
//
// Edge rules of this host:
// - a box covers [x, x + size_x) across and [y, y + size_y) down, so its right
//   and bottom edges belong to the next pixel, and boxes that touch share no pixel;
// - the outermost region (box 0, 0, 0, 0) is the whole gauge, its root bitmap's size;
// - a child acts only where it lies inside its region: a child that reaches past
//   its region (the clock's seconds zone, five columns past the time region) is
//   cut to the region, and the pointer there belongs to the enclosing region;
// - the tooltip is that of the innermost region under the pointer; a region
//   without one shows its enclosing region's.
#pragma once

#include <string>
#include <vector>

#include "gauges.h"

namespace gh {

struct MouseRegion {
    PIXBOX box{};          // gauge pixels
    ID help_id = 0;
    int parent = -1;       // index into regions; -1 for the outermost
    std::vector<int> regions;   // nested regions, list order
    std::vector<int> children;  // index into MouseMap::children, list order
};

struct MouseChild {
    PIXBOX box{};          // gauge pixels (relative box moved by its region's origin)
    const MOUSERECT* rect = nullptr;
    int region = -1;
};

struct MouseMap {
    std::vector<MouseRegion> regions;  // regions[0] is the outermost
    std::vector<MouseChild> children;
};

// Reads a list; false with *error when its brackets do not pair up or it has
// no end.
bool build_mouse_map(const MOUSERECT* list, int gauge_w, int gauge_h, MouseMap* map, std::string* error);

struct MouseHit {
    bool inside = false;   // the point lies on the gauge
    int region = -1;       // innermost region under the point
    ID tooltip = 0;        // 0: none
    const MouseChild* child = nullptr;  // the child box under the point, if any
    PIXPOINT relative{};   // the point relative to the child's box
    ENUM cursor = CURSOR_NONE;
};

MouseHit hit_test(const MouseMap& map, int x, int y);

// The cursors a mouse box may ask for: the name scenarios and descriptions
// use, and the CSS cursor the preview's page shows for it.
struct CursorRow {
    ENUM cursor;
    const char* name;
    const char* css;
    const char* css_pressed;  // while the box is pressed
};
const std::vector<CursorRow>& cursor_rows();
const char* cursor_name(ENUM cursor);  // "other" for a cursor without a row
bool cursor_from_name(const std::string& name, ENUM* cursor);

bool box_contains(const PIXBOX& box, int x, int y);

}  // namespace gh

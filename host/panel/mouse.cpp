/*
 * Turns a gauge's flat mouse list into a tree of regions and boxes in gauge pixels, and finds what
 * lies under a point. build_mouse_map must succeed before hit_test is used; the map keeps pointers
 * into the MOUSERECT list and a MouseHit points into the map, so list and map have to outlive what
 * refers to them. The cursor functions share one table between the cursor values, their names and
 * their CSS forms.
 */
#include "panel/mouse.h"

#include <climits>
#include <cstdint>

namespace gh {
namespace {

constexpr int kMaxMouseRecords = 512;  // the lists of these gauges hold a dozen records

// A relative box moved by its region's origin; false when it leaves the range of int.
bool moved_box(const PIXBOX& outer, const PIXBOX& relative, PIXBOX* out) {
    // Adding in 64 bits lets the sum be compared with the int range before it is narrowed. The
    // size is taken over unchanged.
    const int64_t x = int64_t(outer.x) + relative.x, y = int64_t(outer.y) + relative.y;
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX) return false;
    *out = {static_cast<int>(x), static_cast<int>(y), relative.size_x, relative.size_y};
    return true;
}

}  // namespace

bool box_contains(const PIXBOX& box, int x, int y) {
    // A size of zero or less contains no point. The subtraction is done in 64 bits because a far
    // negative box.x would overflow int.
    return x >= box.x && y >= box.y && int64_t(x) - box.x < box.size_x && int64_t(y) - box.y < box.size_y;
}

bool build_mouse_map(const MOUSERECT* list, int gauge_w, int gauge_h, MouseMap* map, std::string* error) {
    *map = MouseMap{};
    if (!list) {
        *error = "no mouse list";
        return false;
    }
    // Holds indices, not pointers, because map->regions may move its storage as it grows. The last
    // one is the region that new records belong to.
    std::vector<int> open;  // stack of open regions
    bool ended = false;
    for (int i = 0; i < kMaxMouseRecords; ++i) {
        const MOUSERECT& r = list[i];
        if (r.rect_type == MOUSE_RECT_EOL) {
            ended = true;
            break;
        }
        if (r.rect_type == MOUSE_RECT_PARENT) {
            MouseRegion region;
            region.help_id = r.help_id;
            if (open.empty()) {
                // No region is open although one exists, so the first was already closed. Refusing
                // a second keeps regions[0] the one root that hit_test starts from.
                if (!map->regions.empty()) {
                    *error = "record " + std::to_string(i) + ": a second outermost region";
                    return false;
                }
                // The outermost record's own box is not read; the gauge's size takes its place.
                region.box = {0, 0, gauge_w, gauge_h};
            } else {
                // The parent's box is already in gauge pixels, so one addition is enough at any
                // depth: an origin of 30 inside one at 100 gives 130.
                if (!moved_box(map->regions[open.back()].box, r.relative_box, &region.box)) {
                    *error = "record " + std::to_string(i) + ": the region lies beyond the range of pixels";
                    return false;
                }
                region.parent = open.back();
            }
            int index = static_cast<int>(map->regions.size());
            if (region.parent >= 0) map->regions[region.parent].regions.push_back(index);
            map->regions.push_back(region);
            open.push_back(index);
        } else if (r.rect_type == MOUSE_RECT_END_PARENT) {
            if (open.empty()) {
                *error = "record " + std::to_string(i) + ": END_PARENT without a PARENT";
                return false;
            }
            open.pop_back();
        } else if (r.rect_type == MOUSE_RECT_CHILD) {
            if (open.empty()) {
                *error = "record " + std::to_string(i) + ": a CHILD outside every region";
                return false;
            }
            MouseChild child;
            if (!moved_box(map->regions[open.back()].box, r.relative_box, &child.box)) {
                *error = "record " + std::to_string(i) + ": the box lies beyond the range of pixels";
                return false;
            }
            child.rect = &r;
            child.region = open.back();
            map->regions[open.back()].children.push_back(static_cast<int>(map->children.size()));
            map->children.push_back(child);
        } else {
            *error = "record " + std::to_string(i) + ": unknown rect_type " + std::to_string(r.rect_type);
            return false;
        }
    }
    if (!ended) {
        *error = "no MOUSE_RECT_EOL within " + std::to_string(kMaxMouseRecords) + " records";
        return false;
    }
    // A list with nothing but its end mark passes and leaves the map empty; hit_test then reports
    // every point as outside.
    if (!open.empty()) {
        *error = "a region is not closed by END_PARENT";
        return false;
    }
    return true;
}

MouseHit hit_test(const MouseMap& map, int x, int y) {
    MouseHit hit;
    if (map.regions.empty() || !box_contains(map.regions[0].box, x, y)) return hit;
    hit.inside = true;
    int region = 0;
    for (bool deeper = true; deeper;) {
        deeper = false;
        // The first nested region in list order that holds the point is entered, without trying
        // its siblings if nothing is found deeper.
        for (int sub : map.regions[region].regions)
            if (box_contains(map.regions[sub].box, x, y)) {
                region = sub;
                deeper = true;
                break;
            }
    }
    hit.region = region;
    for (int r = region; r >= 0; r = map.regions[r].parent)
        if (map.regions[r].help_id != 0) {
            hit.tooltip = map.regions[r].help_id;
            break;
        }
    // Only the innermost region's own boxes are tried, so a box of the outer region is out of
    // reach where a nested region covers it. The first match in list order wins.
    for (int c : map.regions[region].children) {
        const MouseChild& child = map.children[c];
        if (box_contains(child.box, x, y)) {
            hit.child = &child;
            hit.relative = {static_cast<int>(int64_t(x) - child.box.x), static_cast<int>(int64_t(y) - child.box.y)};
            hit.cursor = child.rect->cursor;
            break;
        }
    }
    return hit;
}

const std::vector<CursorRow>& cursor_rows() {
    static const std::vector<CursorRow> rows = {
        // cursor            name          CSS cursor    CSS while pressed
        {CURSOR_NONE,        "none",       "default",    "default"},
        {CURSOR_NORMAL,      "normal",     "default",    "default"},
        {CURSOR_UPARROW,     "uparrow",    "n-resize",   "n-resize"},
        {CURSOR_DOWNARROW,   "downarrow",  "s-resize",   "s-resize"},
        {CURSOR_LEFTARROW,   "leftarrow",  "w-resize",   "w-resize"},
        {CURSOR_RIGHTARROW,  "rightarrow", "e-resize",   "e-resize"},
        {CURSOR_HAND,        "hand",       "pointer",    "pointer"},
        {CURSOR_CROSSHAIR,   "crosshair",  "crosshair",  "crosshair"},
        {CURSOR_GRAB,        "grab",       "grab",       "grabbing"},
    };
    return rows;
}

const char* cursor_name(ENUM cursor) {
    for (const CursorRow& c : cursor_rows())
        if (c.cursor == cursor) return c.name;
    return "other";
}

// Names match exactly, letter case included. "other" from cursor_name has no row and does not
// convert back; *cursor is then left as it was.
bool cursor_from_name(const std::string& name, ENUM* cursor) {
    for (const CursorRow& c : cursor_rows())
        if (name == c.name) {
            *cursor = c.cursor;
            return true;
        }
    return false;
}

}  // namespace gh

/*
 * Draws diagnostic marks over a finished picture of gauges: mouse areas, needle calibration
 * points, or the outlines of drawn elements. The window and screen entry points both go through
 * gauge_overlays_of_window, which works out each gauge's place and scale and hands them to
 * draw_gauge_overlay; that wraps them in a Mapper and picks the drawing by kind. Positions stay in
 * the gauge's own coordinates until the Mapper turns them into picture pixels, while label sizes,
 * point squares and pivot crosses are in picture pixels whatever the scale. The drawing helpers
 * clip to the picture, so marks may run past its edges.
 */
#include "draw/overlay.h"

#include <algorithm>
#include <cmath>

#include "base/detmath.h"
#include "base/json.h"
#include "base/numbers.h"
#include "draw/text.h"
#include "module/module_loader.h"
#include "sim/sim_state.h"

namespace gh {
namespace {

constexpr Rgba kRegionColour{255, 220, 0, 255};
constexpr Rgba kChildColour{0, 220, 255, 255};
// Alpha 56 of 255 is about 22 percent, so the gauge stays visible under the tint.
constexpr Rgba kChildFill{0, 220, 255, 56};
constexpr Rgba kRayColour{255, 110, 30, 255};
constexpr Rgba kPointColour{255, 40, 200, 255};
constexpr Rgba kPivotColour{40, 255, 80, 255};
constexpr Rgba kGaugeColour{255, 255, 255, 255};
constexpr Rgba kLabelBack{0, 0, 0, 170};
constexpr Rgba kLabelText{255, 255, 255, 255};

Rgba kind_colour(ENUM element_type) {
    switch (element_type) {
        case ELEMENT_TYPE_STATIC_IMAGE: return {80, 255, 80, 255};
        case ELEMENT_TYPE_NEEDLE: return {255, 60, 60, 255};
        case ELEMENT_TYPE_SLIDER: return {90, 150, 255, 255};
        case ELEMENT_TYPE_ICON: return {255, 80, 255, 255};
        case ELEMENT_TYPE_STRING: return {255, 170, 40, 255};
        default: return {200, 200, 200, 255};
    }
}

// Picture pixels are whole numbers; halves round away from zero.
int whole(double v) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0; converting NaN or a value too large for int would be undefined.
    if (!(std::fabs(v) < 1e9)) return 0;
    return static_cast<int>(std::round(v));
}

// The bounds test is made per pixel, so a line may start, end or pass outside the picture.
void plot(Image& img, int x, int y, const Rgba& c) {
    if (img.in_bounds(x, y)) blend_over(img.at(x, y), c);
}

// Bresenham between two pixels, both ends drawn.
void line(Image& img, int x0, int y0, int x1, int y1, const Rgba& c) {
    // dy is kept negative, so err balances the two axes in one number. From (0,0) to (3,1): dx =
    // 3, dy = -1, err = 2, and the pixels are (0,0), (1,0), (2,1), (3,1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // Bounded: a line longer than any picture stops.
    for (int steps = 0; steps < 100000; ++steps) {
        plot(img, x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Taken once before both tests, because the first branch changes err; when both pass, the
        // step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The pixels [x0, x1) x [y0, y1): outline and fill.
void outline(Image& img, int x0, int y0, int x1, int y1, const Rgba& c) {
    // The far edges are exclusive: 0, 0, 4, 3 outlines columns 0 to 3 and rows 0 to 2. An empty or
    // inverted box must stop here, or the -1 below would draw lines outside it.
    if (x1 <= x0 || y1 <= y0) return;
    line(img, x0, y0, x1 - 1, y0, c);
    line(img, x0, y1 - 1, x1 - 1, y1 - 1, c);
    line(img, x0, y0, x0, y1 - 1, c);
    line(img, x1 - 1, y0, x1 - 1, y1 - 1, c);
}

void fill(Image& img, int x0, int y0, int x1, int y1, const Rgba& c) {
    // Clamping first limits the work to visible pixels and lets the loop use at() without a bounds
    // test. A box wholly outside ends up with its start at or past its end and paints nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, img.width());
    y1 = std::min(y1, img.height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) blend_over(img.at(x, y), c);
}

// Overwrites instead of blending, so marks already there are removed; blending can only add to
// them.
void clear(Image& img, int x0, int y0, int x1, int y1) {
    for (int y = std::max(y0, 0); y < std::min(y1, img.height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, img.width()); ++x) img.at(x, y) = Rgba{};
}

// Text in a dark box whose top left is at (x, y), or at (x, bottom - height)
// with `above`; moved to stay inside the picture.
void label(Image& img, int x, int y, const std::string& text, int height, bool above = false) {
    if (text.empty() || img.width() == 0) return;
    TextStyle style;
    style.font_name = kLabelFace;
    style.char_height = height;
    style.fore = kLabelText;
    // Drawn on a scratch image first: its ink gives the box's width.
    const int scratch_w = static_cast<int>(text.size()) * height + 8;
    // The width allows one text height per byte of text, plus 8: "R12" at height 10 gets 38 by 12
    // pixels.
    Image scratch(scratch_w, height + 2);
    // Without a matching font file the whole label is left out, its dark box included.
    if (find_font_file(kLabelFace).find("DejaVu") == std::string::npos) return;
    if (!draw_text(scratch, 0, 1, scratch_w, height, text, -1, -1, style)) return;
    int ink_w = 0;
    // Finds one past the rightmost column with any ink, so the box fits the glyphs drawn and not
    // the generous scratch width.
    for (int sy = 0; sy < scratch.height(); ++sy)
        for (int sx = 0; sx < scratch.width(); ++sx)
            if (scratch.at(sx, sy).a) ink_w = std::max(ink_w, sx + 1);
    const int box_w = ink_w + 4, box_h = height + 2;
    // Must come before the clamping below, so that a label raised past the top edge is pushed back
    // in.
    if (above) y -= box_h;
    // The outer max wins when the box is wider than the picture: it then starts at 0 and loses its
    // right end. In a picture 100 wide, a box of 30 asked for at 90 moves to 70.
    x = std::max(0, std::min(x, img.width() - box_w));
    y = std::max(0, std::min(y, img.height() - box_h));
    fill(img, x, y, x + box_w, y + box_h, kLabelBack);
    blit(img, scratch, x + 2, y);
}

// Maps gauge coordinates to picture pixels. Callers map both edges of a box instead of scaling its
// size, so neighbours meet without gaps: with left 10 and scale 1.5, a box from 3 to 8 covers 15
// to 22, and one starting at 8 begins at 22.
struct Mapper {
    GaugeFrame f;
    int x(double gx) const { return whole(f.left + gx * f.scale_x); }
    int y(double gy) const { return whole(f.top + gy * f.scale_y); }
};

// Boxes that do not meet give size 0, never a negative one, and fill then paints nothing.
PIXBOX intersect(const PIXBOX& a, const PIXBOX& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.size_x, b.x + b.size_x), y1 = std::min(a.y + a.size_y, b.y + b.size_y);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void mouse_overlay(Image& img, const GaugeInstance& g, const Mapper& m, const OverlayStyle& style) {
    const MouseMap& map = g.mouse;
    for (size_t i = 0; i < map.children.size(); ++i) {
        const MouseChild& child = map.children[i];
        // Only the part of the child inside its region is tinted, while the outline shows its
        // whole box, so an overhang appears as an outlined but untinted strip.
        const PIXBOX active = intersect(child.box, map.regions[static_cast<size_t>(child.region)].box);
        fill(img, m.x(active.x), m.y(active.y), m.x(active.x + active.size_x), m.y(active.y + active.size_y), kChildFill);
        outline(img, m.x(child.box.x), m.y(child.box.y), m.x(child.box.x + child.box.size_x),
                m.y(child.box.y + child.box.size_y), kChildColour);
    }
    // Drawn after the children, so a region's edge stays visible where a child shares it.
    for (size_t i = 0; i < map.regions.size(); ++i) {
        const PIXBOX& b = map.regions[i].box;
        outline(img, m.x(b.x), m.y(b.y), m.x(b.x + b.size_x), m.y(b.y + b.size_y), kRegionColour);
    }
    // Labels last, over every outline.
    for (size_t i = 0; i < map.regions.size(); ++i) {
        const MouseRegion& r = map.regions[i];
        std::string text;
        // Numbered labels are R1, R2 for regions and plain 1, 2 for children, counted from one in
        // map order. Otherwise a region shows its help id, with the help text where there is one;
        // a region with no help id leaves the text empty and gets no label.
        if (style.numbered) {
            // Appended, not "R" + std::to_string(...): GCC 12 warns of a false overlap there.
            text = 'R';
            text += std::to_string(i + 1);
        } else if (r.help_id != 0) {
            const char* help = help_text(r.help_id);
            text = std::to_string(r.help_id);
            if (help) {
                text += ' ';
                text += help;
            }
        }
        label(img, m.x(r.box.x) + 1, m.y(r.box.y) + 1, text, style.label_height);
    }
    for (size_t i = 0; i < map.children.size(); ++i) {
        const MouseChild& child = map.children[i];
        std::string text;
        if (style.numbered) {
            text = std::to_string(i + 1);
        } else if (child.rect->event_id != 0) {
            // An event id missing from the table is shown as its number. The event takes
            // precedence over a mouse function where a child has both.
            const EventRow* row = find_event(static_cast<uint32_t>(child.rect->event_id));
            text = row ? event_keyword(*row) : std::to_string(child.rect->event_id);
        } else if (child.rect->mouse_function) {
            text = "function";
        }
        // Stands on the child's bottom edge, while region labels hang from the top, which keeps
        // the two apart when the boxes coincide.
        label(img, m.x(child.box.x) + 1, m.y(child.box.y + child.box.size_y) - 1, text, style.label_height, true);
    }
}

void calibration_overlay(Image& img, const GaugeInstance& g, const Mapper& m, const OverlayStyle& style) {
    for (const ElementState& s : g.elements) {
        if (s.element->element_type != ELEMENT_TYPE_NEEDLE) continue;
        // The cast relies on the element type tested just above.
        const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(s.element);
        const PIXPOINT pivot = needle->header.position;
        const NONLINEARITY* table = needle->nonlinearity_table;
        // A null table draws no points, and at most 256 entries are read whatever size the record
        // gives. The pivot cross below is drawn in either case.
        for (UINT32 i = 0; table && i < needle->nonlinearity_table_size && i < 256; ++i) {
            // Worked out in gauge coordinates, so unequal x and y scales bend the ray just as they
            // bend the gauge. With the pivot at (100,100) and a point at (100,40), dy is -60 and
            // the ray ends at y = 31.
            const double dx = table[i].pt.x - pivot.x, dy = table[i].pt.y - pivot.y;
            // The ray runs a little past its point, so the point stands on it.
            line(img, m.x(pivot.x), m.y(pivot.y), m.x(pivot.x + dx * 1.15), m.y(pivot.y + dy * 1.15), kRayColour);
            const int px = m.x(table[i].pt.x), py = m.y(table[i].pt.y);
            // A square of 5 by 5 pixels centred on the point, as the far edges are exclusive.
            fill(img, px - 2, py - 2, px + 3, py + 3, kPointColour);
        }
        // A second pass, so that no ray or point of this needle covers its values.
        for (UINT32 i = 0; table && i < needle->nonlinearity_table_size && i < 256; ++i) {
            const double dx = table[i].pt.x - pivot.x, dy = table[i].pt.y - pivot.y;
            label(img, m.x(pivot.x + dx * 1.15) + 2, m.y(pivot.y + dy * 1.15) + 2, format_double(table[i].value),
                  style.label_height);
        }
        const int cx = m.x(pivot.x), cy = m.y(pivot.y);
        line(img, cx - 5, cy, cx + 5, cy, kPivotColour);
        line(img, cx, cy - 5, cx, cy + 5, kPivotColour);
    }
}

void boxes_overlay(Image& img, const GaugeInstance& g, const Mapper& m, const OverlayStyle& style) {
    outline(img, m.x(0), m.y(0), m.x(g.native_w), m.y(g.native_h), kGaugeColour);
    // Positions here are already picture pixels. Labels are held back until every outline is
    // drawn, so that none is crossed by a later element's box.
    struct Label {
        int x, y;
        std::string text;
    };
    std::vector<Label> labels;
    for (const ElementState& s : g.elements) {
        if (!s.drawn) continue;
        const ELEMENT_HEADER* e = s.element;
        const Rgba colour = kind_colour(e->element_type);
        const std::string ref = element_ref(s);
        ID id = e->resource_id;
        // An icon's states are consecutive bitmap ids, so the outline takes the size of the state
        // now showing.
        if (e->element_type == ELEMENT_TYPE_ICON && s.icon_has_bitmap) id += s.icon_state;
        // An element without a bitmap keeps size 0 and is skipped below, except a string, which
        // brings its own box size.
        const ModuleBitmap* bitmap = id >= 0 ? g.module->bitmap(static_cast<uint32_t>(id)) : nullptr;
        int w = bitmap ? bitmap->width : 0, h = bitmap ? bitmap->height : 0;
        int x = e->position.x, y = e->position.y;
        if (e->element_type == ELEMENT_TYPE_STRING) {
            const auto* str = reinterpret_cast<const ELEMENT_STRING*>(e);
            w = str->box_size.x;
            h = str->box_size.y;
        } else if (e->element_type == ELEMENT_TYPE_SLIDER) {
            x += s.offset_x;
            y += s.offset_y;
        } else if (e->element_type == ELEMENT_TYPE_NEEDLE) {
            // The bitmap's corners turned about ofs: its +x axis points at
            // the needle's angle from straight up.
            double sin_a = 0, cos_a = 0;
            // At 0 degrees sin is 0 and cos is 1, so a corner 45 along the bitmap and 3 above ofs
            // lands at (x - 3, y - 45), pointing up. At 90 degrees it lands at (x + 45, y - 3),
            // the bitmap unturned.
            det_sincos_deg(s.angle_deg, &sin_a, &cos_a);
            const double corners[4][2] = {{0, 0}, {static_cast<double>(w), 0}, {static_cast<double>(w), static_cast<double>(h)}, {0, static_cast<double>(h)}};
            int px[4], py[4];
            // Listed in order round the rectangle, so that joining each corner to the next, and
            // the last to the first, gives the four sides.
            for (int k = 0; k < 4; ++k) {
                const double bx = corners[k][0] - e->ofs.x, by = corners[k][1] - e->ofs.y;
                px[k] = m.x(e->position.x + bx * sin_a + by * cos_a);
                py[k] = m.y(e->position.y - bx * cos_a + by * sin_a);
            }
            if (w > 0 && h > 0)
                for (int k = 0; k < 4; ++k) line(img, px[k], py[k], px[(k + 1) % 4], py[(k + 1) % 4], colour);
            // The label follows the bitmap's own top left corner as it turns, and is added even
            // where there is no bitmap to outline.
            labels.push_back({px[0], py[0], ref});
            continue;
        }
        if (w <= 0 || h <= 0) continue;
        outline(img, m.x(x), m.y(y), m.x(x + w), m.y(y + h), colour);
        labels.push_back({m.x(x), m.y(y), ref});
    }
    for (const Label& l : labels) label(img, l.x + 1, l.y + 1, l.text, style.label_height);
    // The gauge's name at its bottom left, clear of the elements' labels.
    if (!style.numbered) label(img, m.x(0) + 1, m.y(g.native_h) - 1, g.name, style.label_height, true);
}

void gauge_overlays_of_window(Image& picture, const Panel& panel, int window, double origin_x, double origin_y,
                              double scale, OverlayKind kind, const OverlayStyle& style) {
    for (const auto& g : panel.instances()) {
        // A gauge with no native size has nothing to map and would make the divisions below divide
        // by zero.
        if (g->window != window || g->native_w <= 0 || g->native_h <= 0) continue;
        GaugeFrame frame;
        frame.left = (origin_x + g->px) * scale;
        frame.top = (origin_y + g->py) * scale;
        // Combines the picture's scale with the gauge's stretch into its box: scale 2 with a 100
        // wide gauge in a box of 150 gives 3. Multiplying by scale first keeps the division in
        // floating point.
        frame.scale_x = scale * g->pw / g->native_w;
        frame.scale_y = scale * g->ph / g->native_h;
        draw_gauge_overlay(picture, *g, frame, kind, style);
    }
}

}  // namespace

// Accepts the exact lower-case words only; on false, *kind is left as it was.
bool parse_overlay_kind(const std::string& word, OverlayKind* kind) {
    if (word == "mouse") *kind = OverlayKind::Mouse;
    else if (word == "calibration") *kind = OverlayKind::Calibration;
    else if (word == "boxes") *kind = OverlayKind::Boxes;
    else return false;
    return true;
}

void draw_gauge_overlay(Image& picture, const GaugeInstance& g, const GaugeFrame& frame, OverlayKind kind,
                        const OverlayStyle& style) {
    const Mapper m{frame};
    switch (kind) {
        case OverlayKind::Mouse: mouse_overlay(picture, g, m, style); break;
        case OverlayKind::Calibration: calibration_overlay(picture, g, m, style); break;
        case OverlayKind::Boxes: boxes_overlay(picture, g, m, style); break;
    }
}

void draw_window_overlay(Image& picture, const Panel& panel, int window, double scale, OverlayKind kind,
                         const OverlayStyle& style) {
    // The origin is 0, 0 because the picture's top left corner is the window's own.
    gauge_overlays_of_window(picture, panel, window, 0, 0, scale, kind, style);
}

void draw_screen_overlay(Image& picture, const Panel& panel, double scale, OverlayKind kind,
                         const OverlayStyle& style) {
    // Ordered from the bottom window up; the cutting below depends on this, since each window is
    // cut only by those after it.
    const std::vector<int> shown = panel.screen_windows();
    for (size_t k = 0; k < shown.size(); ++k) {
        const int w = shown[k];
        // Drawn on a layer of its own, with what later open windows cover cut
        // away: those pixels show (and take clicks for) the window above.
        Image layer(picture.width(), picture.height());
        const PIXPOINT origin = panel.screen_origin(w);
        gauge_overlays_of_window(layer, panel, w, origin.x, origin.y, scale, kind, style);
        for (size_t j = k + 1; j < shown.size(); ++j) {
            const int above = shown[j];
            const PIXPOINT o = panel.screen_origin(above);
            const PanelWindow& cover = panel.windows()[static_cast<size_t>(above)];
            // Cutting on the picture itself would erase the panel drawn there, not just the marks.
            // Both edges are scaled and then rounded, as the Mapper does for gauges.
            clear(layer, whole(o.x * scale), whole(o.y * scale), whole((o.x + cover.width) * scale),
                  whole((o.y + cover.height) * scale));
        }
        blit(picture, layer, 0, 0);
    }
}

}  // namespace gh

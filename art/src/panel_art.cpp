// Panel backgrounds: the main instrument panel and the smaller sub-panel.
#include "art.h"
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {
namespace {

constexpr double kPi = std::numbers::pi;

// Light falling from above: a little brighter under the glare shield, darker
// toward the floor and the side edges.
void panel_light(cairo_t* cr, double w, double h, double top) {
    cairo_pattern_t* v = cairo_pattern_create_linear(0, top, 0, h);
    add_stop(v, 0.0, 255, 255, 255, 0.05);
    add_stop(v, 0.5, 0, 0, 0, 0.0);
    add_stop(v, 1.0, 0, 0, 0, 0.28);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, v);
    cairo_fill(cr);
    cairo_pattern_destroy(v);
    cairo_pattern_t* s = cairo_pattern_create_linear(0, 0, w, 0);
    add_stop(s, 0.0, 0, 0, 0, 0.25);
    add_stop(s, 0.12, 0, 0, 0, 0.0);
    add_stop(s, 0.88, 0, 0, 0, 0.0);
    add_stop(s, 1.0, 0, 0, 0, 0.25);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, s);
    cairo_fill(cr);
    cairo_pattern_destroy(s);
}

void bevel_border(cairo_t* cr, double x, double y, double w, double h, double width) {
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x + width / 2, y + h - width / 2);
    cairo_line_to(cr, x + width / 2, y + width / 2);
    cairo_line_to(cr, x + w - width / 2, y + width / 2);
    set_rgb(cr, 150, 150, 156, 0.45);
    cairo_stroke(cr);
    cairo_move_to(cr, x + w - width / 2, y + width / 2);
    cairo_line_to(cr, x + w - width / 2, y + h - width / 2);
    cairo_line_to(cr, x + width / 2, y + h - width / 2);
    set_rgb(cr, 8, 8, 8, 0.55);
    cairo_stroke(cr);
}

// Where the gauges sit on the main window, in background pixels, as placed by
// panels/tarvo/panel.cfg ([Window00]). The placards below are laid out around
// these boxes; keep the two in step when a gauge moves.
struct Placed {
    const char* label;
    int x, y, w, h;
    double cx() const { return x + w / 2.0; }
};
constexpr Placed kSwitches[] = {
    {"MASTER A", 50, 800, 90, 88},     // gauge12 SWmasterA
    {"MASTER B", 150, 800, 90, 88},    // gauge13 SWmasterB
    {"FUEL PUMP", 260, 788, 68, 113},  // gauge14 SWfuelp
    {"AVIONICS", 360, 800, 90, 88},    // gauge15 SWavionics
    {"GPS", 460, 800, 90, 88},         // gauge16 SWgps
    {"LAND", 600, 800, 90, 88},        // gauge17 SWland
    {"TAXI", 700, 800, 90, 88},        // gauge18 SWtaxi
    {"NAV", 800, 800, 90, 88},         // gauge19 SWnav
    {"BEACON", 900, 800, 90, 88},      // gauge20 SWbeacon
    {"STROBE", 1000, 800, 90, 88},     // gauge21 SWstrobe
    {"PITOT HEAT", 1120, 800, 90, 88}, // gauge22 SWpitotheat
    {"PANEL LT", 1240, 800, 90, 88},   // gauge23 SWpanellight
};
constexpr Placed kLevers[] = {
    {"THROTTLE", 960, 460, 96, 158},  // gauge08 Acelerador
    {"PROP", 1080, 460, 96, 158},     // gauge09 Prop
    {"MIXTURE", 1200, 460, 96, 158},  // gauge10 Mescla
};
constexpr Placed kFuelLeft = {"L", 50, 420, 250, 250};    // gauge05 fuelL
constexpr Placed kFuelRight = {"R", 320, 420, 250, 250};  // gauge06 fuelR
constexpr Placed kFlap = {"FLAPS", 1420, 120, 135, 220};  // gauge11 Flap
constexpr Placed kSubPanelButton = {"FUEL SUB PANEL", 1440, 800, 60, 60};  // gauge24 SWToggle
constexpr int kTopRowBottom = 110 + 261;  // lowest edge of the top row of instruments

// The flap handle's paddle is centred this far below the gauge's top edge
// when the handle is up and when it is down (the module's pictures 290, 292).
constexpr double kFlapUpRow = 21, kFlapDownRow = 156;
// Right edge of the handle's pictures, from the gauge's left edge.
constexpr double kFlapRight = 119;

constexpr int kInkR = 224, kInkG = 224, kInkB = 218;  // placard lettering: white paint, a little worn

// Lettering cut into the panel and filled with white paint: a dark lower-right
// edge of the cut under the paint. Offsets are whole pixels so that the hinted
// glyphs stay crisp.
void engraved(cairo_t* cr, double size, double cx, double cy, const char* text) {
    set_rgb(cr, 0, 0, 0, 0.6);
    text_centred(cr, Font::CondensedBold, size, cx + 1, cy + 1, text);
    set_rgb(cr, kInkR, kInkG, kInkB);
    text_centred(cr, Font::CondensedBold, size, cx, cy, text);
}

// A thin dark placard strip fixed flush to the panel, with the lettering
// engraved through its black finish. Returns the strip's width.
double placard(cairo_t* cr, double size, double cx, double cy, const char* text) {
    const double tw = std::ceil(text_width(cr, Font::CondensedBold, size, text));
    const double w = std::max(tw + 2 * std::round(size * 0.6), std::round(size * 3.0));
    const double h = std::round(size * 1.55);
    const double x = std::round(cx - w / 2), y = std::round(cy - h / 2);
    const double r = 2.0;
    auto rounded = [&](double inset) {
        const double x0 = x + inset, y0 = y + inset, x1 = x + w - inset, y1 = y + h - inset;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, kPi / 2);
        cairo_arc(cr, x0 + r, y1 - r, r, kPi / 2, kPi);
        cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
        cairo_close_path(cr);
    };
    // the strip's edge: lit along the bottom, a faint shadow over the top
    rounded(0);
    set_rgb(cr, 150, 150, 156, 0.22);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 0, -1);
    rounded(0);
    set_rgb(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    cairo_restore(cr);
    // the face: satin black with a slight sheen toward the top
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + h);
    add_stop(face, 0.0, 34, 35, 38);
    add_stop(face, 1.0, 17, 17, 19);
    rounded(0.5);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    set_rgb(cr, kInkR, kInkG, kInkB);
    text_centred(cr, Font::CondensedBold, size, cx, cy, text);
    return w;
}

// An engraved hairline, snapped to the pixel grid.
void engraved_line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, x0 + 1, y0 + 1.5);
    cairo_line_to(cr, x1 + 1, y1 + 1.5);
    set_rgb(cr, 0, 0, 0, 0.6);
    cairo_stroke(cr);
    cairo_move_to(cr, x0, y0 + 0.5);
    cairo_line_to(cr, x1, y1 + 0.5);
    set_rgb(cr, kInkR, kInkG, kInkB, 0.85);
    cairo_stroke(cr);
}

// The round push button that the invisible SWToggle gauge lies over: a
// chromed ring with a black, slightly domed cap.
void push_button(cairo_t* cr, double cx, double cy) {
    const double r_ring = 23, r_cap = 16;
    cairo_save(cr);
    // shadow of the ring on the panel
    cairo_pattern_t* shadow = cairo_pattern_create_radial(cx + 2, cy + 3, r_ring - 2, cx + 2, cy + 3, r_ring + 5);
    add_stop(shadow, 0.0, 0, 0, 0, 0.55);
    add_stop(shadow, 1.0, 0, 0, 0, 0.0);
    cairo_arc(cr, cx + 2, cy + 3, r_ring + 5, 0, 2 * kPi);
    cairo_set_source(cr, shadow);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);
    // chromed ring, lit from the upper left
    cairo_pattern_t* ring = cairo_pattern_create_linear(cx - r_ring, cy - r_ring, cx + r_ring, cy + r_ring);
    add_stop(ring, 0.0, 210, 211, 216);
    add_stop(ring, 0.45, 120, 121, 127);
    add_stop(ring, 0.55, 92, 93, 98);
    add_stop(ring, 1.0, 40, 40, 44);
    cairo_arc(cr, cx, cy, r_ring, 0, 2 * kPi);
    cairo_set_source(cr, ring);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);
    // the bore the cap stands in: dark, lit at the lower right
    cairo_pattern_t* bore = cairo_pattern_create_linear(cx - r_cap, cy - r_cap, cx + r_cap, cy + r_cap);
    add_stop(bore, 0.0, 10, 10, 12);
    add_stop(bore, 1.0, 150, 150, 156);
    cairo_arc(cr, cx, cy, r_cap + 2.5, 0, 2 * kPi);
    cairo_set_source(cr, bore);
    cairo_fill(cr);
    cairo_pattern_destroy(bore);
    // domed black cap with a soft highlight at the upper left
    cairo_pattern_t* cap = cairo_pattern_create_radial(cx - r_cap * 0.35, cy - r_cap * 0.45, r_cap * 0.1, cx, cy,
                                                       r_cap * 1.05);
    add_stop(cap, 0.0, 96, 97, 102);
    add_stop(cap, 0.5, 40, 40, 44);
    add_stop(cap, 1.0, 16, 16, 18);
    cairo_arc(cr, cx, cy, r_cap, 0, 2 * kPi);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
    cairo_restore(cr);
}

void draw_placards(cairo_t* cr) {
    // Switch row: a placard under each switch, below the lowest lever tip and
    // the fuel pump's box, and ON engraved above the row.
    int row_bottom = 0, row_top = 10000;
    for (const Placed& s : kSwitches) {
        row_bottom = std::max(row_bottom, s.y + s.h);
        row_top = std::min(row_top, s.y);
    }
    const double label_y = row_bottom + 12, on_y = row_top - 6;
    for (const Placed& s : kSwitches) {
        placard(cr, 12, s.cx(), label_y, s.label);
        engraved(cr, 11, s.cx(), on_y, "ON");
    }
    // The button that opens the fuel sub panel, with its placard in the row.
    const Placed& b = kSubPanelButton;
    push_button(cr, b.cx(), b.y + b.h / 2.0);
    placard(cr, 12, b.cx(), label_y, b.label);
    // Levers: a placard under each, below the lowest lever picture.
    for (const Placed& l : kLevers) placard(cr, 13, l.cx(), l.y + l.h + 20, l.label);
    // Fuel quantity: L ---- FUEL QTY ---- R over the two gauges.
    const double fy = std::round((kTopRowBottom + kFuelLeft.y) / 2.0);
    const double mid = (kFuelLeft.x + kFuelLeft.w + kFuelRight.x) / 2.0;
    const double half = placard(cr, 13, mid, fy, "FUEL QTY") / 2;
    engraved(cr, 15, kFuelLeft.cx(), fy, kFuelLeft.label);
    engraved(cr, 15, kFuelRight.cx(), fy, kFuelRight.label);
    engraved_line(cr, std::round(kFuelLeft.cx() + 12), fy, std::round(mid - half - 8), fy);
    engraved_line(cr, std::round(mid + half + 8), fy, std::round(kFuelRight.cx() - 12), fy);
    // Flaps: in the gap between the handle's picture and the panel's right
    // edge, UP and DN level with the paddle at either end of its travel, the
    // placard between them.
    const double fx = std::round((kFlap.x + kFlapRight + 1600 - 3) / 2.0);
    const double up = kFlap.y + kFlapUpRow, dn = kFlap.y + kFlapDownRow;
    engraved(cr, 12, fx, up, "UP");
    engraved(cr, 12, fx, dn, "DN");
    placard(cr, 11, fx, std::round((up + dn) / 2), kFlap.label);
    const double tick0 = kFlap.x + kFlapRight + 5, tick1 = fx - 12;
    engraved_line(cr, tick0, up, tick1, up);
    engraved_line(cr, tick0, dn, tick1, dn);
}

void draw_main_panel(cairo_t* cr) {
    const double w = 1600, h = 1000, shield = 86;
    brushed_metal(cr, 0, 0, w, h, 60, 1600, 4.0);
    panel_light(cr, w, h, shield);
    bevel_border(cr, 0, shield, w, h - shield, 3);
    // soft shadow that the glare shield throws on the panel
    cairo_pattern_t* sh = cairo_pattern_create_linear(0, shield, 0, shield + 44);
    add_stop(sh, 0.0, 0, 0, 0, 0.55);
    add_stop(sh, 1.0, 0, 0, 0, 0.0);
    cairo_rectangle(cr, 0, shield, w, 44);
    cairo_set_source(cr, sh);
    cairo_fill(cr);
    cairo_pattern_destroy(sh);
    // glare shield: matt padded top with a rounded, bevelled lip
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, shield);
    cairo_clip(cr);
    brushed_metal(cr, 0, 0, w, shield, 30, 77, 2.5);
    cairo_pattern_t* pad = cairo_pattern_create_linear(0, 0, 0, shield);
    add_stop(pad, 0.0, 0, 0, 0, 0.35);
    add_stop(pad, 0.55, 0, 0, 0, 0.0);
    add_stop(pad, 0.78, 255, 255, 255, 0.10);
    add_stop(pad, 0.88, 255, 255, 255, 0.22);
    add_stop(pad, 0.95, 0, 0, 0, 0.2);
    add_stop(pad, 1.0, 0, 0, 0, 0.7);
    cairo_rectangle(cr, 0, 0, w, shield);
    cairo_set_source(cr, pad);
    cairo_fill(cr);
    cairo_pattern_destroy(pad);
    // stitched seam along the lip
    cairo_set_line_width(cr, 1.2);
    const double dashes[] = {6.0, 4.0};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_move_to(cr, 0, shield - 16.5);
    cairo_line_to(cr, w, shield - 16.5);
    set_rgb(cr, 90, 90, 94, 0.8);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_restore(cr);
    // screws along the edges
    const Vec screws[] = {{22, 112}, {22, 540}, {22, 976}, {1578, 112}, {1578, 540}, {1578, 976},
                          {420, 978}, {800, 978}, {1180, 978}, {800, 112}};
    for (const Vec s : screws) screw(cr, s.x, s.y, 8.5, s.x * 0.37 + s.y * 0.11, 0.95);
    draw_placards(cr);
}

void draw_sub_panel(cairo_t* cr) {
    const double w = 600, h = 400;
    brushed_metal(cr, 0, 0, w, h, 60, 600, 4.0);
    panel_light(cr, w, h, 0);
    bevel_border(cr, 0, 0, w, h, 3);
    for (const Vec s : {Vec{20, 20}, Vec{580, 20}, Vec{20, 380}, Vec{580, 380}})
        screw(cr, s.x, s.y, 8, s.x * 0.3 + s.y * 0.2, 0.95);
    (void)kPi;
}

}  // namespace

std::vector<Output> panel_bitmaps() {
    std::vector<Output> out;
    {
        Canvas cv(1600, 1000);
        draw_main_panel(cv.cr());
        out.push_back({"panels/tarvo/panel_main.bmp", 0, to_direct(flatten(cv))});
    }
    {
        Canvas cv(600, 400);
        draw_sub_panel(cv.cr());
        out.push_back({"panels/tarvo/panel_sub.bmp", 0, to_direct(flatten(cv))});
    }
    return out;
}

std::vector<Output> all_bitmaps() {
    std::vector<Output> all = tarvo5_bitmaps();
    for (auto& o : tarvo1_bitmaps()) all.push_back(std::move(o));
    for (auto& o : panel_bitmaps()) all.push_back(std::move(o));
    return all;
}

}  // namespace art

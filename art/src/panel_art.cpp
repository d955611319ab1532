// Panel backgrounds: the main instrument panel and the smaller sub-panel.
#include "art.h"
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "panel/panel_file.h"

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

// The gauges that the placards of the main window are laid out around, with
// their lettering. Where they sit is read from panels/tarvo/panel.cfg
// ([Window00]), whose window units are the background's pixels.
struct Labelled {
    const char* gauge;
    const char* label;
};
constexpr Labelled kSwitchLabels[] = {
    {"SWmasterA", "MASTER A"}, {"SWmasterB", "MASTER B"}, {"SWfuelp", "FUEL PUMP"}, {"SWavionics", "AVIONICS"},
    {"SWgps", "GPS"},          {"SWland", "LAND"},        {"SWtaxi", "TAXI"},        {"SWnav", "NAV"},
    {"SWbeacon", "BEACON"},    {"SWstrobe", "STROBE"},    {"SWpitotheat", "PITOT HEAT"}, {"SWpanellight", "PANEL LT"},
};
constexpr Labelled kLeverLabels[] = {{"Acelerador", "THROTTLE"}, {"Prop", "PROP"}, {"Mescla", "MIXTURE"}};
constexpr Labelled fuel_leftLabel = {"fuelL", "L"};
constexpr Labelled fuel_rightLabel = {"fuelR", "R"};
constexpr Labelled kFlapLabel = {"Flap", "FLAPS"};
constexpr Labelled kSubPanelButtonLabel = {"SWToggle", "FUEL SUB PANEL"};
// The top row of instruments, whose lowest edge the fuel placard keeps clear of.
constexpr const char* kTopRow[] = {"Turn", "ManFF", "Clock", "Succion", "Egt"};

// The main and sub panel's backgrounds, in pixels: the windows' size_mm.
constexpr int kMainWidth = 1600, kMainHeight = 1000;
constexpr int kSubWidth = 600, kSubHeight = 400;

struct Placed {
    const char* label;
    int x, y, w, h;
    double cx() const { return x + w / 2.0; }
};

struct MainPanelPlaces {
    std::vector<Placed> switches, levers;
    Placed fuel_left, fuel_right, flap, sub_panel_button;
    int top_row_bottom = 0;  // lowest edge of the top row of instruments
};

const gh::PanelWindowConfig& window_of(const gh::PanelConfig& config, int number, int width, int height) {
    for (const gh::PanelWindowConfig& w : config.windows) {
        if (w.vcockpit || w.number != number) continue;
        if (w.size_mm_x != width || w.size_mm_y != height)
            throw std::runtime_error(config.path + ": " + w.label() + " is not " + std::to_string(width) + " x " +
                                     std::to_string(height) + ", the size of its background");
        return w;
    }
    throw std::runtime_error(config.path + ": no [Window" + std::to_string(number) + "]");
}

Placed place_of(const gh::PanelConfig& config, const gh::PanelWindowConfig& window, const char* gauge,
                const char* label) {
    const gh::GaugePlacement* found = nullptr;
    for (const gh::GaugePlacement& p : window.gauges) {
        if (p.gauge != gauge) continue;
        if (found) throw std::runtime_error(config.path + ": " + window.label() + " places " + gauge + " twice");
        found = &p;
    }
    if (!found || !found->w || !found->h)
        throw std::runtime_error(config.path + ": " + window.label() + " does not place " + gauge + " with its size");
    return {label, found->x, found->y, *found->w, *found->h};
}

MainPanelPlaces read_places() {
    const gh::PanelConfig config = gh::read_panel_config(TARVO_DEFAULT_PANEL);
    for (const gh::Diagnostic& d : config.diagnostics)
        if (d.severity == gh::Diagnostic::Severity::Error) throw std::runtime_error(d.text());
    window_of(config, 1, kSubWidth, kSubHeight);
    const gh::PanelWindowConfig& main = window_of(config, 0, kMainWidth, kMainHeight);
    auto place = [&](const Labelled& l) { return place_of(config, main, l.gauge, l.label); };
    MainPanelPlaces places;
    for (const Labelled& l : kSwitchLabels) places.switches.push_back(place(l));
    for (const Labelled& l : kLeverLabels) places.levers.push_back(place(l));
    places.fuel_left = place(fuel_leftLabel);
    places.fuel_right = place(fuel_rightLabel);
    places.flap = place(kFlapLabel);
    places.sub_panel_button = place(kSubPanelButtonLabel);
    for (const char* gauge : kTopRow) {
        const Placed p = place({gauge, ""});
        places.top_row_bottom = std::max(places.top_row_bottom, p.y + p.h);
    }
    return places;
}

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

void draw_placards(cairo_t* cr, const MainPanelPlaces& places) {
    const Placed &fuel_left = places.fuel_left, &fuel_right = places.fuel_right, &flap = places.flap;
    // Switch row: a placard under each switch, below the lowest lever tip and
    // the fuel pump's box, and ON engraved above the row.
    int row_bottom = 0, row_top = 10000;
    for (const Placed& s : places.switches) {
        row_bottom = std::max(row_bottom, s.y + s.h);
        row_top = std::min(row_top, s.y);
    }
    const double label_y = row_bottom + 12, on_y = row_top - 6;
    for (const Placed& s : places.switches) {
        placard(cr, 12, s.cx(), label_y, s.label);
        engraved(cr, 11, s.cx(), on_y, "ON");
    }
    // The button that opens the fuel sub panel, with its placard in the row.
    const Placed& b = places.sub_panel_button;
    push_button(cr, b.cx(), b.y + b.h / 2.0);
    placard(cr, 12, b.cx(), label_y, b.label);
    // Levers: a placard under each, below the lowest lever picture.
    for (const Placed& l : places.levers) placard(cr, 13, l.cx(), l.y + l.h + 20, l.label);
    // Fuel quantity: L ---- FUEL QTY ---- R over the two gauges.
    const double fy = std::round((places.top_row_bottom + fuel_left.y) / 2.0);
    const double mid = (fuel_left.x + fuel_left.w + fuel_right.x) / 2.0;
    const double half = placard(cr, 13, mid, fy, "FUEL QTY") / 2;
    engraved(cr, 15, fuel_left.cx(), fy, fuel_left.label);
    engraved(cr, 15, fuel_right.cx(), fy, fuel_right.label);
    engraved_line(cr, std::round(fuel_left.cx() + 12), fy, std::round(mid - half - 8), fy);
    engraved_line(cr, std::round(mid + half + 8), fy, std::round(fuel_right.cx() - 12), fy);
    // Flaps: in the gap between the handle's picture and the panel's right
    // edge, UP and DN level with the paddle at either end of its travel, the
    // placard between them.
    const double fx = std::round((flap.x + kFlapRight + kMainWidth - 3) / 2.0);
    const double up = flap.y + kFlapUpRow, dn = flap.y + kFlapDownRow;
    engraved(cr, 12, fx, up, "UP");
    engraved(cr, 12, fx, dn, "DN");
    placard(cr, 11, fx, std::round((up + dn) / 2), flap.label);
    const double tick0 = flap.x + kFlapRight + 5, tick1 = fx - 12;
    engraved_line(cr, tick0, up, tick1, up);
    engraved_line(cr, tick0, dn, tick1, dn);
}

void draw_main_panel(cairo_t* cr, const MainPanelPlaces& places) {
    const double w = kMainWidth, h = kMainHeight, shield = 86;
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
    draw_placards(cr, places);
}

void draw_sub_panel(cairo_t* cr) {
    const double w = kSubWidth, h = kSubHeight;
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
    const MainPanelPlaces places = read_places();
    {
        Canvas cv(kMainWidth, kMainHeight);
        draw_main_panel(cv.cr(), places);
        out.push_back({"panels/tarvo/panel_main.bmp", 0, to_direct(flatten(cv))});
    }
    {
        Canvas cv(kSubWidth, kSubHeight);
        draw_sub_panel(cv.cr());
        out.push_back({"panels/tarvo/panel_sub.bmp", 0, to_direct(flatten(cv))});
    }
    return out;
}

std::string listed_path(const char* module, std::span<const BitmapRow> rows, int id) {
    for (const BitmapRow& row : rows)
        if (row.id == id) return std::string(module) + "/" + row.file;
    throw std::runtime_error("bitmap " + std::to_string(id) + " is not in " + module + "_bitmaps.h");
}

void check_as_listed(const std::vector<Output>& outputs, std::span<const BitmapRow> rows, const char* module) {
    for (size_t i = 0; i < std::max(outputs.size(), rows.size()); ++i) {
        if (i < outputs.size() && i < rows.size() && outputs[i].id == rows[i].id) continue;
        const std::string drawn = i < outputs.size() ? std::to_string(outputs[i].id) : "nothing";
        const std::string listed = i < rows.size() ? std::string(rows[i].name) + " " + std::to_string(rows[i].id) : "nothing";
        throw std::runtime_error(std::string(module) + ": bitmap " + std::to_string(i + 1) + " drawn is " + drawn +
                                 ", " + module + "_bitmaps.h lists " + listed);
    }
}

std::vector<Output> all_bitmaps() {
    std::vector<Output> all = tarvo5_bitmaps();
    for (auto& o : tarvo1_bitmaps()) all.push_back(std::move(o));
    for (auto& o : panel_bitmaps()) all.push_back(std::move(o));
    return all;
}

}  // namespace art

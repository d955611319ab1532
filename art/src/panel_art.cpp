// Panel backgrounds: the main instrument panel and the smaller sub-panel.
#include "art.h"
#include "paint.h"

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

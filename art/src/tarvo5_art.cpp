// Pictures of the Tarvo5 module: toggle levers, fuel gauge, engine control
// knobs, clock bezel and suction gauge.
#include "art.h"
#include "paint.h"
#include "tarvo5_bitmaps.h"

#include <cmath>
#include <numbers>
#include <string>

namespace art {
namespace {

constexpr double kPi = std::numbers::pi;

std::string path5(int id) { return listed_path("tarvo5", tarvo5_bitmap::kAll, id); }

// ---------------------------------------------------------------- levers

// Chrome bat-handle toggle (families A and C). The bushing sits right of
// centre so that the handle, leaning left, stays inside the 75 x 73 frame.
constexpr Vec kBushing{41.0, 37.0};
constexpr Vec kBatEndDown{21.5, 65.0};
constexpr Vec kBatEndUp{21.5, 8.0};

void bat_handle_path(cairo_t* cr, Vec base, Vec end, double half_base, double half_end) {
    const double dx = end.x - base.x, dy = end.y - base.y;
    const double len = std::hypot(dx, dy);
    const Vec u{dx / len, dy / len}, n{-u.y, u.x};
    cairo_new_path(cr);
    cairo_move_to(cr, base.x + n.x * half_base, base.y + n.y * half_base);
    // the bat flares toward its rounded end
    const Vec flare{base.x + u.x * len * 0.55, base.y + u.y * len * 0.55};
    cairo_curve_to(cr, flare.x + n.x * half_base, flare.y + n.y * half_base, end.x - u.x * 6 + n.x * half_end,
                   end.y - u.y * 6 + n.y * half_end, end.x + n.x * half_end, end.y + n.y * half_end);
    const double a = std::atan2(n.y, n.x);
    cairo_arc_negative(cr, end.x, end.y, half_end, a, a - kPi);
    cairo_curve_to(cr, end.x - u.x * 6 - n.x * half_end, end.y - u.y * 6 - n.y * half_end,
                   flare.x - n.x * half_base, flare.y - n.y * half_base, base.x - n.x * half_base,
                   base.y - n.y * half_base);
    cairo_close_path(cr);
}

// A gradient across the handle: dark edge, bright streak, mid tone, dark edge.
cairo_pattern_t* across(Vec base, Vec end, double half, const int (*stops)[4], int count) {
    const double dx = end.x - base.x, dy = end.y - base.y;
    const double len = std::hypot(dx, dy);
    const Vec n{-dy / len, dx / len};
    const Vec mid{(base.x + end.x) / 2, (base.y + end.y) / 2};
    cairo_pattern_t* p = cairo_pattern_create_linear(mid.x - n.x * half, mid.y - n.y * half, mid.x + n.x * half,
                                                     mid.y + n.y * half);
    for (int i = 0; i < count; ++i) add_stop(p, stops[i][0] / 100.0, stops[i][1], stops[i][2], stops[i][3]);
    return p;
}

void draw_bat_lever(cairo_t* cr, bool up, bool blue_tip) {
    const Vec b = kBushing;
    // knurled mounting ring, seen obliquely
    cairo_save(cr);
    cairo_translate(cr, b.x, b.y);
    cairo_scale(cr, 1.0, 0.88);
    cairo_pattern_t* ring = cairo_pattern_create_linear(-17, -17, 17, 17);
    add_stop(ring, 0.0, 190, 192, 198);
    add_stop(ring, 0.5, 92, 94, 100);
    add_stop(ring, 1.0, 34, 34, 38);
    cairo_arc(cr, 0, 0, 17, 0, 2 * kPi);
    cairo_set_source(cr, ring);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);
    // knurling: short dark notches around the edge
    cairo_set_line_width(cr, 1.1);
    for (int i = 0; i < 36; ++i) {
        const double a = i * 2 * kPi / 36;
        cairo_move_to(cr, std::cos(a) * 14.2, std::sin(a) * 14.2);
        cairo_line_to(cr, std::cos(a) * 16.6, std::sin(a) * 16.6);
    }
    set_rgb(cr, 28, 28, 32, 0.75);
    cairo_stroke(cr);
    cairo_arc(cr, 0, 0, 17, 0, 2 * kPi);
    set_rgb(cr, 20, 20, 22, 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // threaded collar
    cairo_pattern_t* collar = cairo_pattern_create_linear(-10, -10, 10, 10);
    add_stop(collar, 0.0, 236, 238, 242);
    add_stop(collar, 0.45, 150, 152, 158);
    add_stop(collar, 1.0, 52, 52, 58);
    cairo_arc(cr, 0, 0, 10.5, 0, 2 * kPi);
    cairo_set_source(cr, collar);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(collar);
    set_rgb(cr, 30, 30, 34);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    for (double r : {8.6, 6.8}) {
        cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
        set_rgb(cr, 40, 40, 46, 0.55);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    // the hole the handle rises from
    cairo_arc(cr, 0, 0, 5.0, 0, 2 * kPi);
    set_rgb(cr, 18, 18, 20);
    cairo_fill(cr);
    cairo_restore(cr);

    const Vec end = up ? kBatEndUp : kBatEndDown;
    const Vec base{b.x + (end.x - b.x) * 0.04, b.y + (end.y - b.y) * 0.04};
    // the handle's shadow on the panel, thrown toward the lower right
    bat_handle_path(cr, {base.x + 3.5, base.y + 3}, {end.x + 3.5, end.y + 3}, 2.8, 5.4);
    set_rgb(cr, 24, 24, 27, 0.62);
    cairo_fill(cr);
    static const int chrome[][4] = {{0, 46, 46, 52},   {18, 150, 152, 158}, {34, 250, 250, 252},
                                    {50, 196, 198, 204}, {72, 110, 112, 118}, {100, 36, 36, 40}};
    bat_handle_path(cr, base, end, 2.8, 5.4);
    cairo_pattern_t* p = across(base, end, 5.4, chrome, 6);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    set_rgb(cr, 26, 26, 30, 0.85);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);

    const double len = std::hypot(end.x - base.x, end.y - base.y);
    const Vec u{(end.x - base.x) / len, (end.y - base.y) / len};
    if (blue_tip) {
        // a blue plastic cap over the outer third of the bat; painted atop the
        // chrome so that the outline (and so the transparent set) stays the same
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        bat_handle_path(cr, base, end, 2.8, 5.4);
        cairo_clip(cr);
        const Vec from{base.x + u.x * len * 0.62, base.y + u.y * len * 0.62};
        // a strip across the bat, from x to x + w along it measured from `from`
        auto strip = [&](double x, double w) {
            cairo_save(cr);
            cairo_translate(cr, from.x, from.y);
            cairo_rotate(cr, std::atan2(u.y, u.x));
            cairo_rectangle(cr, x, -20, w, 40);
            cairo_restore(cr);
        };
        strip(0, 40);
        static const int blue[][4] = {{0, 14, 30, 88},  {20, 40, 90, 190}, {36, 150, 195, 255},
                                      {52, 60, 120, 225}, {78, 28, 64, 160}, {100, 12, 26, 80}};
        cairo_pattern_t* bp = across(base, end, 5.4, blue, 6);
        cairo_set_source(cr, bp);
        cairo_fill(cr);
        cairo_pattern_destroy(bp);
        // seam where the cap meets the chrome
        strip(-0.4, 0.9);
        set_rgb(cr, 16, 20, 40, 0.8);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // specular glint near the rounded end
    cairo_save(cr);
    bat_handle_path(cr, base, end, 2.8, 5.4);
    cairo_clip(cr);
    const Vec n{-u.y, u.x};
    const Vec g{end.x - u.x * 3.0 - n.x * 1.8, end.y - u.y * 3.0 - n.y * 1.8};
    cairo_pattern_t* glint = cairo_pattern_create_radial(g.x, g.y, 0, g.x, g.y, 3.2);
    add_stop(glint, 0.0, 255, 255, 255, 0.85);
    add_stop(glint, 1.0, 255, 255, 255, 0.0);
    cairo_set_source(cr, glint);
    cairo_paint(cr);
    cairo_pattern_destroy(glint);
    cairo_restore(cr);
}

// Head-on toggle of the fuel pump (family D): cream hex nut, dark shaft,
// green tip.
void draw_headon_lever(cairo_t* cr, bool up) {
    const Vec c{28.5, 47.5};
    // hex nut with its flats left and right
    auto hex = [&](double r) {
        cairo_new_path(cr);
        for (int i = 0; i < 6; ++i) {
            const double a = (i * 60.0 - 90.0) * kPi / 180.0;
            if (i == 0) cairo_move_to(cr, c.x + r * std::cos(a), c.y + r * std::sin(a));
            else cairo_line_to(cr, c.x + r * std::cos(a), c.y + r * std::sin(a));
        }
        cairo_close_path(cr);
    };
    hex(19.5);
    cairo_pattern_t* nut = cairo_pattern_create_linear(c.x - 18, c.y - 18, c.x + 18, c.y + 18);
    add_stop(nut, 0.0, 246, 238, 208);
    add_stop(nut, 0.5, 218, 204, 164);
    add_stop(nut, 1.0, 150, 136, 100);
    cairo_set_source(cr, nut);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(nut);
    set_rgb(cr, 96, 84, 58);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // facet edges from the corners toward the chamfer circle
    for (int i = 0; i < 6; ++i) {
        const double a = (i * 60.0 - 90.0) * kPi / 180.0;
        cairo_move_to(cr, c.x + 18.6 * std::cos(a), c.y + 18.6 * std::sin(a));
        cairo_line_to(cr, c.x + 14.2 * std::cos(a), c.y + 14.2 * std::sin(a));
    }
    set_rgb(cr, 140, 126, 92, 0.7);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    cairo_arc(cr, c.x, c.y, 14.5, 0, 2 * kPi);
    cairo_pattern_t* chamfer = cairo_pattern_create_linear(c.x - 14, c.y - 14, c.x + 14, c.y + 14);
    add_stop(chamfer, 0.0, 160, 146, 110);
    add_stop(chamfer, 1.0, 250, 244, 220);
    cairo_set_source(cr, chamfer);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    cairo_pattern_destroy(chamfer);
    // threaded bushing
    cairo_arc(cr, c.x, c.y, 9.5, 0, 2 * kPi);
    cairo_pattern_t* bush = cairo_pattern_create_radial(c.x - 3, c.y - 3, 1, c.x, c.y, 10);
    add_stop(bush, 0.0, 150, 150, 156);
    add_stop(bush, 1.0, 40, 40, 44);
    cairo_set_source(cr, bush);
    cairo_fill(cr);
    cairo_pattern_destroy(bush);
    for (double r : {8.0, 6.4}) {
        cairo_arc(cr, c.x, c.y, r, 0, 2 * kPi);
        set_rgb(cr, 22, 22, 24, 0.6);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    // the shaft, foreshortened, widening toward the viewer
    const double end_y = up ? 10.0 : 85.0;
    const double s = up ? -1.0 : 1.0;
    cairo_new_path(cr);
    cairo_move_to(cr, c.x - 3.2, c.y);
    cairo_line_to(cr, c.x - 4.4, end_y);
    cairo_line_to(cr, c.x + 4.4, end_y);
    cairo_line_to(cr, c.x + 3.2, c.y);
    cairo_close_path(cr);
    cairo_pattern_t* shaft = cairo_pattern_create_linear(c.x - 4.4, 0, c.x + 4.4, 0);
    add_stop(shaft, 0.0, 20, 20, 22);
    add_stop(shaft, 0.3, 112, 114, 120);
    add_stop(shaft, 0.5, 60, 60, 66);
    add_stop(shaft, 1.0, 18, 18, 20);
    cairo_set_source(cr, shaft);
    cairo_fill(cr);
    cairo_pattern_destroy(shaft);
    // green ball tip
    const Vec t{c.x, end_y + s * 0.5};
    cairo_arc(cr, t.x, t.y, 7.5, 0, 2 * kPi);
    cairo_pattern_t* tip = cairo_pattern_create_radial(t.x - 2.5, t.y - 2.8, 0.5, t.x, t.y, 7.8);
    add_stop(tip, 0.0, 196, 255, 200);
    add_stop(tip, 0.3, 60, 200, 90);
    add_stop(tip, 0.8, 20, 120, 44);
    add_stop(tip, 1.0, 10, 60, 24);
    cairo_set_source(cr, tip);
    cairo_fill(cr);
    cairo_pattern_destroy(tip);
}

// ---------------------------------------------------------------- fuel

constexpr double kDialCx = 151.0, kDialCy = 151.0;
constexpr double kFuelRimOuter = 150.0, kFuelRimInner = 141.8;  // face reaches row 292

// The lower plate with its half-round hump over the pivot (rows 158 to 292):
// one contour, so that its bevel runs along the top edge only.
constexpr double kFuelPlateTop = 211.0, kFuelHumpR = 52.3;

void fuel_plate_path(cairo_t* cr) {
    const Vec p = pivot_centre(fuel_dial());
    const double half = std::sqrt(kFuelHumpR * kFuelHumpR - (kFuelPlateTop - p.y) * (kFuelPlateTop - p.y));
    const double a = std::asin((kFuelPlateTop - p.y) / kFuelHumpR);
    cairo_new_path(cr);
    cairo_move_to(cr, -2, kFuelPlateTop);
    cairo_line_to(cr, p.x - half, kFuelPlateTop);
    cairo_arc(cr, p.x, p.y, kFuelHumpR, kPi - a, 2 * kPi + a);
    cairo_line_to(cr, 304, kFuelPlateTop);
    cairo_line_to(cr, 304, 304);
    cairo_line_to(cr, -2, 304);
    cairo_close_path(cr);
}

void draw_fuel_plate(cairo_t* cr) {
    cairo_save(cr);
    cover_plate(cr, {kDialCx, kDialCy}, kFuelRimInner, fuel_plate_path, 158, 292,
                {.fill = {.top = {52, 53, 57}, .mid_at = 0.35, .mid = {36, 37, 40}, .bottom = {22, 22, 25}},
                 .bevel = {96, 97, 103}, .edge = {150, 151, 158}});
    // the pivot's cap in the middle of the hump
    pivot_cap(cr, pivot_centre(fuel_dial()), 12, 4, {92, 92, 98}, {26, 26, 29});
    cairo_restore(cr);
}

void draw_fuel_face(cairo_t* cr) {
    bezel(cr, kDialCx, kDialCy, kFuelRimOuter, kFuelRimInner);
    face_disc(cr, kDialCx, kDialCy, kFuelRimInner, 20);
    const Dial& d = fuel_dial();
    const Vec c = pivot_centre(d);
    const double a_e = angle_of(d, d.points.front()), a_f = angle_of(d, d.points.back());
    const double a_quarter = angle_of(d, d.points[1]);
    // yellow caution band from E to 1/4, inside the scale line
    set_rgb(cr, 236, 190, 36);
    arc_band(cr, c, a_e, a_quarter, 110, 118);
    // the scale line
    set_rgb(cr, 240, 240, 236);
    arc_band(cr, c, a_e, a_f, 118, 121.5);
    // minor marks halfway between the named ones
    for (double v = 5; v < 40; v += 10) radial_tick(cr, c, angle_for(d, v), 118, 128, 2.2);
    // the three inner marks, on the rays through their table points
    for (std::size_t i = 1; i + 1 < d.points.size(); ++i)
        radial_tick(cr, c, angle_of(d, d.points[i]), 109, 133, 4.0);
    // each end an open V: its point on the scale line, opening outward,
    // halved by the ray through the table point
    for (const NONLINEARITY* p : {&d.points.front(), &d.points.back()}) {
        const double a = angle_of(d, *p);
        const Vec v = direction(a), l = direction(a - 5.5), r = direction(a + 5.5);
        cairo_set_line_width(cr, 3.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_move_to(cr, c.x + l.x * 136, c.y + l.y * 136);
        cairo_line_to(cr, c.x + v.x * 118, c.y + v.y * 118);
        cairo_line_to(cr, c.x + r.x * 136, c.y + r.y * 136);
        cairo_stroke(cr);
        radial_tick(cr, c, a, 112, 121.5, 3.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    // legends outside the scale, on the same rays
    static const char* names[] = {"E", "1/4", "1/2", "3/4", "F"};
    for (std::size_t i = 0; i < d.points.size(); ++i) {
        const double a = angle_of(d, d.points[i]);
        const bool end = i == 0 || i + 1 == d.points.size();
        const Vec v = direction(a);
        const double r = end ? 153 : 147;
        text_centred(cr, end ? Font::SansBold : Font::CondensedBold, end ? 24 : 15, c.x + v.x * r, c.y + v.y * r,
                     names[i]);
    }
    text_centred(cr, Font::SansBold, 21, c.x, 136, "FUEL");
    // shadow that the raised plate casts on the face
    cairo_save(cr);
    cairo_arc(cr, kDialCx, kDialCy, kFuelRimInner, 0, 2 * kPi);
    cairo_clip(cr);
    fuel_plate_path(cr);
    cairo_set_line_width(cr, 9);
    set_rgb(cr, 8, 8, 8, 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    glass_sheen(cr, kDialCx, kDialCy, kFuelRimInner);
    draw_fuel_plate(cr);
    screw(cr, 276, 26, 10.5, 35, 0.7);
}

// ---------------------------------------------------------------- knobs

struct KnobColours {
    int dark[3], mid[3], light[3];
};

void knob_outline(cairo_t* cr) {
    cairo_new_path(cr);
    const double x0 = 4, x1 = 56, y0 = 0, y1 = 32, r = 9;
    cairo_move_to(cr, x0 + r, y0);
    cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x0, y1);
    cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 30, 44.2, 28.8, 0, 2 * kPi);
}

void draw_knob(cairo_t* cr, const KnobColours& k) {
    knob_outline(cr);
    set_rgb(cr, k.dark[0], k.dark[1], k.dark[2]);
    cairo_fill(cr);
    // ribbed top: a cylinder of grip ribs, brightest where it faces the light
    cairo_save(cr);
    knob_outline(cr);
    cairo_clip(cr);
    cairo_pattern_t* cyl = cairo_pattern_create_linear(4, 0, 56, 0);
    add_stop(cyl, 0.0, k.dark[0], k.dark[1], k.dark[2]);
    add_stop(cyl, 0.35, k.light[0], k.light[1], k.light[2]);
    add_stop(cyl, 0.6, k.mid[0], k.mid[1], k.mid[2]);
    add_stop(cyl, 1.0, k.dark[0], k.dark[1], k.dark[2]);
    cairo_rectangle(cr, 0, 0, 60, 34);
    cairo_set_source(cr, cyl);
    cairo_fill(cr);
    cairo_pattern_destroy(cyl);
    for (int i = 0; i < 15; ++i) {
        // rib positions follow the curve of the grip: closer at the sides
        const double t = (i + 0.5) / 15.0;
        const double x = 30 - 26 * std::cos(t * kPi);
        cairo_rectangle(cr, x - 0.9, 0, 1.2, 34);
        set_rgb(cr, 0, 0, 0, 0.5);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 0.3, 0, 0.8, 34);
        set_rgb(cr, 255, 255, 255, 0.16);
        cairo_fill(cr);
    }
    // the top edge catches the light
    cairo_rectangle(cr, 0, 0, 60, 2.2);
    set_rgb(cr, 255, 255, 255, 0.22);
    cairo_fill(cr);
    cairo_restore(cr);
    // round face
    const double fx = 30, fy = 44.2, fr = 28.8;
    cairo_arc(cr, fx, fy, fr, 0, 2 * kPi);
    cairo_pattern_t* face = cairo_pattern_create_radial(fx - 9, fy - 11, 2, fx, fy, fr);
    add_stop(face, 0.0, k.light[0], k.light[1], k.light[2]);
    add_stop(face, 0.55, k.mid[0], k.mid[1], k.mid[2]);
    add_stop(face, 1.0, k.dark[0], k.dark[1], k.dark[2]);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    // rim bevel
    cairo_arc(cr, fx, fy, fr - 2.2, 0, 2 * kPi);
    cairo_pattern_t* rim = cairo_pattern_create_linear(fx - fr, fy - fr, fx + fr, fy + fr);
    add_stop(rim, 0.0, 255, 255, 255, 0.35);
    add_stop(rim, 0.5, 255, 255, 255, 0.0);
    add_stop(rim, 1.0, 0, 0, 0, 0.4);
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    // dished ring around the boss
    cairo_arc(cr, fx, fy + 1, 15, 0, 2 * kPi);
    cairo_pattern_t* dish = cairo_pattern_create_linear(fx - 15, fy - 15, fx + 15, fy + 15);
    add_stop(dish, 0.0, 0, 0, 0, 0.35);
    add_stop(dish, 1.0, 255, 255, 255, 0.18);
    cairo_set_source(cr, dish);
    cairo_fill(cr);
    cairo_pattern_destroy(dish);
    // light centre boss
    cairo_arc(cr, fx, fy + 1, 9.5, 0, 2 * kPi);
    cairo_pattern_t* boss = cairo_pattern_create_radial(fx - 3, fy - 2.5, 0.5, fx, fy + 1, 9.8);
    add_stop(boss, 0.0, 250, 248, 240);
    add_stop(boss, 0.6, 206, 202, 192);
    add_stop(boss, 1.0, 120, 116, 108);
    cairo_set_source(cr, boss);
    cairo_fill(cr);
    cairo_pattern_destroy(boss);
}

// The cream quadrant piece above the knob's rest position.
void draw_lever_plate(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 39, 41);   // columns 0 to 38, rows 0 to 40
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 39, 0);
    cairo_line_to(cr, 39, 6);
    cairo_curve_to(cr, 39, 27, 27, 41, 6, 41);
    cairo_line_to(cr, 0, 41);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 39, 41);
    add_stop(g, 0.0, 244, 236, 210);
    add_stop(g, 0.6, 222, 210, 174);
    add_stop(g, 1.0, 176, 160, 122);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // engraved arc parallel to the curved edge
    cairo_move_to(cr, 33, 0.5);
    cairo_curve_to(cr, 33, 22, 23, 35, 4, 35);
    set_rgb(cr, 150, 134, 98, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_move_to(cr, 34.2, 0.5);
    cairo_curve_to(cr, 34.2, 23, 24, 36.2, 4, 36.2);
    set_rgb(cr, 255, 252, 236, 0.7);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // lit upper edge, shadowed curved edge
    cairo_move_to(cr, 39, 6);
    cairo_curve_to(cr, 39, 27, 27, 41, 6, 41);
    cairo_line_to(cr, 0, 41);
    set_rgb(cr, 110, 96, 66, 0.9);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

// ---------------------------------------------------------------- clock

// The liquid-crystal window: a narrow upper part over a wider lower part.
constexpr Rgb kLcd{105, 121, 118};

void lcd_path(cairo_t* cr, double grow) {
    cairo_new_path(cr);
    cairo_move_to(cr, 47 - grow, 74 - grow);
    cairo_line_to(cr, 257 + grow, 74 - grow);
    cairo_line_to(cr, 257 + grow, 127 - grow);
    cairo_line_to(cr, 272 + grow, 127 - grow);
    cairo_line_to(cr, 272 + grow, 205 + grow);
    cairo_line_to(cr, 31 - grow, 205 + grow);
    cairo_line_to(cr, 31 - grow, 127 - grow);
    cairo_line_to(cr, 47 - grow, 127 - grow);
    cairo_close_path(cr);
}

// The window filled with kLcd without anti-aliasing, so no edge pixel is blended.
void flat_window(cairo_t* cr) {
    lcd_path(cr, 0);
    set_rgb(cr, kLcd.r, kLcd.g, kLcd.b);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
}

void push_button(cairo_t* cr, double x, double y, double r) {
    cairo_arc(cr, x, y, r + 2.2, 0, 2 * kPi);
    cairo_pattern_t* well = cairo_pattern_create_linear(x - r, y - r, x + r, y + r);
    add_stop(well, 0.0, 12, 12, 14);
    add_stop(well, 1.0, 80, 80, 86);
    cairo_set_source(cr, well);
    cairo_fill(cr);
    cairo_pattern_destroy(well);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_pattern_t* cap = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r);
    add_stop(cap, 0.0, 214, 214, 218);
    add_stop(cap, 0.6, 150, 150, 156);
    add_stop(cap, 1.0, 92, 92, 98);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
}

void draw_clock_face(cairo_t* cr) {
    bezel(cr, kDialCx, kDialCy, 150, 139);
    face_disc(cr, kDialCx, kDialCy, 139, 24);
    // recessed frame around the window: shadow above and left, light below
    lcd_path(cr, 7);
    cairo_pattern_t* frame = cairo_pattern_create_linear(0, 66, 0, 213);
    add_stop(frame, 0.0, 10, 10, 12);
    add_stop(frame, 0.5, 30, 30, 33);
    add_stop(frame, 1.0, 96, 97, 102);
    cairo_set_source(cr, frame);
    cairo_fill(cr);
    cairo_pattern_destroy(frame);
    lcd_path(cr, 2.5);
    set_rgb(cr, 40, 46, 45);
    cairo_fill(cr);
    flat_window(cr);
    glass_sheen(cr, kDialCx, kDialCy, 139);
    // repaint the window flat: the display shows one plain colour
    flat_window(cr);
    // buttons: VOLTS above, SELECT and CONTROL below
    push_button(cr, 151, 44, 10);
    set_rgb(cr, 236, 236, 232);
    text_left(cr, Font::CondensedBold, 13, 168, 44, "VOLTS");
    push_button(cr, 106, 250, 10);
    push_button(cr, 196, 250, 10);
    set_rgb(cr, 236, 236, 232);
    text_centred(cr, Font::CondensedBold, 12, 106, 226, "SELECT");
    text_centred(cr, Font::CondensedBold, 12, 196, 226, "CONTROL");
}

// ---------------------------------------------------------------- pointers

// The bar of the suction and the fuel pointer, from column x0 between rows y0
// and y1: straight to the shoulder, then narrowing to a blunt tip at column
// `tip` between rows tip_y0 and tip_y1; shaded from its top edge to its bottom.
void pointed_bar(cairo_t* cr, double x0, double y0, double y1, double shoulder, double tip, double tip_y0,
                 double tip_y1, const VerticalShade& shade) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, shoulder, y0);
    cairo_line_to(cr, tip, tip_y0);
    cairo_line_to(cr, tip, tip_y1);
    cairo_line_to(cr, shoulder, y1);
    cairo_line_to(cr, x0, y1);
    cairo_close_path(cr);
    cairo_pattern_t* g = vertical_gradient(y0, y1, shade);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// ---------------------------------------------------------------- suction

void draw_suction_face(cairo_t* cr) {
    bezel(cr, kDialCx, kDialCy, 150, 141);
    face_disc(cr, kDialCx, kDialCy, 141, 20);
    const Dial& d = suction_dial();
    const Vec c = pivot_centre(d);
    // green band of normal operating suction
    set_rgb(cr, 40, 176, 76);
    arc_band(cr, c, angle_for(d, 4.5), angle_for(d, 5.5), 110, 116);
    set_rgb(cr, 240, 240, 236);
    for (int half = 4; half <= 16; ++half) {
        const double v = half / 2.0;
        const bool whole = half % 2 == 0;
        radial_tick(cr, c, angle_for(d, v), whole ? 102 : 110, 127, whole ? 3.8 : 2.2);
    }
    char label[2] = {0, 0};
    for (int v = 3; v <= 6; ++v) {
        const Vec u = direction(angle_for(d, v));
        label[0] = static_cast<char>('0' + v);
        text_centred(cr, Font::SansBold, 15, c.x + u.x * 90, c.y + u.y * 90, label);
    }
    text_centred(cr, Font::CondensedBold, 14, c.x, 140, "INSTRUMENT AIR");
    text_centred(cr, Font::Condensed, 12, c.x, 236, "INCHES MERCURY");
    // pivot boss under the needle's dark end
    pivot_cap(cr, c, 11, 4, {96, 96, 102}, {20, 20, 23});
    glass_sheen(cr, kDialCx, kDialCy, 141);
    screw(cr, 277, 26, 10.5, 120, 0.7);
}

void draw_suction_pointer(cairo_t* cr) {
    // bar rows 5 to 17, pointed tip ending in column 116
    pointed_bar(cr, 0, 5, 18, 96, 117, 11.1, 11.9,
                {.top = {250, 250, 250}, .mid_at = 0.45, .mid = {226, 226, 228}, .bottom = {168, 168, 172}});
    // the dark end at the pivot
    cairo_rectangle(cr, 0, 5, 4, 13);
    set_rgb(cr, 44, 44, 48);
    cairo_fill(cr);
}

}  // namespace

Bitmap fuel_pointer() {
    Canvas cv(138, 21);
    cairo_t* cr = cv.cr();
    // dark hub, columns 0 to 34 in every row; shaded as a rounded counterweight
    cairo_rectangle(cr, 0, 0, 35, 21);
    cairo_pattern_t* hub = cairo_pattern_create_linear(0, 0, 0, 21);
    add_stop(hub, 0.0, 30, 30, 33);
    add_stop(hub, 0.3, 62, 62, 67);
    add_stop(hub, 1.0, 16, 16, 18);
    cairo_set_source(cr, hub);
    cairo_fill(cr);
    cairo_pattern_destroy(hub);
    cairo_arc(cr, 21, 10.5, 19, kPi * 0.62, kPi * 1.38);
    set_rgb(cr, 88, 88, 94, 0.7);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // pivot rivet at (8, 5)
    cairo_arc(cr, 8.5, 5.5, 3.2, 0, 2 * kPi);
    set_rgb(cr, 92, 92, 98);
    cairo_fill(cr);
    cairo_arc(cr, 8.5, 5.5, 1.6, 0, 2 * kPi);
    set_rgb(cr, 20, 20, 22);
    cairo_fill(cr);
    // light grey bar, rows 4 to 16 (centre row 10), tip in column 137
    pointed_bar(cr, 35, 4, 17, 112, 138, 10.05, 10.95,
                {.top = {236, 236, 238}, .mid_at = 0.4, .mid = {212, 212, 216}, .bottom = {160, 160, 166}});
    return quantize(flatten(cv));
}

std::vector<Output> tarvo5_bitmaps() {
    std::vector<Output> out;
    auto add = [&out](int id, Bitmap bm) { out.push_back({path5(id), id, std::move(bm)}); };

    // family A lever, down and up; the up picture is kept to 224 colours so
    // that the blue-tipped family C can share its pixels
    Bitmap lever_down, lever_up;
    Flat plain_down, plain_up, tip_down, tip_up;
    for (bool up : {false, true}) {
        Canvas plain(75, 73), tipped(75, 73);
        draw_bat_lever(plain.cr(), up, false);
        draw_bat_lever(tipped.cr(), up, true);
        (up ? plain_up : plain_down) = flatten(plain);
        (up ? tip_up : tip_down) = flatten(tipped);
        (up ? lever_up : lever_down) = quantize(up ? plain_up : plain_down, {.max_colours = 224, .exact = {}});
    }
    // family C: only the pixels that the blue cap changes get new colours
    auto blue_tipped = [](const Bitmap& base, const Flat& tipped, const Flat& plain_flat) {
        std::vector<std::uint8_t> changed(tipped.colour.size(), 0);
        for (std::size_t i = 0; i < changed.size(); ++i)
            changed[i] = tipped.opaque[i] && !(tipped.colour[i] == plain_flat.colour[i]);
        return requantize_region(base, tipped, changed);
    };
    Bitmap down256 = lever_down;
    down256.palette.resize(256, kTransparent);

    add(tarvo5_bitmap::kSwitchABase, solid_black(75, 73, 24));
    add(tarvo5_bitmap::kSwitchALever, down256);
    add(tarvo5_bitmap::kSwitchALeverUp, to_24bit(lever_up));

    add(tarvo5_bitmap::kFuelFace, drawn(302, 302, draw_fuel_face));
    add(tarvo5_bitmap::kFuelPointer, fuel_pointer());
    add(tarvo5_bitmap::kFuelPlate, drawn(302, 302, draw_fuel_plate));

    const Bitmap plate = drawn(64, 105, draw_lever_plate);
    static const KnobColours kBlackKnob{{16, 16, 18}, {44, 44, 48}, {104, 104, 110}};
    static const KnobColours kBlueKnob{{12, 26, 84}, {36, 76, 176}, {110, 156, 240}};
    static const KnobColours kRedKnob{{84, 12, 12}, {176, 34, 30}, {248, 120, 104}};
    auto knob = [](const KnobColours& k, int colours) {
        Canvas cv(60, 73);
        draw_knob(cv.cr(), k);
        return quantize(flatten(cv), {.max_colours = colours, .exact = {}});
    };
    add(tarvo5_bitmap::kThrottlePlate, plate);
    add(tarvo5_bitmap::kThrottleKnob, knob(kBlackKnob, 255));   // the one bitmap with a 255-colour palette
    add(tarvo5_bitmap::kPropPlate, plate);
    add(tarvo5_bitmap::kPropKnob, knob(kBlueKnob, 256));
    add(tarvo5_bitmap::kMixturePlate, plate);
    add(tarvo5_bitmap::kMixtureKnob, knob(kRedKnob, 256));

    add(tarvo5_bitmap::kSwitchCBase, solid_black(75, 73, 8));
    add(tarvo5_bitmap::kSwitchCLever, blue_tipped(lever_down, tip_down, plain_down));
    add(tarvo5_bitmap::kSwitchCLeverUp, blue_tipped(lever_up, tip_up, plain_up));

    add(tarvo5_bitmap::kClockFace, drawn(302, 302, draw_clock_face, {.exact = {kLcd}}));
    add(tarvo5_bitmap::kSuctionFace, drawn(302, 315, draw_suction_face));
    add(tarvo5_bitmap::kSuctionPointer, drawn(137, 23, draw_suction_pointer));

    add(tarvo5_bitmap::kSwitchBBase, solid_black(75, 73, 24));
    add(tarvo5_bitmap::kSwitchBLever, mirrored(down256));
    add(tarvo5_bitmap::kSwitchBLeverUp, mirrored(to_24bit(lever_up)));

    add(tarvo5_bitmap::kSwitchDBase, solid_black(57, 95, 8));
    for (bool up : {false, true}) {
        Canvas cv(57, 95);
        draw_headon_lever(cv.cr(), up);
        add(up ? tarvo5_bitmap::kSwitchDLeverUp : tarvo5_bitmap::kSwitchDLever, quantize(flatten(cv)));
    }
    add(tarvo5_bitmap::kWindowToggleBase, solid_black(50, 50, 8));
    check_as_listed(out, tarvo5_bitmap::kAll, "tarvo5");
    return out;
}

}  // namespace art

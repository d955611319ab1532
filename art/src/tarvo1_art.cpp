// Pictures of the tarvo1 module: turn coordinator, manifold pressure and fuel
// flow, flap handle, engine cluster and exhaust gas temperature.
#include "art.h"
#include "paint.h"
#include "tarvo1_bitmaps.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace art {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCx = 151.0, kCy = 151.0;

std::string path1(int id) { return listed_path("tarvo1", tarvo1_bitmap::kAll, id); }

void fill_circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
}

// The module's pivot caps, lit from 0.35 of the radius up and left of the centre.
void dark_pivot_cap(cairo_t* cr, Vec c, double r) {
    pivot_cap(cr, c, r, r * 0.35, {100, 100, 106}, {22, 22, 25});
}

// ---------------------------------------------------------------- turn coordinator

constexpr Rgb kSymbolGrey{172, 172, 180};

// The inclinometer tube lies along the ball's path: the ball's top-left corner
// moves 0.5625 px across and 0.0625 px down per unit, so the tube drops one
// pixel for every nine to the right.
constexpr double kTubeSlope = 0.0625 / 0.5625;
constexpr Vec kBallCentre{138 + 13.5, 200 + 18.5};

void tube_path(cairo_t* cr, double half_len, double half_h) {
    cairo_save(cr);
    cairo_translate(cr, kBallCentre.x, kBallCentre.y);
    cairo_rotate(cr, std::atan(kTubeSlope));
    cairo_new_path(cr);
    const double r = half_h;
    cairo_arc(cr, half_len - r, 0, r, -kPi / 2, kPi / 2);
    cairo_arc(cr, -half_len + r, 0, r, kPi / 2, 3 * kPi / 2);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void draw_turn_face(cairo_t* cr) {
    bezel(cr, kCx, kCy, 150, 140);
    face_disc(cr, kCx, kCy, 140, 22);
    const Dial& d = turn_dial();
    const Vec c = pivot_centre(d);
    set_rgb(cr, 244, 244, 240);
    // wings-level marks at 9 and 3 o'clock
    for (double a : {-90.0, 90.0}) radial_tick(cr, c, a, 97, 126, 5.0);
    // standard-rate marks: the ray through each inner table point carries the
    // right wing's mark on its own side and the left wing's on the other
    const double rate_right = angle_of(d, d.points[2]);          // +546
    const double rate_left = angle_of(d, d.points[1]) + 180.0;   // -546, other wing
    for (double a : {rate_right, rate_left}) radial_tick(cr, c, a, 97, 126, 5.0);
    // L and R under the rate marks
    const Vec l = direction(rate_left - 13), r = direction(rate_right + 13);
    text_centred(cr, Font::SansBold, 20, c.x + l.x * 114, c.y + l.y * 114, "L");
    text_centred(cr, Font::SansBold, 20, c.x + r.x * 114, c.y + r.y * 114, "R");
    text_centred(cr, Font::CondensedBold, 16, c.x, 60, "TURN COORDINATOR");
    text_centred(cr, Font::CondensedBold, 14, c.x, 268, "2 MIN");
    text_centred(cr, Font::Condensed, 9, c.x, 83, "D.C. ELEC.");
    // flag window's recess (the flag itself is drawn over it)
    cairo_rectangle(cr, 195, 124, 29, 35);
    set_rgb(cr, 12, 12, 14);
    cairo_fill(cr);
    // inclinometer: dark mount, glass tube, liquid, reference wires
    tube_path(cr, 78, 23);
    cairo_pattern_t* mount = cairo_pattern_create_linear(0, 190, 0, 250);
    add_stop(mount, 0.0, 12, 12, 14);
    add_stop(mount, 1.0, 70, 70, 76);
    cairo_set_source(cr, mount);
    cairo_fill(cr);
    cairo_pattern_destroy(mount);
    tube_path(cr, 75, 20);
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, 198, 0, 240);
    add_stop(glass, 0.0, 236, 236, 226);
    add_stop(glass, 0.45, 206, 206, 194);
    add_stop(glass, 1.0, 150, 150, 138);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    cairo_save(cr);
    tube_path(cr, 75, 20);
    cairo_clip(cr);
    // glint along the upper side of the glass
    cairo_save(cr);
    cairo_translate(cr, kBallCentre.x, kBallCentre.y);
    cairo_rotate(cr, std::atan(kTubeSlope));
    cairo_rectangle(cr, -62, -15.5, 124, 2.6);
    set_rgb(cr, 255, 255, 255, 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
    // reference wires in columns 132-133 and 163-164
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    set_rgb(cr, 20, 20, 22);
    cairo_rectangle(cr, 132, 180, 2, 80);
    cairo_rectangle(cr, 163, 180, 2, 80);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_restore(cr);
    glass_sheen(cr, kCx, kCy, 140);
    screw(cr, 24, 24, 11, 30);
    screw(cr, 278, 24, 11, 150);
}

void draw_ball(cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, 13.5, 18.5);
    cairo_scale(cr, 13.5, 18.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(9, 11, 1, 13.5, 18.5, 19);
    add_stop(g, 0.0, 74, 74, 80);
    add_stop(g, 0.4, 26, 26, 29);
    add_stop(g, 1.0, 12, 12, 14);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void draw_flag(cairo_t* cr) {
    // lighter edges left and right, dark slot between; no pixel is left empty
    cairo_rectangle(cr, 0, 0, 25, 31);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 25, 0);
    add_stop(g, 0.0, 150, 150, 156);
    add_stop(g, 0.14, 96, 96, 102);
    add_stop(g, 0.2, 16, 16, 18);
    add_stop(g, 0.8, 16, 16, 18);
    add_stop(g, 0.86, 96, 96, 102);
    add_stop(g, 1.0, 58, 58, 62);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_rectangle(cr, 5, 0, 15, 3);
    set_rgb(cr, 10, 10, 12, 0.8);
    cairo_fill(cr);
}

void draw_airplane(cairo_t* cr) {
    set_rgb(cr, kSymbolGrey.r, kSymbolGrey.g, kSymbolGrey.b);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, 0, 14, 179, 5);   // wings, rows 14 to 18
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    // tailplane and fin above the fuselage
    cairo_rectangle(cr, 66, 6, 48, 3.6);
    cairo_fill(cr);
    cairo_move_to(cr, 87.2, 0);
    cairo_line_to(cr, 91.8, 0);
    cairo_line_to(cr, 93.5, 12);
    cairo_line_to(cr, 85.5, 12);
    cairo_close_path(cr);
    cairo_fill(cr);
    // fuselage seen from behind, with a faint highlight and the pivot
    fill_circle(cr, 89.5, 17.5, 9.5);
    cairo_arc(cr, 89.5, 17.5, 7.2, kPi * 1.05, kPi * 1.6);
    set_rgb(cr, 222, 222, 230);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    set_rgb(cr, 120, 120, 128);
    fill_circle(cr, 89.5, 17.5, 2.4);
}

// ---------------------------------------------------------------- manifold pressure / fuel flow

void draw_manff_face(cairo_t* cr) {
    bezel(cr, kCx, kCy, 150, 140);
    face_disc(cr, kCx, kCy, 140, 20);
    const Vec c = pivot_centre(manifold_dial());
    const Dial& mp = manifold_dial();
    const Dial& ff = fuel_flow_dial();
    // divider through the centre, above and below the pivot
    set_rgb(cr, 210, 210, 206);
    cairo_rectangle(cr, 149, 16, 3, 268);
    cairo_fill(cr);
    // green arcs, then the red marks at the ends of the manifold band
    set_rgb(cr, 40, 176, 76);
    arc_band(cr, c, angle_for(mp, 15), angle_for(mp, 30), 106, 113);
    arc_band(cr, c, angle_for(ff, 7), angle_for(ff, 24), 106, 113);
    set_rgb(cr, 226, 40, 36);
    for (double v : {15.0, 30.0}) radial_tick(cr, c, angle_for(mp, v), 103, 116, 3.2);
    // manifold pressure: a tick every inch, numbered every five to 30
    set_rgb(cr, 242, 242, 238);
    for (int v = 10; v <= 35; ++v) {
        const bool major = v % 5 == 0;
        radial_tick(cr, c, angle_for(mp, v), major ? 112 : 119, 130, major ? 3.6 : 2.0);
    }
    char label[8];
    for (int v = 10; v <= 30; v += 5) {
        const Vec u = direction(angle_for(mp, v));
        std::snprintf(label, sizeof label, "%d", v);
        text_centred(cr, Font::SansBold, 17, c.x + u.x * 93, c.y + u.y * 93, label);
    }
    // fuel flow: numbered every 2 gal/hr, a short tick at each odd value
    for (int v = 4; v <= 24; ++v) {
        const bool major = v % 2 == 0;
        radial_tick(cr, c, angle_for(ff, v), major ? 112 : 120, 130, major ? 3.2 : 1.8);
    }
    for (int v = 4; v <= 24; v += 2) {
        const Vec u = direction(angle_for(ff, v));
        std::snprintf(label, sizeof label, "%d", v);
        text_centred(cr, Font::CondensedBold, 14, c.x + u.x * 96, c.y + u.y * 96, label);
    }
    text_centred(cr, Font::CondensedBold, 13, 106, 117, "MAN");
    text_centred(cr, Font::CondensedBold, 13, 106, 132, "PRESS");
    text_centred(cr, Font::Condensed, 9, 106, 184, "INCHES OF");
    text_centred(cr, Font::Condensed, 9, 106, 195, "MERCURY");
    text_centred(cr, Font::CondensedBold, 13, 195, 117, "FUEL");
    text_centred(cr, Font::CondensedBold, 13, 195, 132, "FLOW");
    text_centred(cr, Font::Condensed, 10, 194, 188, "GAL/HR");
    dark_pivot_cap(cr, c, 15);
    glass_sheen(cr, kCx, kCy, 140);
    screw(cr, 24, 24, 11, 60);
    screw(cr, 278, 24, 11, 10);
}

// ---------------------------------------------------------------- flap handle

constexpr Vec kFlapBoss{67.5, 88.5};   // pivot boss: rows 61 to 115
constexpr double kFlapBossR = 27.5;

void rounded_rect(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0 + r, y0);
    cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, kPi / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, kPi / 2, kPi);
    cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The white moulded knob: its thick lower edge, then the flat face with a
// lit rim and grip grooves. `edge` is the visible thickness below the face.
void flap_knob(cairo_t* cr, double x0, double y0, double x1, double y1, double r, double edge) {
    rounded_rect(cr, x0, y0, x1, y1, r);
    cairo_pattern_t* side = cairo_pattern_create_linear(0, y0, 0, y1);
    add_stop(side, 0.0, 200, 200, 196);
    add_stop(side, 1.0, 118, 118, 114);
    cairo_set_source(cr, side);
    cairo_fill(cr);
    cairo_pattern_destroy(side);
    const double fy1 = y1 - edge;
    rounded_rect(cr, x0 + 1, y0, x1 - 1, fy1, r);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y0, 0, fy1);
    add_stop(face, 0.0, 255, 255, 253);
    add_stop(face, 0.55, 238, 238, 234);
    add_stop(face, 1.0, 204, 204, 198);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    rounded_rect(cr, x0 + 2, y0 + 1, x1 - 2, fy1 - 1, r - 1);
    set_rgb(cr, 255, 255, 255, 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    for (int i = 1; i <= 3; ++i) {
        const double y = y0 + (fy1 - y0) * i / 4.0;
        cairo_move_to(cr, x0 + 12, y);
        cairo_line_to(cr, x1 - 12, y);
    }
    set_rgb(cr, 150, 150, 146, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    for (int i = 1; i <= 3; ++i) {
        const double y = y0 + (fy1 - y0) * i / 4.0 + 1.1;
        cairo_move_to(cr, x0 + 12, y);
        cairo_line_to(cr, x1 - 12, y);
    }
    set_rgb(cr, 255, 255, 255, 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    rounded_rect(cr, x0, y0, x1, y1, r);
    set_rgb(cr, 90, 90, 88);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// Chrome lever arm, slightly tapered toward the knob.
void flap_arm(cairo_t* cr, double y_knob, double half_w) {
    const double y_boss = kFlapBoss.y;
    cairo_new_path(cr);
    cairo_move_to(cr, kFlapBoss.x - half_w, y_boss);
    cairo_line_to(cr, kFlapBoss.x - half_w * 0.75, y_knob);
    cairo_line_to(cr, kFlapBoss.x + half_w * 0.75, y_knob);
    cairo_line_to(cr, kFlapBoss.x + half_w, y_boss);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(kFlapBoss.x - half_w, 0, kFlapBoss.x + half_w, 0);
    add_stop(g, 0.0, 40, 40, 44);
    add_stop(g, 0.22, 180, 182, 188);
    add_stop(g, 0.34, 252, 252, 254);
    add_stop(g, 0.5, 170, 172, 178);
    add_stop(g, 1.0, 44, 44, 50);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

void flap_boss(cairo_t* cr) {
    const Vec b = kFlapBoss;
    cairo_arc(cr, b.x, b.y, kFlapBossR, 0, 2 * kPi);
    cairo_pattern_t* g = cairo_pattern_create_radial(b.x - 9, b.y - 10, 2, b.x, b.y, kFlapBossR);
    add_stop(g, 0.0, 250, 250, 252);
    add_stop(g, 0.45, 168, 170, 176);
    add_stop(g, 0.85, 84, 86, 92);
    add_stop(g, 1.0, 46, 46, 50);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // turned rings on the boss face
    for (double r : {kFlapBossR - 5, kFlapBossR - 11}) {
        cairo_arc(cr, b.x, b.y, r, 0, 2 * kPi);
        cairo_pattern_t* ring = cairo_pattern_create_linear(b.x - r, b.y - r, b.x + r, b.y + r);
        add_stop(ring, 0.0, 60, 60, 66, 0.9);
        add_stop(ring, 1.0, 240, 240, 244, 0.9);
        cairo_set_source(cr, ring);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        cairo_pattern_destroy(ring);
    }
    dark_pivot_cap(cr, b, 8);
    screw(cr, b.x, b.y, 5.5, 45, 1.1);
}

// The shadow that the handle throws on the panel, down and to the right.
void flap_shadow(cairo_t* cr, double x0, double y0, double x1, double y1, double arm_top, double arm_bottom) {
    cairo_save(cr);
    cairo_translate(cr, 4, 5);
    rounded_rect(cr, x0, y0, x1, y1, 8);
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, kFlapBoss.x - 7, arm_top, 14, arm_bottom - arm_top);
    cairo_new_sub_path(cr);
    cairo_arc(cr, kFlapBoss.x, kFlapBoss.y, kFlapBossR, 0, 2 * kPi);
    set_rgb(cr, 22, 22, 24, 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
}

void draw_flap(cairo_t* cr, int state) {
    // the drawn rows of each state are fixed: clip to them
    static const int rows[3][2] = {{2, 116}, {26, 115}, {61, 175}};
    cairo_rectangle(cr, 0, rows[state][0], 135, rows[state][1] - rows[state][0]);
    cairo_clip(cr);
    if (state == 0) {
        flap_shadow(cr, 20, 2, 115, 40, 36, kFlapBoss.y);
        flap_arm(cr, 36, 7);
        flap_boss(cr);
        flap_knob(cr, 20, 2, 115, 40, 8, 6);
    } else if (state == 1) {
        // the knob turned toward the viewer shows only its thick edge
        flap_shadow(cr, 16, 26, 119, 46, 44, kFlapBoss.y);
        flap_arm(cr, 44, 8);
        flap_boss(cr);
        flap_knob(cr, 16, 26, 119, 46, 6, 12);
    } else {
        flap_shadow(cr, 20, 137, 115, 175, kFlapBoss.y, 140);
        flap_arm(cr, 140, 7);
        flap_boss(cr);
        flap_knob(cr, 20, 137, 115, 175, 8, 6);
    }
    cairo_new_path(cr);
}

// ---------------------------------------------------------------- engine cluster

struct ClusterDial {
    const Dial& (*dial)();
    const char* numbers[9];   // per tick, or nullptr
    int tick_colour[9];       // 0 white, 1 yellow, 2 red
};

// Tick k (1 to 9) of each dial lies on the ray through its table point where
// the table names it; the others fall between their neighbours.
const ClusterDial kClusterDials[4] = {
    {cht_dial, {"50", nullptr, "100", nullptr, "150", nullptr, "200", nullptr, "250"}, {0, 0, 0, 0, 0, 0, 0, 0, 2}},
    {oil_temp_dial, {"0", nullptr, "25", nullptr, "50", "75", "100", nullptr, "125"}, {0, 0, 0, 1, 0, 0, 0, 0, 2}},
    {amps_dial, {"DIS", nullptr, nullptr, nullptr, "0", nullptr, nullptr, nullptr, "CHG"}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {oil_press_dial, {"0", nullptr, "25", nullptr, "50", nullptr, "75", nullptr, "100"}, {0, 0, 0, 0, 0, 0, 0, 0, 2}},
};
// which tick each table point sits on
const int kTickOfPoint[4][6] = {{1, 3, 5, 7, 9}, {1, 3, 5, 6, 7, 9}, {1, 5, 9}, {1, 3, 5, 7, 9}};

std::array<double, 9> tick_angles(int which) {
    const Dial& d = kClusterDials[which].dial();
    std::array<double, 10> at{};
    std::array<bool, 10> known{};
    for (std::size_t i = 0; i < d.points.size(); ++i) {
        at[kTickOfPoint[which][i]] = angle_of(d, d.points[i]);
        known[kTickOfPoint[which][i]] = true;
    }
    for (int k = 1; k <= 9; ++k) {
        if (known[k]) continue;
        int lo = k - 1, hi = k + 1;
        while (!known[lo]) --lo;
        while (!known[hi]) ++hi;
        at[k] = at[lo] + (at[hi] - at[lo]) * (k - lo) / double(hi - lo);
    }
    std::array<double, 9> out{};
    for (int k = 1; k <= 9; ++k) out[k - 1] = at[k];
    return out;
}

// The cover bands, each rising in an arch under both of its windows.
void cluster_band_path(cairo_t* cr, double top, double bottom) {
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, 0, top, 400, bottom - top);
    for (double cx : {95.5, 295.5}) {
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, top + 0.5);
        cairo_scale(cr, 80.0, 29.5);
        cairo_arc(cr, 0, 0, 1, kPi, 2 * kPi);
        cairo_restore(cr);
        cairo_close_path(cr);
    }
}
void cluster_bands_path(cairo_t* cr) {
    cairo_new_path(cr);
    cluster_band_path(cr, 113, 209);
    cluster_band_path(cr, 312, 400);
}

void window_path(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
    rounded_rect(cr, x0, y0, x1, y1, r);
}

// The plate itself: brushed dark metal with labels and eight screws. The
// face and the cover both draw it, so the cover matches the face exactly.
void draw_cluster_plate(cairo_t* cr) {
    brushed_metal(cr, 0, 0, 400, 400, 52, 305, 5.0);
    cairo_pattern_t* light = cairo_pattern_create_linear(0, 0, 0, 400);
    add_stop(light, 0.0, 255, 255, 255, 0.07);
    add_stop(light, 1.0, 0, 0, 0, 0.18);
    cairo_rectangle(cr, 0, 0, 400, 400);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    // bevelled outer edge
    cairo_rectangle(cr, 1, 1, 398, 398);
    cairo_set_line_width(cr, 2);
    set_rgb(cr, 120, 120, 126, 0.6);
    cairo_stroke(cr);
    // lit upper edge of each band
    cairo_save(cr);
    cluster_bands_path(cr);
    cairo_clip_preserve(cr);
    cairo_set_line_width(cr, 3.0);
    set_rgb(cr, 150, 150, 156, 0.55);
    cairo_stroke(cr);
    cairo_restore(cr);
    set_rgb(cr, 236, 236, 232);
    text_centred(cr, Font::CondensedBold, 15, 95.5, 134, "CYL TEMP");
    text_centred(cr, Font::CondensedBold, 15, 295.5, 134, "OIL TEMP");
    text_centred(cr, Font::Condensed, 10, 95.5, 151, "\u00B0C");
    text_centred(cr, Font::Condensed, 10, 295.5, 151, "\u00B0C");
    text_centred(cr, Font::CondensedBold, 15, 95.5, 333, "AMPS");
    text_centred(cr, Font::CondensedBold, 15, 295.5, 333, "OIL PRESS");
    text_centred(cr, Font::Condensed, 11, 295.5, 350, "PSI");
    for (const Vec s : {Vec{16, 190}, Vec{195.5, 130}, Vec{195.5, 190}, Vec{384, 190}, Vec{16, 384},
                        Vec{195.5, 330}, Vec{195.5, 384}, Vec{384, 384}})
        screw(cr, s.x, s.y, 7.5, s.x * 3 + s.y, 0.9);
}

// The cover: the plate seen through the two bands only.
void draw_cluster_cover(cairo_t* cr) {
    cairo_save(cr);
    cluster_bands_path(cr);
    cairo_clip(cr);
    draw_cluster_plate(cr);
    cairo_restore(cr);
}

void draw_cluster_face(cairo_t* cr) {
    draw_cluster_plate(cr);
    for (int which = 0; which < 4; ++which) {
        const ClusterDial& cd = kClusterDials[which];
        const Vec c = pivot_centre(cd.dial());
        const double x0 = c.x - 91, x1 = c.x + 91, y0 = c.y - 136, y1 = c.y - 20;
        // recessed window: a dark lip, then the face
        cairo_save(cr);
        window_path(cr, x0 - 3, y0 - 3, x1 + 3, y1 + 3, 13);
        cairo_pattern_t* lip = cairo_pattern_create_linear(0, y0, 0, y1);
        add_stop(lip, 0.0, 12, 12, 14);
        add_stop(lip, 1.0, 90, 90, 96);
        cairo_set_source(cr, lip);
        cairo_fill(cr);
        cairo_pattern_destroy(lip);
        window_path(cr, x0, y0, x1, y1, 10);
        cairo_clip(cr);
        cairo_pattern_t* face = cairo_pattern_create_radial(c.x, c.y - 80, 10, c.x, c.y - 60, 110);
        add_stop(face, 0.0, 34, 34, 37);
        add_stop(face, 1.0, 16, 16, 18);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_set_source(cr, face);
        cairo_fill(cr);
        cairo_pattern_destroy(face);
        // inner shadow along the top of the window
        cairo_rectangle(cr, x0, y0, x1 - x0, 5);
        set_rgb(cr, 8, 8, 8, 0.5);
        cairo_fill(cr);
        const auto ticks = tick_angles(which);
        set_rgb(cr, 40, 176, 76);
        arc_band(cr, c, ticks[2], ticks[7], 94, 99);
        for (int k = 0; k < 9; ++k) {
            const int col = cd.tick_colour[k];
            if (col == 0) set_rgb(cr, 244, 244, 240);
            else if (col == 1) set_rgb(cr, 244, 206, 40);
            else set_rgb(cr, 232, 44, 36);
            const bool major = cd.numbers[k] != nullptr;
            radial_tick(cr, c, ticks[k], major ? 98 : 103, 116, major ? 3.4 : 2.4);
        }
        set_rgb(cr, 244, 244, 240);
        for (int k = 0; k < 9; ++k) {
            if (!cd.numbers[k]) continue;
            const Vec u = direction(ticks[k]);
            text_centred(cr, Font::CondensedBold, 11, c.x + u.x * 124, c.y + u.y * 124, cd.numbers[k]);
        }
        glass_sheen(cr, c.x, c.y - 70, 95);
        cairo_restore(cr);
    }
    // the bands repeat on the face so that it reads whole by itself
    draw_cluster_cover(cr);
}

void draw_cluster_needle(cairo_t* cr) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, 0, 1, 110, 7);   // rows 1 to 7
    set_rgb(cr, 255, 255, 255);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
}

// ---------------------------------------------------------------- exhaust gas temperature

constexpr double kEgtRimOuter = 141.8, kEgtRimInner = 131.5;   // lowest drawn row 292

void egt_plate_path(cairo_t* cr) {
    const Vec p = pivot_centre(egt_dial());
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 222, 302, 80);
    cairo_new_sub_path(cr);
    cairo_arc(cr, p.x, p.y, 52.3, 0, 2 * kPi);   // arch top in row 158
}

// What the cover repeats: the lower part of the bezel and the plate over the
// lower glass with its central arch and a small grey name plate.
void draw_egt_lower(cairo_t* cr) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 158, 302, 144);
    cairo_clip(cr);
    cairo_save(cr);
    cairo_arc(cr, kCx, kCy, kEgtRimOuter, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, kCx, kCy, kEgtRimInner, 2 * kPi, 0);
    cairo_clip(cr);
    bezel(cr, kCx, kCy, kEgtRimOuter, kEgtRimInner);
    cairo_restore(cr);
    cover_plate(cr, {kCx, kCy}, kEgtRimInner, egt_plate_path, 158, 292,
                {.fill = {.top = {54, 55, 59}, .mid_at = 0.4, .mid = {36, 37, 40}, .bottom = {20, 20, 23}},
                 .bevel = {100, 100, 106}, .edge = {156, 156, 162}});
    dark_pivot_cap(cr, pivot_centre(egt_dial()), 12);
    // small grey name plate
    window_path(cr, 113, 240, 174, 258, 3);
    cairo_pattern_t* np = cairo_pattern_create_linear(0, 240, 0, 258);
    add_stop(np, 0.0, 176, 176, 180);
    add_stop(np, 1.0, 112, 112, 118);
    cairo_set_source(cr, np);
    cairo_fill(cr);
    cairo_pattern_destroy(np);
    set_rgb(cr, 30, 30, 34);
    text_centred(cr, Font::CondensedBold, 10, 143.5, 249, "\u00B0F");
    cairo_restore(cr);
}

void draw_egt_face(cairo_t* cr) {
    bezel(cr, kCx, kCy, kEgtRimOuter, kEgtRimInner);
    face_disc(cr, kCx, kCy, kEgtRimInner, 20);
    const Dial& d = egt_dial();
    const Vec c = pivot_centre(d);
    set_rgb(cr, 242, 242, 238);
    const double a0 = angle_for(d, 500), a1 = angle_for(d, 1700);
    arc_band(cr, c, a0, a1, 113, 115.5);
    for (int v = 500; v <= 1700; v += 100) {
        const bool mid = v == 1100;
        radial_tick(cr, c, angle_for(d, v), mid ? 108 : 113, 133, mid ? 4.0 : 3.0);
    }
    text_centred(cr, Font::SansBold, 26, c.x, 118, "EGT");
    text_centred(cr, Font::CondensedBold, 12, c.x, 142, "25\u00B0 F DIV");
    glass_sheen(cr, kCx, kCy, kEgtRimInner);
    draw_egt_lower(cr);
    screw(cr, 266, 34, 10.5, 70, 0.8);
}

}  // namespace

std::vector<Output> tarvo1_bitmaps() {
    std::vector<Output> out;
    auto add = [&out](int id, Bitmap bm) { out.push_back({path1(id), id, std::move(bm)}); };
    add(tarvo1_bitmap::kTurnFace, drawn(302, 302, draw_turn_face));
    add(tarvo1_bitmap::kTurnBall, drawn(27, 37, draw_ball));
    add(tarvo1_bitmap::kTurnFlag, drawn(25, 31, draw_flag));
    add(tarvo1_bitmap::kTurnAirplane, drawn(179, 40, draw_airplane, {.exact = {kSymbolGrey}}));
    add(tarvo1_bitmap::kManFFFace, drawn(302, 302, draw_manff_face));
    add(tarvo1_bitmap::kManFFPointer, fuel_pointer());
    add(tarvo1_bitmap::kFlapBase, solid_black(135, 220, 8));
    for (int state = 0; state < 3; ++state) {
        Canvas cv(135, 220);
        draw_flap(cv.cr(), state);
        add(tarvo1_bitmap::kFlapUp + state, quantize(flatten(cv)));  // up, half, down
    }
    add(tarvo1_bitmap::kEngineFace, drawn(400, 400, draw_cluster_face));
    add(tarvo1_bitmap::kEngineNeedle, drawn(110, 9, draw_cluster_needle, {.exact = {{255, 255, 255}}}));
    add(tarvo1_bitmap::kEngineCover, drawn(400, 400, draw_cluster_cover));
    add(tarvo1_bitmap::kEgtFace, drawn(302, 315, draw_egt_face));
    add(tarvo1_bitmap::kEgtPointer, fuel_pointer());
    add(tarvo1_bitmap::kEgtLower, drawn(302, 302, draw_egt_lower));
    check_as_listed(out, tarvo1_bitmap::kAll, "tarvo1");
    return out;
}

}  // namespace art

// Drawing helpers shared by every picture: colours, fonts, bezels, screws,
// scale marks and lettering.
#pragma once

#include "calibration.h"
#include "image.h"

#include <cairo.h>

namespace art {

enum class Font { Sans, SansBold, Condensed, CondensedBold };

void set_rgb(cairo_t* cr, int r, int g, int b, double alpha = 1.0);
void add_stop(cairo_pattern_t* p, double offset, int r, int g, int b, double alpha = 1.0);

// Sets a DejaVu face at a pixel size with grey anti-aliasing and full hinting.
void use_font(cairo_t* cr, Font font, double size);
// Draws text centred on (x, y) by its ink box; the origin is rounded to whole
// pixels so that hinted glyphs stay crisp.
void text_centred(cairo_t* cr, Font font, double size, double x, double y, const char* text);
// Text whose left ink edge is at x, vertically centred on y.
void text_left(cairo_t* cr, Font font, double size, double x, double y, const char* text);
double text_width(cairo_t* cr, Font font, double size, const char* text);

// Unit direction of an angle measured clockwise from straight up.
struct Vec { double x, y; };
Vec direction(double angle_deg);

// Needle rotation centre in continuous coordinates: the middle of the pivot pixel.
inline Vec pivot_centre(const Dial& d) { return {d.pivot_x + 0.5, d.pivot_y + 0.5}; }

// A radial stroke from r0 to r1 along the ray at angle_deg from `centre`.
void radial_tick(cairo_t* cr, Vec centre, double angle_deg, double r0, double r1, double width);
// A filled band between two radii, between two angles (clockwise from up).
void arc_band(cairo_t* cr, Vec centre, double a0_deg, double a1_deg, double r0, double r1);

// A round instrument bezel of black-painted metal: a rounded outer lip lit
// from the upper left and a shadowed inner step down to the glass.
void bezel(cairo_t* cr, double cx, double cy, double r_outer, double r_inner);
// A dark instrument face disc with a faint central lift.
void face_disc(cairo_t* cr, double cx, double cy, double r, int base = 20);
// A faint reflection of the cover glass, clipped to the current clip.
void glass_sheen(cairo_t* cr, double cx, double cy, double r);
// A domed pivot cap of radius r at c, a radial shade from `light` at a point
// `light_offset` up and left of the centre out to `dark` at the rim.
void pivot_cap(cairo_t* cr, Vec c, double r, double light_offset, Rgb light, Rgb dark);
// A slotted round screw head sitting in a small countersink.
void screw(cairo_t* cr, double x, double y, double r, double slot_deg, double brightness = 1.0);

// Brushed dark-grey metal: a vertical light falloff with fine horizontal
// streaks from a fixed-seed generator, painted inside the current clip.
void brushed_metal(cairo_t* cr, double x, double y, double w, double h, int base, unsigned seed,
                   double streak = 6.0);

// A top-to-bottom gradient of three colours, the middle one at `mid_at`.
struct VerticalShade {
    Rgb top;
    double mid_at;
    Rgb mid, bottom;
};
// The linear pattern of `shade` from row y0 to row y1; the caller destroys it.
cairo_pattern_t* vertical_gradient(double y0, double y1, const VerticalShade& shade);

// The colours of a cover plate: its fill, then the wide soft and the fine
// bright stroke of its bevel.
struct PlateShade {
    VerticalShade fill;
    Rgb bevel, edge;
};
// A raised plate over the lower glass of a dial: clipped to the glass disc and
// to its own `outline` (both clips stay in place for what the caller adds),
// filled with a vertical gradient from row0 to row1, its top edge bevelled by
// the inner halves of two strokes along the outline.
void cover_plate(cairo_t* cr, Vec glass_centre, double glass_r, void (*outline)(cairo_t*), double row0,
                 double row1, const PlateShade& shade);

}  // namespace art

/*
 * Draws the parts that gauge faces and panels are built from: text, scale marks, bezels, glass,
 * screws and metal surfaces. The helpers paint straight onto the caller's cairo context, with
 * later layers covering earlier ones. Gradients are created for one fill or stroke and destroyed
 * after it, except that vertical_gradient hands its pattern to the caller. Dark shades computed
 * from a parameter are held at 10 or more, which keeps them off the pure black that means
 * transparent.
 */
#include "paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace art {
namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Loads a font file on first use and keeps the face for the rest of the run. The enum value is the
// index into `files`, so the two orders must agree.
cairo_font_face_t* face_for(Font font) {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType did not start");
        return lib;
    }();
    static cairo_font_face_t* faces[4] = {};
    const int i = static_cast<int>(font);
    if (!faces[i]) {
        static const char* files[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed.ttf",
                                       "DejaVuSansCondensed-Bold.ttf"};
        FT_Face ft = nullptr;
        const std::string path = std::string(kFontDir) + files[i];
        // Throws before the cache slot is filled, so a later call tries the file again.
        if (FT_New_Face(library, path.c_str(), 0, &ft) != 0) throw std::runtime_error("missing font " + path);
        // The cairo face goes on using the FreeType face, which is why ft is not released here.
        faces[i] = cairo_ft_font_face_create_for_ft_face(ft, 0);
    }
    return faces[i];
}

double rad(double deg) { return deg * std::numbers::pi / 180.0; }

// cairo arcs run clockwise from +x; our angles run clockwise from up
double cairo_angle(double deg_from_up) { return rad(deg_from_up - 90.0); }

}  // namespace

void set_rgb(cairo_t* cr, int r, int g, int b, double alpha) {
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, alpha);
}

void add_stop(cairo_pattern_t* p, double offset, int r, int g, int b, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, r / 255.0, g / 255.0, b / 255.0, alpha);
}

void use_font(cairo_t* cr, Font font, double size) {
    cairo_set_font_face(cr, face_for(font));
    cairo_set_font_size(cr, size);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
    // Full hinting and whole-pixel metrics fit the glyphs to the pixel grid, which matters at the
    // small sizes of a gauge face.
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(opt, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_set_font_options(cr, opt);
    cairo_font_options_destroy(opt);
}

namespace {

// Sets the font and measures the ink box of `text`.
cairo_text_extents_t ink_box(cairo_t* cr, Font font, double size, const char* text) {
    // Extents depend on the font set in the context, so it is selected before measuring; show_at
    // then draws with the same one.
    use_font(cr, font, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    return ext;
}

// Shows `text` with its origin at (ox, oy) and leaves no current path.
void show_at(cairo_t* cr, double ox, double oy, const char* text) {
    cairo_move_to(cr, ox, oy);
    cairo_show_text(cr, text);
    // cairo_show_text leaves a current point behind the text, and a following cairo_arc would draw
    // a line from it.
    cairo_new_path(cr);
}

}  // namespace

double text_width(cairo_t* cr, Font font, double size, const char* text) {
    return ink_box(cr, font, size, text).width;
}

void text_centred(cairo_t* cr, Font font, double size, double x, double y, const char* text) {
    const cairo_text_extents_t ext = ink_box(cr, font, size, text);
    // Centres the visible ink and not the advance box, by taking off the bearing between origin
    // and ink. For x = 50, a bearing of 1 and a width of 9 the origin is 44.5, rounded to 45; a
    // whole-pixel origin keeps the hinted glyphs sharp.
    show_at(cr, std::round(x - ext.x_bearing - ext.width / 2.0), std::round(y - ext.y_bearing - ext.height / 2.0),
            text);
}

// Here x is the left edge of the ink, while y is still the middle of its height.
void text_left(cairo_t* cr, Font font, double size, double x, double y, const char* text) {
    const cairo_text_extents_t ext = ink_box(cr, font, size, text);
    show_at(cr, std::round(x - ext.x_bearing), std::round(y - ext.y_bearing - ext.height / 2.0), text);
}

// Unit vector with y growing downward, as cairo has it: 0 degrees gives (0, -1) and 90 gives (1,
// 0). It matches the angles that angle_to returns.
Vec direction(double angle_deg) { return {std::sin(rad(angle_deg)), -std::cos(rad(angle_deg))}; }

void radial_tick(cairo_t* cr, Vec c, double angle_deg, double r0, double r1, double width) {
    const Vec d = direction(angle_deg);
    cairo_save(cr);
    // Butt caps end the stroke exactly at r0 and r1; other caps would lengthen the tick.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, c.x + d.x * r0, c.y + d.y * r0);
    cairo_line_to(cr, c.x + d.x * r1, c.y + d.y * r1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void arc_band(cairo_t* cr, Vec c, double a0, double a1, double r0, double r1) {
    cairo_new_path(cr);
    // Runs clockwise along the outer radius and back along the inner one. cairo adds a full turn
    // when the end lies before the start, so a band from 350 to 10 degrees covers the 20 degrees
    // across the top.
    cairo_arc(cr, c.x, c.y, r1, cairo_angle(a0), cairo_angle(a1));
    cairo_arc_negative(cr, c.x, c.y, r0, cairo_angle(a1), cairo_angle(a0));
    cairo_close_path(cr);
    cairo_fill(cr);
}

void bezel(cairo_t* cr, double cx, double cy, double r_out, double r_in) {
    // Splits the ring into an outer lip and an inner step. With radii 50 and 40 the border is at
    // 44.5, so the lip takes 5.5 and the step 4.5.
    const double r_mid = r_in + (r_out - r_in) * 0.45;
    // fills the ring between two radii (even-odd) with `p`, then destroys `p`
    auto fill_ring = [&](cairo_pattern_t* p, double r_outer, double r_inner) {
        cairo_arc(cr, cx, cy, r_outer, 0, 2 * std::numbers::pi);
        // Starts the inner circle afresh; otherwise a line would join it to the end of the outer
        // one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r_inner, 0, 2 * std::numbers::pi);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    };
    cairo_save(cr);
    // Both circles run the same way round, so the default winding rule would fill the hole as
    // well.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // outer lip: lit from the upper left
    cairo_pattern_t* lip = cairo_pattern_create_linear(cx - r_out * 0.7, cy - r_out * 0.7, cx + r_out * 0.7,
                                                       cy + r_out * 0.7);
    add_stop(lip, 0.0, 92, 93, 98);
    add_stop(lip, 0.35, 48, 49, 53);
    add_stop(lip, 0.7, 24, 24, 27);
    add_stop(lip, 1.0, 14, 14, 16);
    fill_ring(lip, r_out, r_mid);
    // rounded top of the lip: a radial sheen across its width
    cairo_pattern_t* round = cairo_pattern_create_radial(cx, cy, r_mid, cx, cy, r_out);
    // These stops are translucent and shade the lip just painted: dark at both edges, with a faint
    // light between them.
    add_stop(round, 0.0, 0, 0, 0, 0.45);
    add_stop(round, 0.45, 255, 255, 255, 0.06);
    add_stop(round, 0.8, 0, 0, 0, 0.0);
    add_stop(round, 1.0, 0, 0, 0, 0.5);
    fill_ring(round, r_out, r_mid);
    // inner step down to the glass: lit from the lower right
    cairo_pattern_t* step = cairo_pattern_create_linear(cx - r_mid * 0.7, cy - r_mid * 0.7, cx + r_mid * 0.7,
                                                        cy + r_mid * 0.7);
    add_stop(step, 0.0, 12, 12, 14);
    add_stop(step, 0.5, 26, 26, 29);
    add_stop(step, 1.0, 70, 71, 76);
    fill_ring(step, r_mid, r_in);
    // a fine bright rim where the lip turns over
    cairo_set_line_width(cr, 1.0);
    cairo_pattern_t* rim = cairo_pattern_create_linear(cx - r_out, cy - r_out, cx + r_out, cy + r_out);
    add_stop(rim, 0.0, 170, 172, 178, 0.9);
    add_stop(rim, 0.5, 60, 60, 64, 0.3);
    add_stop(rim, 1.0, 40, 40, 44, 0.6);
    // The one-pixel line covers r_out - 1.7 to r_out - 0.7 and so stays inside the lip.
    cairo_arc(cr, cx, cy, r_out - 1.2, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, rim);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    cairo_restore(cr);
}

void face_disc(cairo_t* cr, double cx, double cy, double r, int base) {
    // The inner circle sits up and to the left of the centre, which puts the brightest part of the
    // face there.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.2, cy - r * 0.25, r * 0.1, cx, cy, r);
    add_stop(p, 0.0, base + 10, base + 10, base + 12);
    add_stop(p, 0.8, base, base, base + 2);
    // The floor matters for dark faces: a base of 14 would give 6 at the rim and gets 10 instead.
    add_stop(p, 1.0, std::max(10, base - 8), std::max(10, base - 8), std::max(10, base - 7));
    cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void glass_sheen(cairo_t* cr, double cx, double cy, double r) {
    cairo_save(cr);
    // Confines the crescent to the glass; the restore at the end lifts this clip again.
    cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
    cairo_clip(cr);
    // a soft crescent of reflected light across the upper left of the glass
    cairo_new_path(cr);
    // These are cairo's own angles, clockwise from +x, so 160 to 290 runs from the left side over
    // the top. The return arc has its centre moved down and to the right, which leaves a crescent
    // between the two.
    cairo_arc(cr, cx, cy, r * 0.98, rad(160), rad(290));
    cairo_arc_negative(cr, cx + r * 0.16, cy + r * 0.20, r * 0.98, rad(280), rad(170));
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx, cy);
    add_stop(p, 0.0, 255, 255, 255, 0.10);
    add_stop(p, 1.0, 255, 255, 255, 0.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void pivot_cap(cairo_t* cr, Vec c, double r, double light_offset, Rgb light, Rgb dark) {
    cairo_arc(cr, c.x, c.y, r, 0, 2 * std::numbers::pi);
    // light_offset shifts the highlight up and to the left of the pivot; zero would put it in the
    // middle.
    cairo_pattern_t* cap = cairo_pattern_create_radial(c.x - light_offset, c.y - light_offset, 1, c.x, c.y, r);
    add_stop(cap, 0.0, light.r, light.g, light.b);
    add_stop(cap, 1.0, dark.r, dark.g, dark.b);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
}

void screw(cairo_t* cr, double x, double y, double r, double slot_deg, double k) {
    // Scales a grey level by k within 10 to 255. With k = 0.5, 200 becomes 100; with k = 0.2, 44
    // becomes 8 and is raised to 10.
    auto v = [k](int c) { return std::clamp(static_cast<int>(c * k), 10, 255); };
    cairo_save(cr);
    // countersink: darker ring, lit at the lower right
    cairo_pattern_t* sink = cairo_pattern_create_linear(x - r, y - r, x + r, y + r);
    add_stop(sink, 0.0, 12, 12, 14);
    add_stop(sink, 1.0, v(70), v(70), v(75));
    // Reaches 1.6 beyond the head, which is painted over it next, so a ring of that width stays
    // visible.
    cairo_arc(cr, x, y, r + 1.6, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, sink);
    cairo_fill(cr);
    cairo_pattern_destroy(sink);
    // domed head
    cairo_pattern_t* head = cairo_pattern_create_radial(x - r * 0.4, y - r * 0.45, r * 0.1, x, y, r * 1.05);
    add_stop(head, 0.0, v(200), v(201), v(206));
    add_stop(head, 0.45, v(120), v(121), v(127));
    add_stop(head, 1.0, v(44), v(44), v(48));
    cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
    cairo_set_source(cr, head);
    cairo_fill(cr);
    cairo_pattern_destroy(head);
    // slot, with its lit lower edge
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rad(slot_deg));
    // The minimum keeps the slot visible on small screws: a radius of 4 would give 1.04 and gets
    // 1.4.
    const double half = r * 0.82, w = std::max(1.4, r * 0.26);
    cairo_rectangle(cr, -half, -w / 2, 2 * half, w);
    set_rgb(cr, 14, 14, 16);
    cairo_fill(cr);
    // Lies along the slot's +y side in the rotated frame, so it turns with slot_deg.
    cairo_rectangle(cr, -half, w / 2, 2 * half, std::max(0.7, w * 0.35));
    set_rgb(cr, v(190), v(190), v(196), 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
}

void brushed_metal(cairo_t* cr, double x, double y, double w, double h, int base, unsigned seed, double streak) {
    // Rounded up so that the texture covers a rectangle of fractional size; the fill below trims
    // it to w by h.
    const int iw = static_cast<int>(std::ceil(w)), ih = static_cast<int>(std::ceil(h));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::uint32_t state = seed * 2654435761u + 12345u;
    auto next = [&state] {  // xorshift32: a fixed sequence per seed
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dropping 8 bits leaves 24, and dividing by 2^24 gives a value from 0 up to but not
        // including 1.
        return (state >> 8) / 16777216.0;
    };
    std::vector<double> row(static_cast<std::size_t>(iw));
    for (int j = 0; j < ih; ++j) {
        // One draw shifts the whole row and the following ones make its grain. The order of draws
        // is part of the texture: an extra call to next() would change the picture for a given
        // seed.
        const double row_shift = (next() - 0.5) * streak;
        for (auto& v : row) v = next() - 0.5;
        // smear each row along x: the grain of a brushed sheet
        for (int pass = 0; pass < 3; ++pass)
            for (int i = 1; i < iw; ++i) row[static_cast<std::size_t>(i)] =
                0.65 * row[static_cast<std::size_t>(i)] + 0.35 * row[static_cast<std::size_t>(i - 1)];
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(j) * stride);
        for (int i = 0; i < iw; ++i) {
            // Smearing averages values, so the grain stays within half a unit either way. With
            // base 100 and streak 10 the row shift adds up to 5 and the grain up to 8, giving
            // about 87 to 113.
            const double v = base + row_shift + row[static_cast<std::size_t>(i)] * streak * 1.6;
            const auto c = static_cast<std::uint32_t>(std::clamp(v, 10.0, 255.0));
            const auto b = static_cast<std::uint32_t>(std::clamp(v + 3.0, 10.0, 255.0));
            // Full alpha makes premultiplied and plain colour the same, so the channels go in
            // unscaled. Blue runs 3 higher for a slightly cool metal.
            out[i] = 0xFF000000u | (c << 16) | (c << 8) | b;
        }
    }
    // Tells cairo that the pixels were changed behind its back before the surface is used as a
    // source.
    cairo_surface_mark_dirty(s);
    cairo_save(cr);
    cairo_set_source_surface(cr, s, x, y);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

// The caller must destroy the returned pattern. The shade depends on y alone, and mid_at is the
// middle colour's place between 0 at y0 and 1 at y1.
cairo_pattern_t* vertical_gradient(double y0, double y1, const VerticalShade& s) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    add_stop(g, 0.0, s.top.r, s.top.g, s.top.b);
    add_stop(g, s.mid_at, s.mid.r, s.mid.g, s.mid.b);
    add_stop(g, 1.0, s.bottom.r, s.bottom.g, s.bottom.b);
    return g;
}

// Leaves the context clipped to the glass and the outline, since nothing is restored here; a
// caller that goes on drawing outside the plate needs its own save and restore around the call.
void cover_plate(cairo_t* cr, Vec c, double glass_r, void (*outline)(cairo_t*), double row0, double row1,
                 const PlateShade& shade) {
    cairo_arc(cr, c.x, c.y, glass_r, 0, 2 * std::numbers::pi);
    cairo_clip(cr);
    outline(cr);
    // Keeps the outline as the current path for the fill. Fill and stroke use the path up, so
    // `outline` is called again before each stroke and has to build the same path each time.
    cairo_clip_preserve(cr);
    cairo_pattern_t* g = vertical_gradient(row0, row1, shade.fill);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // bevelled top edge: the inner half of a stroke along the outline
    outline(cr);
    // The clip hides the outer half, so 2 pixels of this stroke show, and 0.8 of the narrower edge
    // line drawn over it.
    cairo_set_line_width(cr, 4.0);
    set_rgb(cr, shade.bevel.r, shade.bevel.g, shade.bevel.b, 0.55);
    cairo_stroke(cr);
    outline(cr);
    cairo_set_line_width(cr, 1.6);
    set_rgb(cr, shade.edge.r, shade.edge.g, shade.edge.b, 0.6);
    cairo_stroke(cr);
}

}  // namespace art

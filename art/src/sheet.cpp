/*
 * Lays a set of finished bitmaps out on one picture and writes it as a PNG. The top holds a
 * labelled tile for each bitmap with a non-zero id, the middle holds groups of layers stacked into
 * whole instruments, and the bottom holds the id 0 bitmaps at quarter size. Positions are worked
 * out before any drawing, because the canvas height depends on them. Pictures become temporary
 * cairo surfaces on the way, and layers are looked up by module and id.
 */
#include "sheet.h"

#include <cstdio>

#include "calibration.h"
#include "paint.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

namespace art {
namespace {

constexpr double kPi = std::numbers::pi;

// Copies a bitmap into a new cairo surface, which the caller must destroy. With `keyed` set,
// pixels equal to kTransparent become fully clear; without it they stay opaque.
cairo_surface_t* surface_of(const Bitmap& bm, bool keyed) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bm.width, bm.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < bm.height; ++y) {
        // The stride counts bytes and may include padding, so the row address is worked out in
        // bytes before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < bm.width; ++x) {
            const Rgb c = bm.at(x, y);
            // ARGB32 expects colours premultiplied by alpha; at alpha 0 or 255 that needs no
            // arithmetic. Colour (16, 32, 48) becomes 0xFF102030.
            row[x] = (keyed && c == kTransparent) ? 0u
                                                  : (0xFF000000u | (c.r << 16) | (c.g << 8) | c.b);
        }
    }
    // Cairo must be told that the pixels were changed directly, not through its drawing calls.
    cairo_surface_mark_dirty(s);
    return s;
}

// The same id can occur in both modules, as 288 does in the assemblies below, so the path prefix
// must match too. Any module other than 5 means tarvo1. The reference points into `outputs`, and a
// missing picture throws.
const Bitmap& find(const std::vector<Output>& outputs, int module, int id) {
    const std::string prefix = module == 5 ? "tarvo5/" : "tarvo1/";
    for (const Output& o : outputs)
        if (o.id == id && o.path.rfind(prefix, 0) == 0) return o.bitmap;
    throw std::runtime_error("no bitmap " + std::to_string(id));
}

// Backs a tile so that its clear pixels show. The clip trims the last squares: at width 20 the
// fourth column starts at 18 and only 2 pixels of it remain.
void checkerboard(cairo_t* cr, double x, double y, int w, int h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int j = 0; j < h; j += 6)
        for (int i = 0; i < w; i += 6) {
            const bool dark = ((i / 6) + (j / 6)) % 2 == 0;
            set_rgb(cr, dark ? 150 : 196, dark ? 150 : 196, dark ? 150 : 196);
            cairo_rectangle(cr, x + i, y + j, 6, 6);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// Goes on after a match, so dials sharing one face all get their rays. A bitmap that is no dial's
// face gets none.
void calibration_rays(cairo_t* cr, double x, double y, int module, int face_id) {
    for (const Dial* d : all_dials()) {
        if (d->module != module || d->face_id != face_id) continue;
        const Vec c = pivot_centre(*d);
        cairo_set_line_width(cr, 1.0);
        for (const NONLINEARITY& p : d->points) {
            const double a = angle_of(*d, p);
            const Vec u = direction(a);
            // the turn coordinator's rays run through both wings
            const double back = d == &turn_dial() ? -150 : 0;
            // With `back` at -150 the line starts on the far side of the pivot and is 300 pixels
            // long; with 0 it starts at the pivot.
            cairo_move_to(cr, x + c.x + u.x * back, y + c.y + u.y * back);
            cairo_line_to(cr, x + c.x + u.x * 150, y + c.y + u.y * 150);
            set_rgb(cr, 255, 0, 255, 0.9);
            cairo_stroke(cr);
            cairo_arc(cr, x + p.pt.x + 0.5, y + p.pt.y + 0.5, 2.5, 0, 2 * kPi);
            set_rgb(cr, 0, 255, 255);
            cairo_fill(cr);
        }
    }
}

// Positions are relative to the assembly's top-left corner. `dial` decides how x and y are read.
struct Layer {
    int id;
    int x, y;                    // top-left, or the pivot for a needle
    const Dial* dial = nullptr;  // set for a needle, drawn at `value`
    double value = 0;
};
// A needle as its record places it: its own bitmap about its pivot.
Layer needle_at(const Dial& d, double value) { return {d.needle->header.resource_id, d.pivot_x, d.pivot_y, &d, value}; }
// `module` applies to all the layers, and `layers` must not be empty because the layout reads the
// first one for its size.
struct Assembly {
    const char* title;
    int module;
    std::vector<Layer> layers;   // drawn in order, the first is the root
};

std::vector<Assembly> assemblies() {
    return {
        {"SWland 0 / 1", 5, {{261, 0, 0}, {262, 0, 0}}},
        {"", 5, {{261, 0, 0}, {263, 0, 0}}},
        {"SWavionics", 5, {{352, 0, 0}, {355, 0, 0}}},
        {"SWmasterA", 5, {{308, 0, 0}, {311, 0, 0}}},
        {"SWfuelp", 5, {{368, 0, 0}, {371, 0, 0}}},
        {"Acelerador", 5, {{288, 0, 0}, {289, 4, 32}}},
        {"Prop (full)", 5, {{291, 0, 0}, {292, 2, 20}}},
        {"fuelL at 30", 5, {{272, 0, 0}, needle_at(fuel_dial(), 30), {274, 0, 0}}},
        {"fuelL at 5", 5, {{272, 0, 0}, needle_at(fuel_dial(), 5), {274, 0, 0}}},
        {"Succion at 5", 5, {{336, 0, 0}, needle_at(suction_dial(), 5)}},
        {"Clock", 5, {{320, 0, 0}}},
        {"Turn at +546", 1,
         {{257, 0, 0}, {259, 197, 126}, {258, 138, 200}, needle_at(turn_dial(), 546)}},
        {"ManFF 25 / 12", 1,
         {{273, 0, 0},
          needle_at(fuel_flow_dial(), 12),
          needle_at(manifold_dial(), 25)}},
        {"Engine", 1,
         {{305, 0, 0},
          needle_at(oil_press_dial(), 60),
          needle_at(amps_dial(), 0.3),
          needle_at(oil_temp_dial(), 75),
          needle_at(cht_dial(), 200),
          {309, 0, 0}}},
        {"Egt at 1300", 1, {{321, 0, 0}, needle_at(egt_dial(), 1300), {325, 0, 0}}},
        {"Flap 0 / 1 / 2", 1, {{288, 0, 0}, {290, 0, 0}}},
        {"", 1, {{288, 0, 0}, {291, 0, 0}}},
        {"", 1, {{288, 0, 0}, {292, 0, 0}}},
    };
}

void draw_assembly(cairo_t* cr, const std::vector<Output>& outputs, const Assembly& a, double x, double y) {
    for (const Layer& l : a.layers) {
        const Bitmap& bm = find(outputs, a.module, l.id);
        cairo_surface_t* s = surface_of(bm, true);
        cairo_save(cr);
        if (l.dial) {
            const double angle = angle_for(*l.dial, l.value);
            // Cairo applies these transforms to the picture in reverse order: the centre of pixel
            // `ofs` moves to the origin, the picture turns there, then the origin moves to the
            // centre of the pivot pixel. The two therefore coincide at any angle.
            cairo_translate(cr, x + l.x + 0.5, y + l.y + 0.5);
            // An angle of 90 means no turn, so needle pictures are taken to point right; 0 turns
            // them a quarter turn anticlockwise, to point up.
            cairo_rotate(cr, (angle - 90.0) * kPi / 180.0);
            const PIXPOINT ofs = l.dial->needle->header.ofs;
            cairo_translate(cr, -(ofs.x + 0.5), -(ofs.y + 0.5));
            cairo_set_source_surface(cr, s, 0, 0);
            // The filter belongs to the current source pattern, so it must be set after the
            // source.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        } else {
            cairo_set_source_surface(cr, s, x + l.x, y + l.y);
        }
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(s);
    }
}

}  // namespace

void write_sheet(const std::vector<Output>& outputs, const std::string& png_path, bool calibration) {
    constexpr int kPad = 14, kLabel = 18, kMaxWidth = 1680;
    struct Tile { const Output* o; double x, y; };
    std::vector<Tile> tiles;
    double x = kPad, y = kPad, row_h = 0;
    std::vector<Bitmap> decoded;
    decoded.reserve(outputs.size());
    // Tiles and panels show what survives encoding to BMP and back, while assemblies use the
    // bitmaps in `outputs`. Entry i matches outputs[i].
    for (const Output& o : outputs) decoded.push_back(decode_bmp(encode_bmp(o.bitmap)));
    for (const Output& o : outputs) {
        if (o.id == 0) continue;   // panels go at the end, reduced
        // Pictures 250 wide start at 14, 278, 542 and so on up to 1334; a seventh would need 1598
        // + 250 + 14 = 1862, over 1680, so it wraps.
        if (x + o.bitmap.width + kPad > kMaxWidth) {
            x = kPad;
            y += row_h + kLabel + kPad;
            row_h = 0;
        }
        tiles.push_back({&o, x, y});
        x += o.bitmap.width + kPad;
        row_h = std::max<double>(row_h, o.bitmap.height);
    }
    // The extra 10 pixels make room for the "assembled" heading.
    y += row_h + kLabel + kPad + 10;
    const auto groups = assemblies();
    const double assembled_y = y;
    x = kPad;
    row_h = 0;
    std::vector<std::pair<double, double>> at;
    for (const Assembly& a : groups) {
        // Only the root's size reserves space, so the other layers should fit within it.
        const Bitmap& root = find(outputs, a.module, a.layers.front().id);
        if (x + root.width + kPad > kMaxWidth) {
            x = kPad;
            y += row_h + kLabel + kPad;
            row_h = 0;
        }
        at.emplace_back(x, y);
        x += root.width + kPad;
        row_h = std::max<double>(row_h, root.height);
    }
    y += row_h + kLabel + kPad;
    const double panels_y = y;
    // A 1000-row panel at quarter size takes 250 rows. The panels share one row, with no wrapping.
    y += 250 + kLabel + kPad;

    Canvas sheet(kMaxWidth, static_cast<int>(y));
    cairo_t* cr = sheet.cr();
    set_rgb(cr, 128, 128, 128);
    cairo_paint(cr);
    // `t` counts only the tiled outputs, so the skip test here must match the one that filled
    // `tiles`.
    for (std::size_t i = 0, t = 0; i < outputs.size(); ++i) {
        if (outputs[i].id == 0) continue;
        const Tile& tile = tiles[t++];
        const Bitmap& bm = decoded[i];
        checkerboard(cr, tile.x, tile.y, bm.width, bm.height);
        cairo_surface_t* s = surface_of(bm, true);
        cairo_set_source_surface(cr, s, tile.x, tile.y);
        cairo_paint(cr);
        cairo_surface_destroy(s);
        if (calibration)
            calibration_rays(cr, tile.x, tile.y, outputs[i].path.rfind("tarvo5/", 0) == 0 ? 5 : 1, outputs[i].id);
        set_rgb(cr, 255, 255, 255);
        const std::string label = std::string(outputs[i].path.rfind("tarvo5/", 0) == 0 ? "T5 " : "t1 ") +
                                  std::to_string(outputs[i].id) + (bm.bits == 24 ? " (24)" : "");
        // 9 is half of kLabel, which centres the text in the band below the picture.
        text_left(cr, Font::Sans, 11, tile.x, tile.y + bm.height + 9, label.c_str());
    }
    set_rgb(cr, 255, 255, 255);
    text_left(cr, Font::SansBold, 12, kPad, assembled_y - 8, "assembled");
    for (std::size_t i = 0; i < groups.size(); ++i) {
        draw_assembly(cr, outputs, groups[i], at[i].first, at[i].second);
        const Bitmap& root = find(outputs, groups[i].module, groups[i].layers.front().id);
        set_rgb(cr, 255, 255, 255);
        text_left(cr, Font::Sans, 11, at[i].first, at[i].second + root.height + 9, groups[i].title);
    }
    double px = kPad;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].id != 0) continue;
        const Bitmap& bm = decoded[i];
        cairo_surface_t* s = surface_of(bm, false);
        cairo_save(cr);
        // Moving before scaling keeps px and panels_y in sheet pixels.
        cairo_translate(cr, px, panels_y);
        cairo_scale(cr, 0.25, 0.25);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(s);
        set_rgb(cr, 255, 255, 255);
        text_left(cr, Font::Sans, 11, px, panels_y + bm.height * 0.25 + 9, (outputs[i].path + " (1/4)").c_str());
        px += bm.width * 0.25 + kPad;
    }
    cairo_surface_flush(sheet.surface());
    // Written under a temporary name first, so a failed write throws before `png_path` is touched.
    const std::string temporary = temporary_beside(png_path);
    if (cairo_surface_write_to_png(sheet.surface(), temporary.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + png_path);
    }
    put_in_place(temporary, png_path);
}

}  // namespace art

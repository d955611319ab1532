/*
 * Carries a picture from a cairo canvas to a file: flatten decides which pixels are opaque,
 * quantize or to_direct makes a Bitmap of them, encode_bmp turns that into bytes and
 * write_file_whole stores them. Pure black means transparent in all these forms, so the steps that
 * choose a colour for an opaque pixel move it to near-black or to another palette entry.
 * requantize_region adds colours to a finished 8-bit bitmap, and decode_bmp reverses encode_bmp.
 */
#include "image.h"

#include <libimagequant.h>
#include <omp.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace art {
namespace {

// Low byte first, the order the bitmap format uses; bits above the low 16 are dropped, which put32
// relies on for its two halves.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// The header readers go through this check, so a field past the end throws instead of reading
// outside the buffer.
std::uint32_t get16(const std::vector<std::uint8_t>& in, std::size_t at) {
    if (at + 2 > in.size()) throw std::runtime_error("bitmap truncated");
    return in[at] | (in[at + 1] << 8);
}
std::uint32_t get32(const std::vector<std::uint8_t>& in, std::size_t at) {
    // get16 returns an unsigned 32-bit value, so shifting the upper half by 16 cannot run into a
    // sign bit.
    return get16(in, at) | (get16(in, at + 2) << 16);
}

// Bytes per stored row, rounded up to a multiple of four. Five pixels at 24 bits give (120 + 31) /
// 32 = 4 words, so 16 bytes for 15 bytes of colour.
int row_stride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Index of the palette entry nearest to `c` among entries that are not pure
// black (squared RGB distance; the first of equal ones wins).
std::uint8_t nearest_opaque(const std::vector<Rgb>& palette, std::size_t count, Rgb c) {
    int best = -1;
    long best_d = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Picking a pure black entry would make an opaque pixel vanish, however close the colour
        // is.
        if (palette[i] == kTransparent) continue;
        const long dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        const long d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < best_d) { best = static_cast<int>(i); best_d = d; }
    }
    if (best < 0) throw std::runtime_error("palette holds no opaque colour");
    return static_cast<std::uint8_t>(best);
}

// libimagequant's k-means passes sum in parallel; one thread keeps every run
// bit-identical.
void single_threaded() { omp_set_num_threads(1); }

}  // namespace

std::vector<std::uint8_t> encode_bmp(const Bitmap& bm) {
    if (bm.bits != 8 && bm.bits != 24) throw std::runtime_error("unsupported depth");
    const int stride = row_stride(bm.width, bm.bits);
    const std::uint32_t colours = bm.bits == 8 ? static_cast<std::uint32_t>(bm.palette.size()) : 0;
    // File header, information header, then four bytes per palette entry: 54 for a 24-bit bitmap,
    // 54 + 1024 = 1078 with 256 colours.
    const std::uint32_t offset = 14 + 40 + 4 * colours;
    const std::uint32_t image_size = static_cast<std::uint32_t>(stride) * bm.height;
    std::vector<std::uint8_t> out;
    out.reserve(offset + image_size);
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + image_size);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(bm.width));
    put32(out, static_cast<std::uint32_t>(bm.height));  // positive: bottom-up
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bm.bits));
    put32(out, 0);  // BI_RGB
    put32(out, image_size);
    put32(out, 2835);  // 72 dpi
    put32(out, 2835);
    put32(out, colours);
    put32(out, 0);
    // Palette entries are stored blue first, with a fourth byte that stays zero.
    for (std::uint32_t i = 0; i < colours; ++i) {
        out.push_back(bm.palette[i].b);
        out.push_back(bm.palette[i].g);
        out.push_back(bm.palette[i].r);
        out.push_back(0);
    }
    // The height was written as positive, so the lowest row of the picture has to come first in
    // the file.
    for (int y = bm.height - 1; y >= 0; --y) {
        const std::size_t row = static_cast<std::size_t>(y) * bm.width;
        int written = 0;
        for (int x = 0; x < bm.width; ++x) {
            if (bm.bits == 8) {
                out.push_back(bm.index[row + x]);
                written += 1;
            } else {
                const Rgb c = bm.rgb[row + x];
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
                written += 3;
            }
        }
        // Fills the row up to the stride; a 24-bit row of five pixels has written 15 bytes and
        // gets one zero.
        for (; written < stride; ++written) out.push_back(0);
    }
    return out;
}

Bitmap decode_bmp(const std::vector<std::uint8_t>& in) {
    // 54 bytes cover both headers, so the fixed fields read below are present once this passes.
    if (in.size() < 54 || in[0] != 'B' || in[1] != 'M') throw std::runtime_error("not a bitmap");
    const std::uint32_t offset = get32(in, 10);
    if (get32(in, 14) != 40) throw std::runtime_error("information header is not 40 bytes");
    Bitmap bm;
    bm.width = static_cast<std::int32_t>(get32(in, 18));
    const std::int32_t height = static_cast<std::int32_t>(get32(in, 22));
    // A negative height marks a top-down bitmap, which the row order in the loop below does not
    // handle.
    if (bm.width <= 0 || height <= 0) throw std::runtime_error("not a bottom-up bitmap");
    bm.height = height;
    bm.bits = static_cast<int>(get16(in, 28));
    if (get32(in, 30) != 0) throw std::runtime_error("compressed bitmap");
    if (bm.bits != 8 && bm.bits != 24) throw std::runtime_error("unsupported depth");
    const int stride = row_stride(bm.width, bm.bits);
    // The pixel loop indexes the buffer without checks of its own and depends on this one.
    if (offset + static_cast<std::size_t>(stride) * bm.height > in.size())
        throw std::runtime_error("pixel data truncated");
    const std::size_t count = static_cast<std::size_t>(bm.width) * bm.height;
    if (bm.bits == 8) {
        std::uint32_t colours = get32(in, 46);
        // A count of zero stands for the full 256 entries of an 8-bit palette. The table must also
        // end before the pixel data begins, so 256 entries need an offset of at least 1078.
        if (colours == 0) colours = 256;
        if (colours > 256 || 54 + 4 * colours > offset) throw std::runtime_error("bad palette");
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::size_t at = 54 + 4 * i;
            bm.palette.push_back({in[at + 2], in[at + 1], in[at]});
        }
        bm.index.resize(count);
    } else {
        bm.rgb.resize(count);
    }
    for (int y = 0; y < bm.height; ++y) {
        // Row 0 here is the top of the picture, which is the last row in the file.
        const std::size_t src = offset + static_cast<std::size_t>(bm.height - 1 - y) * stride;
        for (int x = 0; x < bm.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * bm.width + x;
            if (bm.bits == 8) {
                bm.index[i] = in[src + x];
                // Bitmap::at looks up the palette without a check, so an index past its end must
                // be refused here: with 16 entries, 16 already throws.
                if (bm.index[i] >= bm.palette.size()) throw std::runtime_error("index beyond palette");
            } else {
                const std::size_t p = src + 3 * static_cast<std::size_t>(x);
                bm.rgb[i] = {in[p + 2], in[p + 1], in[p]};
            }
        }
    }
    return bm;
}

Bitmap mirrored(const Bitmap& bm) {
    // The copy brings size, depth and palette along, and the loop reads from bm, so no pixel is
    // overwritten before it is used. In a row five wide, x = 0 takes pixel 4 and x = 2 keeps its
    // own.
    Bitmap out = bm;
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) {
            const std::size_t to = static_cast<std::size_t>(y) * bm.width + x;
            const std::size_t from = static_cast<std::size_t>(y) * bm.width + (bm.width - 1 - x);
            if (bm.bits == 8) out.index[to] = bm.index[from];
            else out.rgb[to] = bm.rgb[from];
        }
    return out;
}

Bitmap to_24bit(const Bitmap& bm) {
    Bitmap out{.width = bm.width, .height = bm.height, .bits = 24};
    out.rgb.reserve(static_cast<std::size_t>(bm.width) * bm.height);
    // at() resolves palette indices, so both depths go through the same loop, and a 24-bit input
    // yields an equal copy.
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x) out.rgb.push_back(bm.at(x, y));
    return out;
}

Bitmap solid_black(int width, int height, int bits) {
    Bitmap bm{.width = width, .height = height, .bits = bits};
    const std::size_t count = static_cast<std::size_t>(width) * height;
    if (bits == 8) {
        // Index 0 and all 256 entries are pure black, so the whole bitmap counts as transparent;
        // the 24-bit branch gets the same result from its pixels.
        bm.palette.assign(256, kTransparent);
        bm.index.assign(count, 0);
    } else {
        bm.rgb.assign(count, kTransparent);
    }
    return bm;
}

// Members are initialised in the order the class declares them. surface_ must stay declared ahead
// of cr_, because the context is created from it.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

Flat flatten(const Canvas& canvas) {
    // Makes cairo finish pending drawing before the pixel memory is read directly.
    cairo_surface_flush(canvas.surface());
    const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
    const int stride = cairo_image_surface_get_stride(canvas.surface());
    Flat flat;
    flat.width = canvas.width();
    flat.height = canvas.height();
    const std::size_t count = static_cast<std::size_t>(flat.width) * flat.height;
    // Pixels start out transparent, so the loop can simply skip those below the alpha limit.
    flat.colour.assign(count, kTransparent);
    flat.opaque.assign(count, 0);
    for (int y = 0; y < flat.height; ++y) {
        // Rows are located by cairo's stride in bytes, which may exceed four times the width. A
        // pixel is one 32-bit word with alpha in its top byte.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < flat.width; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            if (a < kOpaqueAlpha) continue;
            // premultiplied colour over near-black: partly covered edge pixels
            // darken toward (8, 8, 8), never to the transparent colour
            auto over = [a](unsigned premul) {
                // The channel already carries its alpha, so just the background's share is added.
                // White at alpha 128 arrives as 128 and gains (127 * 8 + 127) / 255 = 4, giving
                // 132. The red of kNearBlack serves all three channels because they are equal.
                const unsigned v = premul + ((255 - a) * kNearBlack.r + 127) / 255;
                return static_cast<std::uint8_t>(std::min(255u, v));
            };
            Rgb c{over((p >> 16) & 0xFF), over((p >> 8) & 0xFF), over(p & 0xFF)};
            // Black drawn at full alpha gains nothing from the background and would come out as
            // the transparent colour.
            if (c == kTransparent) c = kNearBlack;
            const std::size_t i = static_cast<std::size_t>(y) * flat.width + x;
            flat.colour[i] = c;
            flat.opaque[i] = 1;
        }
    }
    return flat;
}

Bitmap quantize(const Flat& flat, const QuantOptions& options) {
    single_threaded();
    const std::size_t count = static_cast<std::size_t>(flat.width) * flat.height;
    std::vector<liq_color> rgba(count);
    bool any_transparent = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (flat.opaque[i]) {
            rgba[i] = {flat.colour[i].r, flat.colour[i].g, flat.colour[i].b, 255};
        } else {
            // Fully transparent input lets libimagequant set aside a palette entry for these
            // pixels.
            rgba[i] = {0, 0, 0, 0};
            any_transparent = true;
        }
    }
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, options.max_colours);
    // Speed 1 is the library's slowest and most thorough setting, and a minimum quality of 0 keeps
    // it from rejecting a picture that reduces badly.
    liq_set_speed(attr, 1);
    liq_set_quality(attr, 0, 100);
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), flat.width, flat.height, 0);
    if (!image) throw std::runtime_error("libimagequant refused the image");
    std::vector<Rgb> fixed = options.exact;
    // flatten turns opaque pure black into this colour, so it is pinned along with the caller's
    // own.
    fixed.push_back(kNearBlack);
    for (const Rgb& c : fixed) liq_image_add_fixed_color(image, {c.r, c.g, c.b, 255});
    liq_result* result = nullptr;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK) throw std::runtime_error("quantisation failed");
    liq_set_dithering_level(result, 1.0f);
    std::vector<std::uint8_t> index(count);
    // Remapping comes before the palette is fetched, since libimagequant may still refine the
    // palette while it remaps.
    liq_write_remapped_image(result, image, index.data(), index.size());
    const liq_palette* lp = liq_get_palette(result);

    Bitmap bm{.width = flat.width, .height = flat.height, .bits = 8};
    int transparent_entry = -1;
    for (unsigned i = 0; i < lp->count; ++i) {
        const liq_color c = lp->entries[i];
        // Entries less than half opaque become the transparent colour, and the first of them
        // serves all transparent pixels. Opaque entries that landed on pure black are moved off
        // it.
        if (c.a < 128) {
            bm.palette.push_back(kTransparent);
            if (transparent_entry < 0) transparent_entry = static_cast<int>(i);
        } else {
            Rgb rgb{c.r, c.g, c.b};
            if (rgb == kTransparent) rgb = kNearBlack;
            bm.palette.push_back(rgb);
        }
    }
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    // A fully opaque picture may lack such an entry: the -1 is then not used, because the loop
    // below reads it for transparent pixels alone.
    if (any_transparent && transparent_entry < 0) throw std::runtime_error("no transparent entry");
    // Taken before padding, so the searches below see the quantiser's entries and not the filler.
    const std::size_t used = bm.palette.size();

    auto exact_entry = [&](Rgb c) {
        for (std::size_t i = 0; i < used; ++i)
            if (bm.palette[i] == c) return static_cast<std::uint8_t>(i);
        throw std::runtime_error("a fixed colour went missing from the palette");
    };
    // Corrects the dithered indices. Transparent pixels share one entry, fixed colours return to
    // their exact entry because dithering may have shifted them, and an opaque pixel that landed
    // on a transparent entry moves to the nearest visible colour.
    for (std::size_t i = 0; i < count; ++i) {
        if (!flat.opaque[i]) {
            index[i] = static_cast<std::uint8_t>(transparent_entry);
            continue;
        }
        const Rgb c = flat.colour[i];
        if (std::find(fixed.begin(), fixed.end(), c) != fixed.end()) index[i] = exact_entry(c);
        else if (bm.palette[index[i]] == kTransparent) index[i] = nearest_opaque(bm.palette, used, c);
    }
    // Filler for the unused tail. A picture without transparency repeats its first colour, so
    // padding adds no pure black to its palette.
    const Rgb pad = any_transparent ? kTransparent : bm.palette[0];
    bm.palette.resize(static_cast<std::size_t>(options.max_colours), pad);
    bm.index = std::move(index);
    return bm;
}

Bitmap drawn(int width, int height, void (*draw)(cairo_t*), const QuantOptions& options) {
    Canvas cv(width, height);
    draw(cv.cr());
    return quantize(flatten(cv), options);
}

Bitmap requantize_region(const Bitmap& base, const Flat& flat, const std::vector<std::uint8_t>& changed) {
    single_threaded();
    // the base keeps its entries in front; unused tail entries take the new colours
    std::size_t used = base.palette.size();
    std::vector<Rgb> pixels;
    for (std::size_t i = 0; i < changed.size(); ++i)
        if (changed[i]) {
            // The new entries are all opaque, so a pixel that is transparent before or after the
            // change could not be represented.
            if (!flat.opaque[i] || base.palette[base.index[i]] == kTransparent)
                throw std::runtime_error("re-quantised area must stay opaque");
            pixels.push_back(flat.colour[i]);
        }
    Bitmap out = base;
    // A base with 200 entries leaves room for 56 new ones; a base already padded to 256 leaves
    // none and throws as soon as a pixel has changed.
    const int room = 256 - static_cast<int>(used);
    if (pixels.empty()) return out;
    if (room < 2) throw std::runtime_error("no palette room left");
    std::vector<liq_color> rgba;
    for (const Rgb& c : pixels) rgba.push_back({c.r, c.g, c.b, 255});
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, room);
    liq_set_speed(attr, 1);
    // The changed pixels go in as a single row in scan order. Neighbours in that row need not
    // touch in the picture, so dithering, which passes error between neighbours, is turned off
    // below.
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), static_cast<int>(rgba.size()), 1, 0);
    liq_result* result = nullptr;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK) throw std::runtime_error("quantisation failed");
    liq_set_dithering_level(result, 0.0f);
    std::vector<std::uint8_t> index(pixels.size());
    liq_write_remapped_image(result, image, index.data(), index.size());
    const liq_palette* lp = liq_get_palette(result);
    for (unsigned i = 0; i < lp->count; ++i) {
        Rgb rgb{lp->entries[i].r, lp->entries[i].g, lp->entries[i].b};
        if (rgb == kTransparent) rgb = kNearBlack;
        out.palette.push_back(rgb);
    }
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    std::size_t k = 0;
    // Walks `changed` in the same order as the loop that collected the pixels, which keeps k in
    // step. New entries follow the old ones: with 200 in use, index 3 becomes 203.
    for (std::size_t i = 0; i < changed.size(); ++i)
        if (changed[i]) out.index[i] = static_cast<std::uint8_t>(used + index[k++]);
    out.palette.resize(256, kTransparent);
    return out;
}

Bitmap to_direct(const Flat& flat) {
    // Transparent pixels already hold pure black in the flat colours, so the opaque mask need not
    // be carried over.
    return Bitmap{.width = flat.width, .height = flat.height, .bits = 24, .rgb = flat.colour};
}

std::string temporary_beside(const std::string& path) {
    // Staying in the target's directory keeps the rename within one file system, and the process
    // id keeps two running copies from sharing a temporary file.
    return path + ".tmp-" + std::to_string(static_cast<long>(getpid()));
}

void put_in_place(const std::string& temporary, const std::string& path) {
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // Reuses ec, so a failed removal goes unreported and the caller hears about the target
        // path either way.
        std::filesystem::remove(temporary, ec);
        throw std::runtime_error("cannot write " + path);
    }
}

void write_file_whole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = temporary_beside(path);
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes, so an error here also means an incomplete file. It is a
    // separate statement so that the file is closed even after a failed write.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + path);
    }
    put_in_place(temporary, path);
}

}  // namespace art

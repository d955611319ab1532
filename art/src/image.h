// Pixel containers, the Windows bitmap codec and the reduction of a drawn
// cairo picture to the bitmaps that the gauge modules carry.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb kTransparent{0, 0, 0};   // the host skips pure black
inline constexpr Rgb kNearBlack{8, 8, 8};     // opaque "black"

// A finished bitmap: either 8 bits per pixel with its own palette or 24 bits
// per pixel. Rows are stored top-down here; the file is written bottom-up.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bits = 8;                      // 8 or 24
    std::vector<Rgb> palette;          // 8-bit only; its size is biClrUsed
    std::vector<std::uint8_t> index;   // 8-bit only
    std::vector<Rgb> rgb;              // 24-bit only

    Rgb at(int x, int y) const {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        return bits == 8 ? palette[index[i]] : rgb[i];
    }
    bool transparent(int x, int y) const { return at(x, y) == kTransparent; }
};

std::vector<std::uint8_t> encode_bmp(const Bitmap& bitmap);
// Reads what encode_bmp writes (and any uncompressed 8/24-bit DIB with a
// 40-byte header). Throws std::runtime_error on anything else.
Bitmap decode_bmp(const std::vector<std::uint8_t>& bytes);

// Files are written whole or not at all: to a temporary file beside the target,
// renamed over it once every byte is out; throws std::runtime_error on failure,
// the old file left as it was.
void write_file_whole(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The temporary name write_file_whole uses, and the rename that ends it (for
// writers that make the file themselves); put_in_place removes the temporary
// file when the rename fails.
std::string temporary_beside(const std::string& path);
void put_in_place(const std::string& temporary, const std::string& path);

Bitmap mirrored(const Bitmap& bitmap);           // left to right
Bitmap to_24bit(const Bitmap& bitmap);
Bitmap solid_black(int width, int height, int bits);

// A drawing surface: ARGB32, starting fully transparent.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// The drawn picture decided pixel by pixel: opaque or not, and the colour of
// each opaque pixel (anti-aliased edges blended toward near-black, never to
// pure black).
struct Flat {
    int width = 0;
    int height = 0;
    std::vector<Rgb> colour;
    std::vector<std::uint8_t> opaque;
};

inline constexpr int kOpaqueAlpha = 128;   // alpha at or above this is drawn

Flat flatten(const Canvas& canvas);

struct QuantOptions {
    int max_colours = 256;         // palette entries written (256 or 255)
    std::vector<Rgb> exact;        // colours that must come through unchanged
};

// Reduces the opaque pixels to a palette with libimagequant; pure black is a
// reserved entry used by transparent pixels only.
Bitmap quantize(const Flat& flat, const QuantOptions& options = {});

// A picture drawn by `draw` on a fresh width x height canvas, quantised.
Bitmap drawn(int width, int height, void (*draw)(cairo_t*), const QuantOptions& options = {});

// Re-quantises only the pixels where `changed` is set, keeping every other
// pixel's palette entry of `base`: the result shares base's pixels outside the
// changed area. `changed` pixels must have the same transparency as in base.
Bitmap requantize_region(const Bitmap& base, const Flat& flat,
                         const std::vector<std::uint8_t>& changed);

// Direct-colour result for the 24-bit bitmaps.
Bitmap to_direct(const Flat& flat);

}  // namespace art

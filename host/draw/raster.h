// The host's raster layer: RGBA images, transparent and rotated blits, resampling and tinting.
// Everything is integer arithmetic or IEEE double + - * / sqrt, so the native build and the
// Win32 build under Wine produce pixel-identical images.
//
// Every drawing operation can be limited to a clip rectangle: inside it the pixels are
// exactly those the unclipped operation gives, outside it nothing is touched. That is what
// lets a frame redraw only what changed and still be the same picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "module/dib.h"

namespace gh {

// A trivial type, so that pixel buffers are copied as memory: write Rgba{} for clear.
struct Rgba {
    uint8_t r, g, b, a;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
static_assert(std::is_trivial_v<Rgba> && sizeof(Rgba) == 4);

// The pixels [x0, x1) x [y0, y1).
struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    // In 64 bits and held within int: a far-off corner cannot overflow.
    static Rect at(int x, int y, int w, int h) { return {x, y, held_int(int64_t(x) + w), held_int(int64_t(y) + h)}; }
    static int held_int(int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    Rect intersect(const Rect& o) const {
        Rect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        return r.empty() ? Rect{} : r;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect unite(const Rect& o) const {
        if (o.empty()) return *this;
        if (empty()) return o;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Rect moved(int dx, int dy) const { return empty() ? Rect{} : Rect{x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class Image {
  public:
    Image() = default;
    Image(int width, int height, Rgba fill = Rgba{});

    int width() const { return width_; }
    int height() const { return height_; }
    Rect rect() const { return {0, 0, width_, height_}; }
    // No bounds check; use in_bounds.
    Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    Rgba* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const Rgba* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    bool in_bounds(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    std::vector<Rgba>& pixels() { return pixels_; }
    const std::vector<Rgba>& pixels() const { return pixels_; }
    // Makes this image width x height (its pixels then unspecified), keeping its buffer where
    // it is large enough.
    void reshape(int width, int height);

  private:
    int width_ = 0, height_ = 0;
    std::vector<Rgba> pixels_;
};

// Alpha-over of one pixel (integer arithmetic): src alpha 255 replaces, 0 leaves dst alone.
// Non-premultiplied, with weights scaled by 255 * 255. Over a clear pixel the result is the
// source itself, and over an opaque one the total weight is 255 * 255: both are the general
// formula's results, reached without its division by a variable.
inline void blend_over(Rgba& d, const Rgba& s) {
    if (s.a == 0) return;
    if (s.a == 255 || d.a == 0) {
        d = s;
        return;
    }
    const uint32_t src_w = s.a * 255u;
    const uint32_t dst_w = d.a * (255u - s.a);
    if (d.a == 255) {
        constexpr uint32_t kOpaque = 255u * 255u;
        d.r = static_cast<uint8_t>((s.r * src_w + d.r * dst_w + kOpaque / 2) / kOpaque);
        d.g = static_cast<uint8_t>((s.g * src_w + d.g * dst_w + kOpaque / 2) / kOpaque);
        d.b = static_cast<uint8_t>((s.b * src_w + d.b * dst_w + kOpaque / 2) / kOpaque);
        return;
    }
    const uint32_t out_w = src_w + dst_w;  // > 0 since s.a > 0
    d.r = static_cast<uint8_t>((s.r * src_w + d.r * dst_w + out_w / 2) / out_w);
    d.g = static_cast<uint8_t>((s.g * src_w + d.g * dst_w + out_w / 2) / out_w);
    d.b = static_cast<uint8_t>((s.b * src_w + d.b * dst_w + out_w / 2) / out_w);
    d.a = static_cast<uint8_t>((out_w + 127) / 255);
}

// A bitmap as an image: with black_is_transparent, pure black (0,0,0) pixels get alpha 0,
// all others 255.
Image image_from_dib(const Dib& dib, bool black_is_transparent);

// Draws src over dst with its top-left at (x, y) (alpha-over; pixels with alpha 0 leave dst alone).
void blit(Image& dst, const Image& src, int x, int y);
void blit(Image& dst, const Image& src, int x, int y, const Rect& clip);
// Copies src's pixels in `area` (src coordinates) to dst at the same place shifted by (x, y).
void copy_pixels(Image& dst, const Image& src, const Rect& area, int x, int y);
void fill(Image& dst, const Rect& area, Rgba colour);

// Draws src rotated: the src point (ofs_x, ofs_y) lands on the dst point (pivot_x, pivot_y) and
// src's +x axis points at angle_from_up_deg (degrees from straight up, clockwise positive;
// 90 = unrotated, pointing right). bilinear: filter by sampling the four neighbours
// (premultiplied alpha), else nearest. Whole-number coordinates name pixel centres, so the
// needle turns about the middle of pixel (ofs_x, ofs_y), which stays on pixel (pivot_x, pivot_y);
// with whole-number points, 90 degrees equals a plain blit and the other quarter turns are
// exact pixel rotations (no filtering blur).
void blit_rotated(Image& dst, const Image& src, double pivot_x, double pivot_y, double ofs_x,
                  double ofs_y, double angle_from_up_deg, bool bilinear);
void blit_rotated(Image& dst, const Image& src, double pivot_x, double pivot_y, double ofs_x,
                  double ofs_y, double angle_from_up_deg, bool bilinear, const Rect& clip);
// The pixels of a dst_w x dst_h image that blit_rotated may write.
Rect rotated_bounds(int dst_w, int dst_h, int src_w, int src_h, double pivot_x, double pivot_y, double ofs_x,
                    double ofs_y, double angle_from_up_deg);

// Where blit_rotated visits, row by row: on each row of its bounds, the stretch in which the
// rotated source can land (with a margin). blit_rotated draws nothing outside it.
class RotatedFootprint {
  public:
    RotatedFootprint() = default;
    RotatedFootprint(int dst_w, int dst_h, int src_w, int src_h, double pivot_x, double pivot_y, double ofs_x,
                     double ofs_y, double angle_from_up_deg);
    const Rect& bounds() const { return bounds_; }
    // Columns [*x0, *x1) of row y; none when *x0 >= *x1.
    void row(int y, int* x0, int* x1) const;

  private:
    friend void blit_rotated(Image&, const Image&, double, double, double, double, double, bool, const Rect&);
    Rect bounds_;
    double s_ = 0, c_ = 0, pivot_x_ = 0, pivot_y_ = 0, ofs_x_ = 0, ofs_y_ = 0, src_w_ = 0, src_h_ = 0;
};

// Resampling from one size to another (box filter when shrinking, bilinear when growing;
// premultiplied alpha), with its filter taps worked out once.
class Resampler {
  public:
    Resampler() = default;
    Resampler(int src_w, int src_h, int dst_w, int dst_h);

    int src_width() const { return src_w_; }
    int src_height() const { return src_h_; }
    int dst_width() const { return dst_w_; }
    int dst_height() const { return dst_h_; }
    // The same size: the destination is the source.
    bool identity() const { return src_w_ == dst_w_ && src_h_ == dst_h_; }
    // The destination pixels whose value reads a source pixel of src_area.
    Rect affected(const Rect& src_area) const;
    // The destination's pixels in `area` from src, written into dst with the destination's
    // (dst_x, dst_y) at dst's (0, 0): dst may hold the whole destination or a part of it.
    void resample(const Image& src, Image& dst, const Rect& area, int dst_x = 0, int dst_y = 0) const;

  private:
    struct Tap {
        int index;
        double weight;
    };
    struct Axis {
        std::vector<int> first;  // per destination index: its taps are taps[first[i] .. first[i + 1])
        std::vector<Tap> taps;
        std::vector<int> reader_lo, reader_hi;  // per source index: the destination indices that read it
        void build(int src_n, int dst_n);
        // Destination indices [*lo, *hi) reading source indices [a, b).
        void readers(int a, int b, int* lo, int* hi) const;
    };
    struct PremulSum {
        double r = 0, g = 0, b = 0, a = 0;
    };
    int src_w_ = 0, src_h_ = 0, dst_w_ = 0, dst_h_ = 0;
    Axis x_, y_;
    mutable std::vector<PremulSum> rows_;  // two source rows taken across
    mutable std::vector<PremulSum> sums_;  // a destination row being summed
};

// Resamples to a new size (box filter when shrinking, bilinear when growing; premultiplied alpha).
// Besides the result it holds three rows of the result's width, whatever the source's size.
Image resize(const Image& src, int width, int height);
// The part [x, x + part_width) x [y, y + part_height) of resize(src, width, height), the same
// pixels, made without the rest: the cost goes with the part.
Image resize_part(const Image& src, int width, int height, int x, int y, int part_width, int part_height);

// Multiplies colour channels by factors in [0, 1+] (clamped to 255), for night lighting and
// dimming; alpha kept.
void tint(Image& img, double r_factor, double g_factor, double b_factor);
Rgba tinted(Rgba p, double r_factor, double g_factor, double b_factor);

// Pixels the raster's operations went through, counted per call (not per pixel) while
// counting is on, for the benchmarks: blit's area, the rotate's footprint rows, fill, copy
// and resample areas. Counting is off unless switched on; the totals are for all threads.
struct PixelCounts {
    uint64_t blended = 0, rotated = 0, filled = 0, copied = 0, resampled = 0;
    uint64_t total() const { return blended + rotated + filled + copied + resampled; }
};
// Switches counting on (from zero) or off.
void count_pixels(bool on);
PixelCounts pixel_counts();

// FNV-1a 64 over width, height (each as 4 little-endian bytes) and the RGBA bytes.
uint64_t pixel_hash(const Image& img);

}  // namespace gh

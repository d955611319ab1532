// The host's raster layer: RGBA images, transparent and rotated blits, resampling and tinting.
// Everything is integer arithmetic or IEEE double + - * / sqrt, so the native build and the
// Win32 build under Wine produce pixel-identical images.
#pragma once

#include <cstdint>
#include <vector>

#include "module/dib.h"

namespace gh {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

class Image {
  public:
    Image() = default;
    Image(int width, int height, Rgba fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    // No bounds check; use in_bounds.
    Rgba& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    bool in_bounds(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    std::vector<Rgba>& pixels() { return pixels_; }
    const std::vector<Rgba>& pixels() const { return pixels_; }

  private:
    int width_ = 0, height_ = 0;
    std::vector<Rgba> pixels_;
};

// Alpha-over of one pixel (integer arithmetic): src alpha 255 replaces, 0 leaves dst alone.
void blend_over(Rgba& dst, const Rgba& src);

// A bitmap as an image: with black_is_transparent, pure black (0,0,0) pixels get alpha 0,
// all others 255.
Image image_from_dib(const Dib& dib, bool black_is_transparent);

// Draws src over dst with its top-left at (x, y) (alpha-over; pixels with alpha 0 leave dst alone).
void blit(Image& dst, const Image& src, int x, int y);

// Draws src rotated: the src point (ofs_x, ofs_y) lands on the dst point (pivot_x, pivot_y) and
// src's +x axis points at angle_from_up_deg (degrees from straight up, clockwise positive;
// 90 = unrotated, pointing right). bilinear: filter by sampling the four neighbours
// (premultiplied alpha), else nearest. Whole-number coordinates name pixel centres, so the
// needle turns about the middle of pixel (ofs_x, ofs_y), which stays on pixel (pivot_x, pivot_y);
// with whole-number points, 90 degrees equals a plain blit and the other quarter turns are
// exact pixel rotations (no filtering blur).
void blit_rotated(Image& dst, const Image& src, double pivot_x, double pivot_y, double ofs_x,
                  double ofs_y, double angle_from_up_deg, bool bilinear);

// Resamples to a new size (box filter when shrinking, bilinear when growing; premultiplied alpha).
// Besides the result it holds three rows of the result's width, whatever the source's size.
Image resize(const Image& src, int width, int height);
// The part [x, x + part_width) x [y, y + part_height) of resize(src, width, height), the same
// pixels, made without the rest: the cost goes with the part.
Image resize_part(const Image& src, int width, int height, int x, int y, int part_width, int part_height);

// Multiplies colour channels by factors in [0, 1+] (clamped to 255), for night lighting and
// dimming; alpha kept.
void tint(Image& img, double r_factor, double g_factor, double b_factor);

// FNV-1a 64 over width, height (each as 4 little-endian bytes) and the RGBA bytes.
uint64_t pixel_hash(const Image& img);

}  // namespace gh

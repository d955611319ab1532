// Pixel sizes and coordinates in checked 64-bit arithmetic, and the host's
// drawing limit: no window, gauge box, gauge canvas or picture is wider or
// taller than kMaxDrawSide pixels or holds more than kMaxDrawPixels, and no
// gauge stands further than kMaxDrawSide pixels from its window's origin.
// Every size and position is checked against the limit after each scaling, so
// the int arithmetic of drawing and hit-testing cannot overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gh {

inline constexpr int64_t kMaxDrawSide = 16384;
inline constexpr int64_t kMaxDrawPixels = int64_t(1) << 24;  // 16777216: 4096 x 4096, 64 MiB of RGBA

// round(value * scale), halves away from zero, when it is finite and lies
// within +-2^40; nullopt otherwise.
std::optional<int64_t> scaled_pixels(int64_t value, double scale);

// Whether a size lies within the drawing limit (each side 1..kMaxDrawSide,
// at most kMaxDrawPixels in all).
bool drawable_size(int64_t width, int64_t height);
// Whether a position lies within kMaxDrawSide of the origin on both axes.
bool drawable_position(int64_t x, int64_t y);

// "W x H pixels", and the limit as text for messages.
std::string pixel_size_text(int64_t width, int64_t height);
std::string drawing_limit_text();  // "16384 pixels a side, 16777216 in all"

// A 64-bit value held within the range of int.
int clamp_to_int(int64_t value);

}  // namespace gh

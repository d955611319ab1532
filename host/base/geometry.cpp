/*
 * Stateless helpers that turn scaled lengths into 64-bit integers or nothing, test sizes and
 * positions against the drawing limit, word that limit as text and saturate values to int.
 */
#include "base/geometry.h"

#include <climits>
#include <cmath>

namespace gh {

std::optional<int64_t> scaled_pixels(int64_t value, double scale) {
    constexpr double kLargest = 1099511627776.0;  // 2^40: far past the limit, well inside int64
    const double v = std::round(static_cast<double>(value) * scale);
    if (!(v >= -kLargest && v <= kLargest)) return std::nullopt;  // NaN too
    return static_cast<int64_t>(v);
}

bool drawable_size(int64_t width, int64_t height) {
    // The sides are tested before the product, so it is at most 2^28 and cannot overflow; 16384 x
    // 1024 just passes, 16384 x 1025 does not.
    return width >= 1 && height >= 1 && width <= kMaxDrawSide && height <= kMaxDrawSide &&
           width * height <= kMaxDrawPixels;
}

bool drawable_position(int64_t x, int64_t y) {
    return x >= -kMaxDrawSide && x <= kMaxDrawSide && y >= -kMaxDrawSide && y <= kMaxDrawSide;
}

std::string pixel_size_text(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string drawing_limit_text() {
    return std::to_string(kMaxDrawSide) + " pixels a side, " + std::to_string(kMaxDrawPixels) + " in all";
}

int clamp_to_int(int64_t value) {
    if (value < INT_MIN) return INT_MIN;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace gh

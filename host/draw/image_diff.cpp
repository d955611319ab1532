/*
 * Compares two images pixel by pixel and paints the result: equal pixels turn to faded grey,
 * differing ones to a strong mark colour, with a frame drawn around them all. The canvas takes the
 * larger width and the larger height, so a pixel that lies in just one image counts as changed.
 */
#include "draw/image_diff.h"

#include <algorithm>

namespace gh {
namespace {

constexpr Rgba kChanged{255, 0, 255, 255};
constexpr Rgba kBox{255, 230, 0, 255};

// The pixel faded: its grey level pulled toward the middle, so marks stand out.
Rgba faded(const Rgba& p) {
    const int grey = (p.r * 77 + p.g * 150 + p.b * 29) >> 8;
    // The weights above sum to 256, so grey stays within 0 to 255 and the result within 64 to 160:
    // white gives 64 + 96 = 160.
    const uint8_t v = static_cast<uint8_t>(64 + grey * 96 / 255);
    return {v, v, v, 255};
}

}  // namespace

ImageDifference difference(const Image& expected, const Image& actual) {
    const int w = std::max(expected.width(), actual.width()), h = std::max(expected.height(), actual.height());
    ImageDifference d;
    d.picture = Image(w, h, Rgba{0, 0, 0, 255});
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in_e = expected.in_bounds(x, y), in_a = actual.in_bounds(x, y);
            const bool same = in_e && in_a && expected.at(x, y) == actual.at(x, y);
            if (same) {
                d.picture.at(x, y) = faded(actual.at(x, y));
                continue;
            }
            d.picture.at(x, y) = kChanged;
            ++d.changed;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    // Without a change the corners still hold their starting values, so they must not reach the
    // box below.
    if (d.changed == 0) return d;
    d.left = x0;
    d.top = y0;
    d.width = x1 - x0 + 1;
    d.height = y1 - y0 + 1;
    // The box, three pixels out, so that a single changed pixel is found.
    const int bx0 = std::max(0, x0 - 3), by0 = std::max(0, y0 - 3);
    const int bx1 = std::min(w - 1, x1 + 3), by1 = std::min(h - 1, y1 + 3);
    for (int x = bx0; x <= bx1; ++x) {
        // Marks win over the frame where they meet, so it hides no changed pixel.
        if (d.picture.at(x, by0) != kChanged) d.picture.at(x, by0) = kBox;
        if (d.picture.at(x, by1) != kChanged) d.picture.at(x, by1) = kBox;
    }
    for (int y = by0; y <= by1; ++y) {
        if (d.picture.at(bx0, y) != kChanged) d.picture.at(bx0, y) = kBox;
        if (d.picture.at(bx1, y) != kChanged) d.picture.at(bx1, y) = kBox;
    }
    return d;
}

}  // namespace gh

/*
 * Holds images as filled pixel stores; the drawing calls leave their target unchanged.
 */
#include "raster.h"

namespace gh {

// A negative size counts as 0. The product is taken in size_t, beyond int's range.
Image::Image(int width, int height, Rgba fill)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

Image image_from_dib(const Dib&, bool) { return {}; }
void blit(Image&, const Image&, int, int) {}
void blit_rotated(Image&, const Image&, double, double, double, double, double, bool) {}
Image resize(const Image& src, int, int) { return src; }
void tint(Image&, double, double, double) {}
uint64_t pixel_hash(const Image&) { return 0; }

}  // namespace gh

// Reading PNG files back into images (stb_image), for comparing pictures by
// their pixels: the golden images' known renders, the reference's pictures.
#pragma once

#include <optional>
#include <string>

#include "draw/raster.h"

namespace gh {

// The picture as RGBA pixels; nullopt with *error when the file cannot be
// read or is not a PNG.
std::optional<Image> read_png(const std::string& path, std::string* error);

}  // namespace gh

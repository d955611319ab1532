// RGBA PNG output through stb_image_write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/raster.h"

namespace gh {

bool write_png(const Image& img, const std::string& path, std::string* error);
std::vector<uint8_t> encode_png(const Image& img);

}  // namespace gh

// RGBA PNG output: the chunks written here around libdeflate's zlib stream at
// its fastest level, in one call per picture, so the bytes depend on the
// pixels alone (the same on both builds, which carry the same libdeflate).
// What the tests compare is the pixels a reader gets back, not the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/raster.h"
#include "os/files.h"

namespace gh {

// Through write_file_bytes: a temporary file renamed over the target, and with
// `inputs` never over one of them.
bool write_png(const Image& img, const std::string& path, std::string* error,
               const std::vector<InputFile>* inputs = nullptr);
std::vector<uint8_t> encode_png(const Image& img);
// The CRC-32 that PNG chunks carry, continued from `crc` (0 to start).
uint32_t png_crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace gh

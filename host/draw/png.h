// RGBA PNG output: the chunks written here around zlib's deflate at its
// fastest level. The picture is cut into bands of rows, each deflated on its
// own (on several threads when the machine has them) and joined into one
// stream, so the bytes depend on the pixels alone, never on the threads.
// What the tests compare is the pixels a reader gets back, not the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/raster.h"
#include "module/platform.h"

namespace gh {

// Through write_file_bytes: a temporary file renamed over the target, and with
// `inputs` never over one of them.
bool write_png(const Image& img, const std::string& path, std::string* error,
               const std::vector<InputFile>* inputs = nullptr);
std::vector<uint8_t> encode_png(const Image& img);

}  // namespace gh

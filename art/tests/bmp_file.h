// A small, independent reader of the committed bitmap files, so that the
// checks do not lean on the generator's own codec.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace art_test {

struct Pixel {
    int r = 0, g = 0, b = 0;
    bool black() const { return r == 0 && g == 0 && b == 0; }
    int max() const { return std::max(r, std::max(g, b)); }
    int min() const { return std::min(r, std::min(g, b)); }
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

struct BmpFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
    // header fields as stored
    std::uint32_t file_size = 0, pixel_offset = 0, info_size = 0, compression = 0, image_size = 0,
                  colours_used = 0;
    std::int32_t width = 0, height = 0;
    int planes = 0, bits = 0;
    std::vector<Pixel> pixels;   // top-down

    Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool opaque(int x, int y) const { return !at(x, y).black(); }
};

std::string repo_path(const std::string& relative);
// Loads "tarvo5/bitmaps/<id>.bmp" style paths from the repository; throws
// std::runtime_error when the file is missing or not a bitmap it can read.
BmpFile load_bmp(const std::string& relative);
std::vector<std::uint8_t> read_bytes(const std::string& absolute);

}  // namespace art_test

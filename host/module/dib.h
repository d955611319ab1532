// Device-independent bitmaps, as a gauge module's RT_BITMAP resources and the
// panel's background .bmp files carry them. Uncompressed BI_RGB at 1, 4, 8, 24
// and 32 bits per pixel, either row order; everything else is refused with a
// message. Every read is bounds-checked against the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gh {

// A decoded bitmap: the RT_BITMAP resource data (BITMAPINFOHEADER + palette +
// pixels), or a .bmp file with its 14-byte file header in front.
struct Dib {
    int width = 0, height = 0;     // height positive
    int bits_per_pixel = 0;        // 1, 4, 8, 24 or 32
    uint32_t header_size = 0;      // 40 (larger V4/V5 headers are accepted too)
    uint32_t compression = 0;      // always 0 = BI_RGB; anything else is rejected
    bool bottom_up = true;
    uint32_t palette_entries = 0;  // entries stored (biClrUsed, or 2^bpp when 0 and bpp <= 8)
    std::vector<uint32_t> palette; // 0x00RRGGBB
    std::vector<uint8_t> indices;  // top-down, width*height, only for <= 8 bpp
    std::vector<uint8_t> rgb;      // top-down, width*height*3, R,G,B

    uint32_t rgb_at(int x, int y) const;  // 0x00RRGGBB of pixel (x, y), y counted from the top
};

std::optional<Dib> decode_dib(const uint8_t* data, size_t size, std::string* error);        // resource form, no file header
std::optional<Dib> decode_bmp_file(const std::vector<uint8_t>& bytes, std::string* error);  // with BITMAPFILEHEADER
// The same checks as the decoders, the palette index of every pixel included, without
// decoding: the header fields and the palette of the bitmap, no pixels (rgb and indices empty).
std::optional<Dib> check_dib(const uint8_t* data, size_t size, std::string* error);
std::optional<Dib> check_bmp_file(const std::vector<uint8_t>& bytes, std::string* error);
std::optional<Dib> read_bmp_file(const std::string& path, std::string* error);
// A .bmp file's size, depth and palette, with every check of read_bmp_file, but no pixels (rgb
// and indices stay empty). A true-colour file is read only as far as its headers; a palette
// file is read whole, to check the pixels' indices.
std::optional<Dib> read_bmp_file_header(const std::string& path, std::string* error);

}  // namespace gh

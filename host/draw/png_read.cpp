/*
 * Reads a whole file into memory and has stb_image, built privately here with only its PNG decoder
 * and no file access, unpack it.
 */
#include "draw/png_read.h"

#include <cstring>

#include "os/files.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace gh {

std::optional<Image> read_png(const std::string& path, std::string* error) {
    std::optional<std::vector<uint8_t>> bytes = read_file_bytes(path, error);
    if (!bytes) return std::nullopt;
    // The decoder takes the length as an int, so a larger size would not survive the cast below.
    if (bytes->size() > 0x7FFFFFFF) {
        if (error) *error = path + ": too large";
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // The last argument forces four bytes per pixel, even for a grey file; channels receives the
    // file's own count, so the copy must not use it.
    stbi_uc* pixels = stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &channels, 4);
    if (!pixels) {
        if (error) *error = path + ": not a PNG this host reads (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    Image img(w, h);
    std::memcpy(img.pixels().data(), pixels, static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return img;
}

}  // namespace gh

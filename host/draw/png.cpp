#include "draw/png.h"

#include "module/platform.h"

#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace gh {
namespace {

void append_bytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> encode_png(const Image& img) {
    std::vector<uint8_t> out;
    if (img.width() == 0 || img.height() == 0) return out;
    static_assert(sizeof(Rgba) == 4, "pixels are passed to the encoder as packed RGBA");
    // stb's own deflate: the same pixels give the same bytes on every platform.
    if (!stbi_write_png_to_func(append_bytes, &out, img.width(), img.height(), 4, img.pixels().data(),
                                img.width() * 4))
        out.clear();
    return out;
}

bool write_png(const Image& img, const std::string& path, std::string* error) {
    const std::vector<uint8_t> bytes = encode_png(img);
    if (bytes.empty()) {
        if (error) *error = "cannot encode an empty image as PNG";
        return false;
    }
    FILE* f = open_file(path, "wb");
    if (!f) {
        if (error) *error = "cannot open " + path + " for writing";
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!(written && closed)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace gh

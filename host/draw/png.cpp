#include "draw/png.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>

#include "os/files.h"

namespace gh {
namespace {

// libdeflate's fastest level: the page sends a frame's changed parts many
// times a second, and a picture on disk is written once.
constexpr int kCompressionLevel = 1;

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk: length, type, data, CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put_be32(out, static_cast<uint32_t>(size));
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    put_be32(out, png_crc32(out.data() + type_at, size + 4));
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread, made on the thread's first picture: its tables
// are large, and threads encode pictures side by side.
libdeflate_compressor* thread_compressor() {
    thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kCompressionLevel));
    return compressor.get();
}

}  // namespace

uint32_t png_crc32(const uint8_t* data, size_t size, uint32_t crc) {
    return libdeflate_crc32(crc, data, size);
}

std::vector<uint8_t> encode_png(const Image& img) {
    std::vector<uint8_t> out;
    if (img.width() == 0 || img.height() == 0) return out;
    static_assert(sizeof(Rgba) == 4, "pixels are written as packed RGBA");
    libdeflate_compressor* compressor = thread_compressor();
    if (compressor == nullptr) return out;

    // Each row with filter byte 0 (none) in front, as the zlib stream holds it.
    const size_t row_bytes = static_cast<size_t>(img.width()) * 4;
    const size_t rows = static_cast<size_t>(img.height());
    std::vector<uint8_t> raw((row_bytes + 1) * rows);
    for (size_t y = 0; y < rows; ++y) {
        uint8_t* line = raw.data() + y * (row_bytes + 1);
        line[0] = 0;
        std::memcpy(line + 1, &img.at(0, static_cast<int>(y)), row_bytes);
    }
    std::vector<uint8_t> stream(libdeflate_zlib_compress_bound(compressor, raw.size()));
    const size_t deflated = libdeflate_zlib_compress(compressor, raw.data(), raw.size(), stream.data(), stream.size());
    if (deflated == 0) return out;

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(8 + 25 + 12 + deflated + 12);
    out.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    put_be32(header, static_cast<uint32_t>(img.width()));
    put_be32(header, static_cast<uint32_t>(img.height()));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits per channel, RGBA, deflate, filters, no interlace
    put_chunk(out, "IHDR", header.data(), header.size());
    put_chunk(out, "IDAT", stream.data(), deflated);
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

bool write_png(const Image& img, const std::string& path, std::string* error, const std::vector<InputFile>* inputs) {
    const std::vector<uint8_t> bytes = encode_png(img);
    if (bytes.empty()) {
        if (error) *error = "cannot encode an empty image as PNG";
        return false;
    }
    return write_file_bytes(path, bytes.data(), bytes.size(), error, inputs);
}

}  // namespace gh

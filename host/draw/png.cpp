#include "draw/png.h"

#include "module/platform.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace gh {
namespace {

// Rows per separately deflated band: large enough that the cut costs nothing
// in size, small enough that a screen gives every core work.
constexpr int kRowsPerBand = 64;
constexpr unsigned kMostThreads = 8;

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk: length, type, data, CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put_be32(out, static_cast<uint32_t>(size));
    const size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(size + 4));
    put_be32(out, static_cast<uint32_t>(crc));
}

// One band of rows, each with filter byte 0 (none), as raw deflate data that
// ends on a byte boundary (the last band: with the final block).
struct Band {
    int first_row = 0, rows = 0;
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    bool ok = false;
};

void deflate_band(const Image& img, Band& band, bool last) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    const size_t row_bytes = static_cast<size_t>(img.width()) * 4;
    band.deflated.resize(deflateBound(&zs, static_cast<uLong>((row_bytes + 1) * band.rows)) + 16);
    zs.next_out = band.deflated.data();
    zs.avail_out = static_cast<uInt>(band.deflated.size());
    uint8_t filter = 0;
    bool ok = true;
    for (int r = 0; r < band.rows && ok; ++r) {
        const auto* row = reinterpret_cast<const uint8_t*>(&img.at(0, band.first_row + r));
        band.adler = adler32(band.adler, &filter, 1);
        band.adler = adler32(band.adler, row, static_cast<uInt>(row_bytes));
        zs.next_in = &filter;
        zs.avail_in = 1;
        ok = deflate(&zs, Z_NO_FLUSH) == Z_OK;
        zs.next_in = const_cast<uint8_t*>(row);
        zs.avail_in = static_cast<uInt>(row_bytes);
        const bool end = r + 1 == band.rows;
        const int flush = !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        const int status = deflate(&zs, flush);
        ok = ok && (end && last ? status == Z_STREAM_END : status == Z_OK) && zs.avail_in == 0;
    }
    band.deflated.resize(band.deflated.size() - zs.avail_out);
    deflateEnd(&zs);
    band.ok = ok;
}

}  // namespace

std::vector<uint8_t> encode_png(const Image& img) {
    std::vector<uint8_t> out;
    if (img.width() == 0 || img.height() == 0) return out;
    static_assert(sizeof(Rgba) == 4, "pixels are written as packed RGBA");

    std::vector<Band> bands;
    for (int y = 0; y < img.height(); y += kRowsPerBand)
        bands.push_back({y, std::min(kRowsPerBand, img.height() - y), {}, 1, false});
    const size_t count = bands.size();
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) deflate_band(img, bands[i], i + 1 == count);
    };
    const unsigned threads = std::min<unsigned>({std::max(1u, std::thread::hardware_concurrency()), kMostThreads,
                                                 static_cast<unsigned>(count)});
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();

    // The zlib stream: header (deflate, 32K window, fastest), the bands, the
    // Adler-32 of all rows.
    std::vector<uint8_t> stream = {0x78, 0x01};
    uLong adler = adler32(0L, nullptr, 0);
    for (const Band& band : bands) {
        if (!band.ok) return {};
        stream.insert(stream.end(), band.deflated.begin(), band.deflated.end());
        const z_off_t length = static_cast<z_off_t>((static_cast<size_t>(img.width()) * 4 + 1) * band.rows);
        adler = adler32_combine(adler, band.adler, length);
    }
    put_be32(stream, static_cast<uint32_t>(adler));

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(signature, signature + 8);
    std::vector<uint8_t> header;
    put_be32(header, static_cast<uint32_t>(img.width()));
    put_be32(header, static_cast<uint32_t>(img.height()));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits per channel, RGBA, deflate, filters, no interlace
    put_chunk(out, "IHDR", header.data(), header.size());
    put_chunk(out, "IDAT", stream.data(), stream.size());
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

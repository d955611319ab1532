#include "module/dib.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "module/bytes.h"
#include "os/files.h"

namespace gh {

using namespace bytes;

uint32_t Dib::rgb_at(int x, int y) const {
    // Three bytes per pixel, top row first: in an image 10 wide, (2, 1) starts at byte (10 + 2) *
    // 3 = 36. Nothing is checked here, so x and y must lie inside the image and the pixels must
    // have been decoded.
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
}

namespace {

constexpr uint64_t kMaxPixels = uint64_t(1) << 26;  // 8192 x 8192: far beyond any gauge bitmap
// A real offset can't equal this, since file headers give only 32 bits.
constexpr uint64_t kNoPixelOffset = ~uint64_t(0);

// How far decode goes: the header and palette alone (only the first `held` bytes of the
// data need be there), every check without keeping pixels (the palette index of each
// pixel included), or the pixels too.
enum class Depth { Header, Check, Pixels };

// Whether every index of a row of `width` pixels at `bpp` (1, 4 or 8) bits is below `entries`.
// Not inlined: on its own the compiler turns its 8-bit loop into vector code.
[[gnu::noinline]] bool row_in_palette(const uint8_t* row, int width, int bpp, uint32_t entries) {
    if (bpp == 8) {
        // One comparison a byte and no early exit, which the compiler turns into vector code.
        const uint8_t limit = static_cast<uint8_t>(entries);  // below 256 here
        uint8_t stray = 0;
        for (int x = 0; x < width; ++x) stray |= row[x] >= limit;
        return stray == 0;
    }
    if (bpp == 4) {
        uint8_t most = 0;
        const int whole = width / 2;
        for (int x = 0; x < whole; ++x) most = std::max({most, uint8_t(row[x] >> 4), uint8_t(row[x] & 15)});
        if (width % 2) most = std::max(most, uint8_t(row[whole] >> 4));
        return most < entries;
    }
    if (entries >= 2) return true;  // 1 bit: only a palette of one colour can be short
    return std::all_of(row, row + width / 8, [](uint8_t b) { return b == 0; }) &&
           (width % 8 == 0 || (row[width / 8] >> (8 - width % 8)) == 0);
}

// Decodes an information header, palette and pixels. `pixel_offset` is where the pixels start
// (from a file header), or kNoPixelOffset for "right after the palette". The data is `size`
// bytes long.
std::optional<Dib> decode(const uint8_t* data, size_t size, uint64_t pixel_offset, Depth depth, std::string* error,
                          size_t held = SIZE_MAX) {
    if (held > size) held = size;
    if (size < 4 || held < 4) return fail<Dib>(error, "bitmap header truncated (" + std::to_string(size) + " bytes)");
    Dib dib;
    dib.header_size = rd32(data);
    if (dib.header_size == 12) return fail<Dib>(error, "bitmap has an OS/2 core header, which is not supported");
    if (dib.header_size < 40 || dib.header_size > held)
        return fail<Dib>(error, "bitmap header size " + std::to_string(dib.header_size) + " is invalid for " + std::to_string(size) + " bytes of data");
    int32_t width = int32_t(rd32(data + 4)), height = int32_t(rd32(data + 8));
    uint16_t planes = rd16(data + 12);
    dib.bits_per_pixel = rd16(data + 14);
    dib.compression = rd32(data + 16);
    uint32_t colours_used = rd32(data + 32);

    if (planes != 1) return fail<Dib>(error, "bitmap has " + std::to_string(planes) + " planes, expected 1");
    if (dib.compression != 0) return fail<Dib>(error, "bitmap compression " + std::to_string(dib.compression) + " is not supported (only uncompressed BI_RGB)");
    int bpp = dib.bits_per_pixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return fail<Dib>(error, "bitmap depth of " + std::to_string(bpp) + " bits per pixel is not supported");
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return fail<Dib>(error, "bitmap size " + std::to_string(width) + " x " + std::to_string(height) + " is invalid");
    dib.width = width;
    dib.bottom_up = height > 0;
    dib.height = height > 0 ? height : -height;
    if (uint64_t(dib.width) * uint64_t(dib.height) > kMaxPixels)
        return fail<Dib>(error, "bitmap size " + std::to_string(dib.width) + " x " + std::to_string(dib.height) + " is too large");

    if (bpp <= 8) {
        uint32_t most = 1u << bpp;
        if (colours_used > most) return fail<Dib>(error, "bitmap palette of " + std::to_string(colours_used) + " entries is too large for " + std::to_string(bpp) + " bits per pixel");
        dib.palette_entries = colours_used != 0 ? colours_used : most;
    } else {
        dib.palette_entries = colours_used;  // an optional table that true-colour pixels don't use
    }
    const uint64_t palette_end = uint64_t(dib.header_size) + uint64_t(dib.palette_entries) * 4;
    if (palette_end > size)
        return fail<Dib>(error, "bitmap palette of " + std::to_string(dib.palette_entries) + " entries runs past the end of the data");
    if (palette_end > held) return fail<Dib>(error, "bitmap palette of " + std::to_string(dib.palette_entries) + " entries is too large to read");
    dib.palette.reserve(dib.palette_entries);
    for (uint32_t i = 0; i < dib.palette_entries; ++i) {
        const uint8_t* q = data + dib.header_size + 4 * i;  // RGBQUAD: blue, green, red, reserved
        dib.palette.push_back((uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0]);
    }

    if (pixel_offset == kNoPixelOffset) pixel_offset = palette_end;
    if (pixel_offset < palette_end)
        return fail<Dib>(error, "bitmap pixel data offset " + std::to_string(pixel_offset) + " overlaps the header and palette");
    const uint64_t row_bits = uint64_t(dib.width) * uint64_t(bpp);
    const uint64_t stride = (row_bits + 31) / 32 * 4;
    // The last row's padding may be left off.
    const uint64_t needed = stride * uint64_t(dib.height - 1) + (row_bits + 7) / 8;
    if (!in_bounds(pixel_offset, needed, size))
        return fail<Dib>(error, "bitmap pixel data (" + std::to_string(needed) + " bytes for " + std::to_string(dib.width) + " x " + std::to_string(dib.height) + " at " + std::to_string(bpp) + " bits) runs past the end of the data");

    if (depth == Depth::Header) return dib;
    if (depth == Depth::Check) {
        // With a full palette every index names a colour.
        if (bpp > 8 || dib.palette_entries == (1u << bpp)) return dib;
        for (int y = 0; y < dib.height; ++y) {
            const int stored_row = dib.bottom_up ? dib.height - 1 - y : y;
            const uint8_t* row = data + pixel_offset + stride * uint64_t(stored_row);
            // A row whose largest index names a colour is passed at a glance; only a row
            // with a stray index is walked pixel by pixel, to name the first.
            if (row_in_palette(row, dib.width, bpp, dib.palette_entries)) continue;
            for (int x = 0; x < dib.width; ++x) {
                const uint64_t bit = uint64_t(x) * uint64_t(bpp);
                const uint32_t index = (row[bit / 8] >> (8 - bpp - int(bit % 8))) & ((1u << bpp) - 1);
                if (index >= dib.palette_entries)
                    return fail<Dib>(error, "bitmap pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " + std::to_string(index) + " of a palette of " + std::to_string(dib.palette_entries));
            }
        }
        return dib;
    }
    const size_t pixel_count = size_t(dib.width) * size_t(dib.height);
    dib.rgb.resize(pixel_count * 3);
    if (bpp <= 8) dib.indices.resize(pixel_count);
    for (int y = 0; y < dib.height; ++y) {
        const int stored_row = dib.bottom_up ? dib.height - 1 - y : y;
        const uint8_t* row = data + pixel_offset + stride * uint64_t(stored_row);
        uint8_t* out = dib.rgb.data() + size_t(y) * size_t(dib.width) * 3;
        for (int x = 0; x < dib.width; ++x, out += 3) {
            if (bpp <= 8) {
                const uint64_t bit = uint64_t(x) * uint64_t(bpp);
                const int shift = 8 - bpp - int(bit % 8);  // leftmost pixel in the high bits
                const uint32_t index = (row[bit / 8] >> shift) & ((1u << bpp) - 1);
                if (index >= dib.palette_entries)
                    return fail<Dib>(error, "bitmap pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") uses colour " + std::to_string(index) + " of a palette of " + std::to_string(dib.palette_entries));
                dib.indices[size_t(y) * size_t(dib.width) + size_t(x)] = uint8_t(index);
                const uint32_t colour = dib.palette[index];
                out[0] = uint8_t(colour >> 16);
                out[1] = uint8_t(colour >> 8);
                out[2] = uint8_t(colour);
            } else {
                const uint8_t* p = row + size_t(x) * size_t(bpp / 8);  // blue, green, red[, unused]
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
            }
        }
    }
    return dib;
}

}  // namespace

std::optional<Dib> decode_dib(const uint8_t* data, size_t size, std::string* error) {
    // A null pointer with size 0 passes on to decode, which refuses it as truncated before reading
    // anything.
    if (!data && size != 0) return fail<Dib>(error, "bitmap data missing");
    return decode(data, size, kNoPixelOffset, Depth::Pixels, error);
}

std::optional<Dib> check_dib(const uint8_t* data, size_t size, std::string* error) {
    if (!data && size != 0) return fail<Dib>(error, "bitmap data missing");
    return decode(data, size, kNoPixelOffset, Depth::Check, error);
}

namespace {

std::optional<Dib> decode_file(const std::vector<uint8_t>& bytes, Depth depth, std::string* error) {
    constexpr size_t kFileHeaderSize = 14;
    if (bytes.size() < kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return fail<Dib>(error, "not a BMP file: no BM header");
    // The stored offset counts from the start of the file, but decode counts from the information
    // header, 14 bytes later: 54 becomes 40, right after a plain 40-byte header.
    const uint64_t pixels_at = rd32(bytes.data() + 10);
    // The lower limit also keeps the unsigned subtraction below from wrapping to a huge offset.
    if (pixels_at < kFileHeaderSize || pixels_at > bytes.size())
        return fail<Dib>(error, "BMP pixel data offset " + std::to_string(pixels_at) + " lies outside the file");
    return decode(bytes.data() + kFileHeaderSize, bytes.size() - kFileHeaderSize, pixels_at - kFileHeaderSize, depth,
                  error);
}

}  // namespace

std::optional<Dib> decode_bmp_file(const std::vector<uint8_t>& bytes, std::string* error) {
    return decode_file(bytes, Depth::Pixels, error);
}

std::optional<Dib> check_bmp_file(const std::vector<uint8_t>& bytes, std::string* error) {
    return decode_file(bytes, Depth::Check, error);
}

std::optional<Dib> read_bmp_file(const std::string& path, std::string* error) {
    std::optional<std::vector<uint8_t>> bytes = read_file_bytes(path, error);
    if (!bytes) return std::nullopt;
    // Decoding errors are collected here so that the path can be put in front; a failure to read
    // the file keeps the message it came with.
    std::string message;
    std::optional<Dib> dib = decode_bmp_file(*bytes, &message);
    if (!dib) return fail<Dib>(error, path + ": " + message);
    return dib;
}

std::optional<Dib> read_bmp_file_header(const std::string& path, std::string* error) {
    std::string why;
    std::FILE* file = open_regular_file(path, &why);
    if (!file) return fail<Dib>(error, why);
    // The headers and palette stand in the first bytes; the length of the whole file says
    // whether the pixels are all there.
    constexpr size_t kHeadBytes = 65536;
    std::vector<uint8_t> head(kHeadBytes);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    uint64_t file_size = head.size();
    // Fewer bytes than asked for are taken to be the whole file, so the end is sought only when
    // the buffer was filled. If seeking or telling fails, the size stays at 65536 and pixels
    // beyond that count as missing.
    if (head.size() == kHeadBytes && std::fseek(file, 0, SEEK_END) == 0) {
        const long end = std::ftell(file);
        if (end > 0) file_size = static_cast<uint64_t>(end);
    }
    std::fclose(file);
    constexpr size_t kFileHeaderSize = 14;
    if (head.size() < kFileHeaderSize || head[0] != 'B' || head[1] != 'M')
        return fail<Dib>(error, path + ": not a BMP file: no BM header");
    const uint64_t pixels_at = rd32(head.data() + 10);
    if (pixels_at < kFileHeaderSize || pixels_at > file_size)
        return fail<Dib>(error, path + ": BMP pixel data offset " + std::to_string(pixels_at) + " lies outside the file");
    std::string message;
    // The size passed is that of the whole file, though only the head is in memory; the last
    // argument tells decode where the memory ends. A palette that fits the file but not the head
    // is refused.
    std::optional<Dib> dib = decode(head.data() + kFileHeaderSize, static_cast<size_t>(file_size - kFileHeaderSize),
                                    pixels_at - kFileHeaderSize, Depth::Header, &message, head.size() - kFileHeaderSize);
    if (!dib) return fail<Dib>(error, path + ": " + message);
    // Images of up to 8 bits are read a second time and in full, even when a full palette lets the
    // check skip the pixels. For 24 and 32 bits the head alone is enough.
    if (dib->bits_per_pixel <= 8) {
        // A palette index out of range is found only by reading every pixel.
        std::optional<std::vector<uint8_t>> bytes = read_file_bytes(path, error);
        if (!bytes) return std::nullopt;
        // The result of this second read replaces the one from the head.
        dib = check_bmp_file(*bytes, &message);
        if (!dib) return fail<Dib>(error, path + ": " + message);
    }
    return dib;
}

}  // namespace gh

/*
 * Turns a bitmap from the repository into top-down RGB pixels plus its stored header fields.
 * load_bmp resolves the path with repo_path, pulls the whole file through read_bytes and picks
 * fields out of that buffer with u16 and u32. The layout and size checks have to come before the
 * pixel loop, because the loop indexes the buffer directly.
 */
#include "bmp_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace art_test {
namespace {

// Little-endian: the low byte comes first, so 0x36 0x01 reads as 0x0136.
std::uint32_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("truncated");
    return b[at] | (b[at + 1] << 8);
}
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }

}  // namespace

std::string repo_path(const std::string& relative) { return std::string(TARVO_REPO_ROOT) + "/" + relative; }

std::vector<std::uint8_t> read_bytes(const std::string& absolute) {
    std::ifstream f(absolute, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + absolute);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

BmpFile load_bmp(const std::string& relative) {
    BmpFile f;
    f.path = relative;
    f.bytes = read_bytes(repo_path(relative));
    const auto& b = f.bytes;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw std::runtime_error(relative + ": not a bitmap");
    f.file_size = u32(b, 2);
    f.pixel_offset = u32(b, 10);
    f.info_size = u32(b, 14);
    f.width = static_cast<std::int32_t>(u32(b, 18));
    f.height = static_cast<std::int32_t>(u32(b, 22));
    f.planes = static_cast<int>(u16(b, 26));
    f.bits = static_cast<int>(u16(b, 28));
    f.compression = u32(b, 30);
    f.image_size = u32(b, 34);
    f.colours_used = u32(b, 46);
    // A negative height, which marks a top-down bitmap, is refused here, so the row flip below can
    // assume bottom-up storage.
    if (f.width <= 0 || f.height <= 0 || (f.bits != 8 && f.bits != 24))
        throw std::runtime_error(relative + ": unexpected layout");
    // Rows are padded to four bytes: width 3 at 24 bits gives (72 + 31) / 32 = 3 words, so 12
    // bytes.
    const std::size_t stride = ((static_cast<std::size_t>(f.width) * f.bits + 31) / 32) * 4;
    if (f.pixel_offset + stride * f.height > b.size()) throw std::runtime_error(relative + ": truncated");
    // A stored count of zero stands for the full 256-entry palette.
    const std::uint32_t colours = f.colours_used ? f.colours_used : 256;
    f.pixels.resize(static_cast<std::size_t>(f.width) * f.height);
    for (int y = 0; y < f.height; ++y) {
        // The file's last row is the top one, so y = 0 reads at stride * (height - 1).
        const std::size_t row = f.pixel_offset + stride * static_cast<std::size_t>(f.height - 1 - y);
        for (int x = 0; x < f.width; ++x) {
            std::size_t p;
            if (f.bits == 8) {
                const unsigned index = b[row + x];
                if (index >= colours) throw std::runtime_error(relative + ": index beyond palette");
                p = 14 + f.info_size + 4 * index;
            } else {
                p = row + 3 * static_cast<std::size_t>(x);
            }
            // Palette entries and 24-bit pixels both store blue, green, red, so one reversal
            // serves both.
            f.pixels[static_cast<std::size_t>(y) * f.width + x] = {b[p + 2], b[p + 1], b[p]};
        }
    }
    return f;
}

}  // namespace art_test

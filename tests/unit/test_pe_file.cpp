// The PE reader against images assembled here byte by byte, their truncated and corrupted
// variants, and the built gauge modules when they are present.
#include "module/dib.h"
#include "module/pe_file.h"
#include "os/files.h"
#include "pe_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using gh::Dib;
using gh::PeFile;

using test_pe::Bytes;

// Writes the low `width` bytes of `value` from `at` on, least significant first: poke(bytes, 0,
// 39, 4) stores 27 00 00 00. It overwrites in place and does not check bounds, so `at + width`
// must not pass the end of `bytes`.
void poke(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// Tells presence by opening for reading, so a module that exists but cannot be opened also counts
// as absent and its test is skipped.
bool file_exists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

// ---- Bitmaps

// A bitmap by its logical content: pixels top-down, palette indices for <= 8 bpp and
// 0xRRGGBB for true colour.
struct Picture {
    const char* label;
    // make_dib handles a bpp of 1, 4 or 8 with a palette, and 24 or 32 without one. The height
    // stays positive here even for a top-down bitmap.
    int width, height, bpp;
    // Affects just the order in which make_dib stores the rows and the sign of the height it
    // writes; `pixels` is top-down either way.
    bool top_down;
    uint32_t palette_size;   // entries written; biClrUsed is this, or 0 when it equals 2^bpp
    // The cases leave this and `pixels` empty in their initialisers, because filled() appends to
    // both.
    std::vector<uint32_t> palette;
    std::vector<uint32_t> pixels;
};

// Completes a picture whose palette and pixels are still empty, working on its own copy. Up to 8
// bpp the palette must have at least one entry, since pixel indices are taken modulo its size.
// With 4 colours, pixel (1,0) gets 7 % 4 = 3 and (2,1) gets 17 % 4 = 1. In true colour, (1,0) gets
// 0x2F1100 + 0x123456 = 0x414556, whose three bytes differ, so swapped channels show up.
Picture filled(Picture picture) {
    // Neighbouring entries differ in all three channels: entry 1 is 0x410203, entry 2 is 0x820406
    // and entry 3 is 0x030609. The mask keeps the top byte clear, as the 0xRRGGBB form needs.
    for (uint32_t i = 0; i < picture.palette_size; ++i) picture.palette.push_back((0x010203u * i + 0x400000u * (i % 3)) & 0xFFFFFFu);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(picture.bpp <= 8 ? uint32_t(x * 7 + y * 3) % picture.palette_size
                                                : (uint32_t(x) * 0x2F1100u + uint32_t(y) * 0x0007A3u + 0x123456u) & 0xFFFFFFu);
    return picture;
}

// Encodes a picture as a 40-byte header, the palette and rows padded to 32 bits, without the
// 14-byte header of a .bmp file. That is the form a bitmap resource has; make_bmp_file adds the
// file header.
std::vector<uint8_t> make_dib(const Picture& s) {
    Bytes b;
    // A colour count of 0 in the header stands for the full 2^bpp entries, so a 4 bpp picture with
    // 16 colours is written with 0 and one with 3 colours with 3. Both forms get tested this way.
    bool full_palette = s.bpp <= 8 && s.palette_size == (1u << s.bpp);
    // A negative height is how the format marks rows stored from the top down.
    b.u32(40).u32(uint32_t(s.width)).u32(uint32_t(s.top_down ? -s.height : s.height)).u16(1).u16(uint32_t(s.bpp));
    b.u32(0).u32(0).u32(2835).u32(2835).u32(full_palette ? 0 : s.palette_size).u32(0);
    // Shifting from the low byte up puts blue first, then green and red; the fourth byte of a
    // palette entry is reserved and stays 0.
    for (uint32_t colour : s.palette) b.u8(colour).u8(colour >> 8).u8(colour >> 16).u8(0);
    // Rounds the row up to whole 32-bit words: 3 pixels at 24 bpp are 72 bits, (72 + 31) / 32 = 3
    // words, so 9 bytes of pixels take 12.
    const size_t stride = (size_t(s.width) * s.bpp + 31) / 32 * 4;
    for (int row = 0; row < s.height; ++row) {
        // The first stored row of a bottom-up bitmap is the last of the picture: with height 3,
        // row 0 takes y = 2.
        int y = s.top_down ? row : s.height - 1 - row;
        std::vector<uint8_t> line(stride);
        for (int x = 0; x < s.width; ++x) {
            uint32_t v = s.pixels[size_t(y) * s.width + x];
            if (s.bpp <= 8) {
                size_t bit = size_t(x) * s.bpp;
                // The leftmost pixel goes into the highest bits of a byte. At 4 bpp, x = 0 is
                // shifted by 4 and x = 1 by 0; at 1 bpp, x = 9 lands in byte 1, shifted by 6. The
                // OR relies on the line starting as zeros and on the index being below 2^bpp, or
                // it would spill into its neighbour.
                line[bit / 8] |= uint8_t(v << (8 - s.bpp - bit % 8));
            } else {
                // At 32 bpp the pixel's fourth byte keeps the 0 the line was created with.
                uint8_t* p = &line[size_t(x) * (s.bpp / 8)];
                p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16);
            }
        }
        b.raw(line);
    }
    return b.data;
}

// Compares a decoded bitmap with the picture it was encoded from. A failed ASSERT leaves just this
// function, not the test that called it, so callers go on afterwards.
void expect_decoded(const Picture& s, const Dib& dib) {
    EXPECT_EQ(dib.width, s.width);
    EXPECT_EQ(dib.height, s.height);
    EXPECT_EQ(dib.bits_per_pixel, s.bpp);
    EXPECT_EQ(dib.header_size, 40u);
    EXPECT_EQ(dib.compression, 0u);
    EXPECT_EQ(dib.bottom_up, !s.top_down);
    // Expects the real number of entries even where make_dib wrote a colour count of 0, so the
    // decoder has to expand it to 2^bpp.
    EXPECT_EQ(dib.palette_entries, s.palette_size);
    EXPECT_EQ(dib.palette, s.palette);
    // The two size checks are ASSERTs because the loop below indexes by width and height and would
    // otherwise read past a short buffer.
    ASSERT_EQ(dib.rgb.size(), size_t(s.width) * s.height * 3);
    ASSERT_EQ(dib.indices.size(), s.bpp <= 8 ? size_t(s.width) * s.height : 0u);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Both sides are top-down by now, so the same index serves for the picture and the
            // decoded data whatever the stored order was.
            uint32_t v = s.pixels[size_t(y) * s.width + x];
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            if (s.bpp <= 8) {
                EXPECT_EQ(dib.indices[size_t(y) * s.width + x], v);
                EXPECT_EQ(dib.rgb_at(x, y), s.palette[v]);
            } else {
                EXPECT_EQ(dib.rgb_at(x, y), v);
            }
        }
}

// The layout pinned by hand, independent of make_dib: rows bottom-up, palette and pixels
// stored blue-green-red, rows padded to 32 bits.
TEST(DecodeDib, ReadsRowsBottomUpInBlueGreenRedOrder) {
    Bytes eight;
    // 3 pixels at 8 bpp pad to 4 bytes a row, hence the image size of 8 for two rows; the last
    // field but one gives 2 palette colours.
    eight.u32(40).u32(3).u32(2).u16(1).u16(8).u32(0).u32(8).u32(0).u32(0).u32(2).u32(0);
    eight.raw({0x10, 0x20, 0x30, 0, 0xFF, 0, 0, 0});  // palette: 0x302010, 0x0000FF
    eight.raw({1, 0, 1, 0xEE, 0, 0, 1, 0xEE});         // bottom row, then top row; 0xEE is padding
    std::string error;
    std::optional<Dib> dib = gh::decode_dib(eight.data.data(), eight.size(), &error);
    ASSERT_TRUE(dib) << error;
    EXPECT_EQ(dib->palette, (std::vector<uint32_t>{0x302010, 0x0000FF}));
    // The second stored row, 0 0 1, comes out first because the height is positive; the padding
    // bytes 0xEE must not appear.
    EXPECT_EQ(dib->indices, (std::vector<uint8_t>{0, 0, 1, 1, 0, 1}));
    EXPECT_EQ(dib->rgb, (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x30, 0x20, 0x10, 0, 0, 0xFF,
                                              0, 0, 0xFF, 0x30, 0x20, 0x10, 0, 0, 0xFF}));

    Bytes true_colour;
    true_colour.u32(40).u32(2).u32(2).u16(1).u16(24).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
    // Two pixels take 6 bytes and 2 of padding. The second stored row begins 0A 0B 0C, which has
    // to become the first output pixel as red 0C, green 0B, blue 0A.
    true_colour.raw({1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0xEE, 0xEE});
    dib = gh::decode_dib(true_colour.data.data(), true_colour.size(), &error);
    ASSERT_TRUE(dib) << error;
    // True colour has neither palette nor indices, so callers must use rgb there.
    EXPECT_EQ(dib->palette_entries, 0u);
    EXPECT_TRUE(dib->indices.empty());
    EXPECT_EQ(dib->rgb, (std::vector<uint8_t>{0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 3, 2, 1, 6, 5, 4}));
}

TEST(DecodeDib, DecodesEveryDepthInBothRowOrders) {
    // The widths are picked for their row ends: 10 pixels at 1 bpp use 2 bits of a second byte, 5
    // at 4 bpp end in half a byte, and 4 at 8 bpp need no padding. Full palettes are written with
    // a colour count of 0, shorter ones with their size.
    const Picture cases[] = {
        filled({"1 bpp, 10 wide", 10, 3, 1, false, 2, {}, {}}),
        filled({"4 bpp, full palette, top-down", 5, 2, 4, true, 16, {}, {}}),
        filled({"4 bpp, 3 colours", 3, 3, 4, false, 3, {}, {}}),
        filled({"8 bpp, 5 colours", 3, 3, 8, false, 5, {}, {}}),
        filled({"8 bpp, full palette, top-down", 4, 2, 8, true, 256, {}, {}}),
        filled({"24 bpp", 3, 2, 24, false, 0, {}, {}}),
        filled({"24 bpp, top-down", 5, 1, 24, true, 0, {}, {}}),
        filled({"32 bpp", 2, 3, 32, false, 0, {}, {}}),
    };
    for (const Picture& picture : cases) {
        SCOPED_TRACE(picture.label);
        std::vector<uint8_t> bytes = make_dib(picture);
        std::string error;
        std::optional<Dib> dib = gh::decode_dib(bytes.data(), bytes.size(), &error);
        // The dereference on the next line needs this to be an ASSERT.
        ASSERT_TRUE(dib) << error;
        expect_decoded(picture, *dib);
    }
}

// 3 x 3, 8 bpp, 4 colours: 40-byte header, 16 bytes of palette, 3 rows of 4 bytes.
const Picture kSmallDib = filled({"small", 3, 3, 8, false, 4, {}, {}});

TEST(DecodeDib, RejectsMalformedData) {
    // `at` is an offset into the encoded bitmap and `width` the size of the field there; `expect`
    // is a part of the message the decoder must give.
    struct Case { const char* label; size_t at; uint32_t value; int width; const char* expect; };
    // Each case spoils one field of a valid bitmap of 68 bytes. Header offsets are 4 for width, 8
    // for height, 12 for planes, 14 for depth, 16 for compression and 32 for the colour count. A
    // palette of 200 would need 800 bytes, far past the end. The last case sets the second pixel
    // of the first stored row, at 57, to 9 when there are 4 colours.
    const Case cases[] = {
        {"header size 12 (OS/2)", 0, 12, 4, "OS/2"},
        {"header size 39", 0, 39, 4, "header size 39"},
        {"header size past the data", 0, 100000, 4, "header size 100000"},
        {"two planes", 12, 2, 2, "2 planes"},
        {"RLE8 compression", 16, 1, 4, "compression 1"},
        {"bit-field compression", 16, 3, 4, "compression 3"},
        {"16 bits per pixel", 14, 16, 2, "16 bits per pixel"},
        {"zero width", 4, 0, 4, "invalid"},
        {"negative width", 4, uint32_t(-3), 4, "invalid"},
        {"zero height", 8, 0, 4, "invalid"},
        {"most negative height", 8, 0x80000000u, 4, "invalid"},
        {"huge extent", 4, 0x7FFFFFFF, 4, "too large"},
        {"rows wider than the data", 4, 5000, 4, "pixel data"},
        {"palette too large for 8 bpp", 32, 257, 4, "palette of 257"},
        {"palette past the data", 32, 200, 4, "palette of 200"},
        {"index beyond the palette", 40 + 16 + 1, 9, 1, "colour 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy per case, so that damage does not add up and hide which field was refused.
        std::vector<uint8_t> bytes = make_dib(kSmallDib);
        poke(bytes, c.at, c.value, c.width);
        std::string error;
        EXPECT_FALSE(gh::decode_dib(bytes.data(), bytes.size(), &error));
        // The message is checked too, because a damaged field could also be refused by a later
        // test for another reason.
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    // Every cut into the header, palette or pixels fails; only the last row's padding may go.
    const std::vector<uint8_t> whole = make_dib(kSmallDib);
    // The largest cut is 66 of 68 bytes. The last row starts at 64 and its third pixel is byte 66,
    // so that cut still loses a pixel.
    for (size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + cut);
        std::string error;
        EXPECT_FALSE(gh::decode_dib(bytes.data(), bytes.size(), &error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // 67 bytes lack nothing but the one padding byte after the last row's three pixels, which the
    // decoder must tolerate.
    EXPECT_TRUE(gh::decode_dib(whole.data(), whole.size() - 1, &error)) << error;
}

// Puts the 14-byte file header in front of `dib` and `gap` zero bytes between palette and pixels.
// It splits the bitmap at byte 56, that is 40 of header and 16 of palette, so it suits bitmaps
// with 4 palette entries alone.
std::vector<uint8_t> make_bmp_file(const std::vector<uint8_t>& dib, size_t gap) {
    // Without a gap the pixels start at byte 70, with a gap of 6 at 76.
    size_t pixels_at = 14 + 40 + 4 * 4 + gap;  // kSmallDib has 4 palette entries
    Bytes b;
    b.u8('B').u8('M').u32(uint32_t(14 + dib.size() + gap)).u32(0).u32(uint32_t(pixels_at));
    b.raw(std::vector<uint8_t>(dib.begin(), dib.begin() + 56)).zeros(gap).raw(std::vector<uint8_t>(dib.begin() + 56, dib.end()));
    return b.data;
}

TEST(DecodeBmpFile, FollowsThePixelOffsetOfTheFileHeader) {
    // With a gap of 6, a reader that assumed the pixels follow the palette directly would decode
    // shifted rows; without a gap both ways agree.
    for (size_t gap : {0, 6}) {
        SCOPED_TRACE(testing::Message() << "gap " << gap);
        std::string error;
        std::optional<Dib> dib = gh::decode_bmp_file(make_bmp_file(make_dib(kSmallDib), gap), &error);
        ASSERT_TRUE(dib) << error;
        expect_decoded(kSmallDib, *dib);
    }
    struct Case { const char* label; size_t at; uint32_t value; const char* expect; };
    // The valid pixel offset is 70. Offset 62 falls two entries into the palette, and offset 4
    // lies before the bitmap header, which is reported in the same words as an offset past the
    // end.
    const Case cases[] = {
        {"not BM", 0, 'B' | ('A' << 8), "no BM header"},
        {"pixel offset past the file", 10, 0x10000, "lies outside the file"},
        {"pixel offset in the palette", 10, 14 + 40 + 8, "overlaps"},
        {"pixel offset in the file header", 10, 4, "lies outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> bytes = make_bmp_file(make_dib(kSmallDib), 0);
        // The signature is two bytes wide; four would also overwrite the low half of the file
        // size.
        poke(bytes, c.at, c.value, c.at == 0 ? 2 : 4);
        std::string error;
        EXPECT_FALSE(gh::decode_bmp_file(bytes, &error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    std::string error;
    const std::string missing = std::string(TARVO_SOURCE_DIR) + "/no/such/bitmap.bmp";
    EXPECT_FALSE(gh::read_bmp_file(missing, &error));
    // The path must be in the message, since a caller loading several bitmaps could not tell from
    // the reason alone which one failed.
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

// Reading only a background's header (to size its window) refuses what a full read refuses.
TEST(DecodeBmpFile, TheHeaderAloneIsCheckedAsTheWholeFile) {
    // A bitmap from the source tree serves as the large 24 bpp case. The table below cuts 1600 * 3
    // = 4800 bytes off its end for one row, and keeps 14 + 40 = 54 bytes for the headers alone.
    const std::string main_bmp = std::string(TARVO_SOURCE_DIR) + "/panels/tarvo/panel_main.bmp";
    const std::optional<std::vector<uint8_t>> panel = gh::read_file_bytes(main_bmp, nullptr);
    ASSERT_TRUE(panel);
    std::vector<uint8_t> bad_index = make_bmp_file(make_dib(kSmallDib), 0);
    // Byte 71 is the second pixel of the first stored row; index 9 is beyond the 4 colours, while
    // the headers stay valid.
    poke(bad_index, 14 + 40 + 16 + 1, 9, 1);
    // Short palettes with the one stray index at a row's last pixel, where a scan of whole
    // bytes ends: 5 x 2 at 4 bpp (a half byte) and 9 x 2 at 1 bpp (one bit of the last byte).
    auto stray_last = [](int width, int bpp, uint32_t entries, uint32_t stray) {
        Picture p = filled({"stray", width, 2, bpp, false, entries, {}, {}});
        // The list is top-down, so width * 2 - 1 is the right end of the lower row, which the file
        // stores first. For width 5 that is entry 9, the high half of the row's third byte.
        p.pixels[size_t(width) * 2 - 1] = stray;
        const std::vector<uint8_t> dib = make_dib(p);
        Bytes b;
        // This builds the file header itself because make_bmp_file supports 4 palette entries and
        // these pictures have 6 or 1. With 6 entries the pixels start at 14 + 40 + 24 = 78.
        b.u8('B').u8('M').u32(uint32_t(14 + dib.size())).u32(0).u32(14 + 40 + 4 * entries).raw(dib);
        return b.data;
    };
    // `readable` is the outcome demanded of both readers, so they cannot pass by being wrong
    // together.
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        bool readable;
    } const cases[] = {
        {"4 bpp, a short palette", stray_last(5, 4, 6, 5), true},
        {"4 bpp, an index beyond the palette in a half byte", stray_last(5, 4, 6, 6), false},
        {"1 bpp, a palette of one colour", stray_last(9, 1, 1, 0), true},
        {"1 bpp, an index beyond the palette in the last bit", stray_last(9, 1, 1, 1), false},
        {"24 bpp, whole", *panel, true},
        {"24 bpp, the last row cut", std::vector<uint8_t>(panel->begin(), panel->end() - 1600 * 3), false},
        {"24 bpp, only the headers", std::vector<uint8_t>(panel->begin(), panel->begin() + 54), false},
        {"8 bpp, whole", make_bmp_file(make_dib(kSmallDib), 0), true},
        {"8 bpp, an index beyond the palette", bad_index, false},
        {"not a bitmap", {'B', 'A', 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both readers take a path, so the bytes have to go through a real file. The name is
        // reused by each case and opened with "wb", which drops what was there.
        const std::string path = std::string(TARVO_BINARY_DIR) + "/header_check.bmp";
        std::FILE* f = gh::open_file(path, "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), f), c.bytes.size());
        // Closed before the reads, since buffered bytes might not have reached the file yet.
        std::fclose(f);
        std::string full_error, header_error;
        const std::optional<Dib> full = gh::read_bmp_file(path, &full_error);
        const std::optional<Dib> header = gh::read_bmp_file_header(path, &header_error);
        // Agreement is asserted first: the branch below looks at `full` alone and then
        // dereferences `header`.
        ASSERT_EQ(bool(header), bool(full)) << full_error << " / " << header_error;
        EXPECT_EQ(bool(full), c.readable) << full_error;
        if (full) {
            EXPECT_EQ(header->width, full->width);
            EXPECT_EQ(header->height, full->height);
            EXPECT_EQ(header->bits_per_pixel, full->bits_per_pixel);
            // An empty pixel buffer shows that the header reader checked the pixels without
            // returning them.
            EXPECT_TRUE(header->rgb.empty());
        } else {
            // Same words and not just the same verdict, so a user sees one message whichever
            // reader ran first.
            EXPECT_EQ(header_error, full_error);
        }
        std::remove(path.c_str());
    }
}

// ---- Version resource

// One VS_VERSIONINFO node; emit() computes wLength and the 32-bit padding.
struct VersionNode {
    // Plain ASCII: emit() widens it to UTF-16 one char at a time.
    std::string key;
    uint16_t type = 1;  // 1 text, 0 binary
    std::vector<uint8_t> value;
    // Counted in 16-bit units for text and in bytes for binary values. It is kept apart from
    // `value` so that a case can state a length in another unit without changing the bytes.
    uint16_t value_length = 0;
    std::vector<VersionNode> children;
};

// Writes a node and then its children, depth first. `starts` receives the offset of each key for
// the corruption cases; emplace keeps the first offset if a key occurs twice.
void emit(const VersionNode& node, Bytes& out, std::map<std::string, size_t>* starts) {
    out.align(4);
    // Taken after the alignment, so the padding before a node counts towards its parent and not
    // towards the node itself.
    const size_t start = out.size();
    starts->emplace(node.key, start);
    // The length is written as 0 and patched at the end. The align(4) after the key's terminator
    // is needed because the value starts on a 32-bit boundary: the root's 6 bytes of fields and 32
    // of key end at 38, so its value is at 40.
    out.u16(0).u16(node.value_length).u16(node.type).utf16(std::u16string(node.key.begin(), node.key.end())).u16(0).align(4).raw(node.value);
    for (const VersionNode& child : node.children) emit(child, out, starts);
    // Covers the children as well, because they have been written by now.
    out.put16(start, uint32_t(out.size() - start));
}

// The length counts the terminator: "1.0.0" gives 6 units, stored in 12 bytes. A character outside
// the 16-bit range counts as the two units of its surrogate pair.
VersionNode text_node(const std::string& key, const std::u16string& value) {
    Bytes b;
    b.utf16(value).u16(0);
    return {key, 1, b.data, uint16_t(value.size() + 1), {}};
}

// The valid tree from which the version tests start, also embedded in the synthetic PE image. Its
// last bytes are the translation's code page, B0 04, and the truncation and end-of-data cases
// depend on that ending.
VersionNode version_tree() {
    Bytes fixed;
    fixed.u32(0xFEEF04BD).u32(0x10000);
    // Each 32-bit word carries two parts, the higher one in the upper half: 0x00010002 is 1.2.
    fixed.u32(0x00010002).u32(0x00030004);  // file version 1.2.3.4
    fixed.u32(0x00050006).u32(0x00070008);  // product version 5.6.7.8
    // Mask, flags, system, type and subtype, then the date as two words with the high one first.
    // Together with the words above this makes 13 words, the 52 bytes given as the root's value
    // length.
    fixed.u32(0x3F).u32(0x2).u32(0x10004).u32(1).u32(7).u32(0x11).u32(0x22);
    Bytes translation;
    // Language first, then code page. The table key below spells the same pair in hex: 0409 and
    // 04b0, which is 1200.
    translation.u16(0x0409).u16(1200);
    VersionNode table{"040904b0", 1, {}, 0, {
        text_node("FileDescription", u"Flight Simulator 2000 Gauge"),
        text_node("FileVersion", u"1.0.0"),
        text_node("Comments", u""),
        text_node("LegalCopyright", u"\u00A9 Tarvo \U0001F6E9"),
        text_node("ProductName", u"Tarvo"),
    }};
    return {"VS_VERSION_INFO", 0, fixed.data, 52, {
        {"StringFileInfo", 1, {}, 0, {table}},
        {"VarFileInfo", 1, {}, 0, {{"Translation", 0, translation.data, 4, {}}}},
    }};
}

// Serialises a tree to resource bytes. Pass `starts` to learn where the nodes begin; otherwise a
// local map takes the offsets and is dropped.
std::vector<uint8_t> version_blob(const VersionNode& root, std::map<std::string, size_t>* starts = nullptr) {
    std::map<std::string, size_t> ignored;
    Bytes out;
    emit(root, out, starts ? starts : &ignored);
    return out.data;
}

TEST(ParseVersionResource, ReadsFixedPartStringsAndTranslations) {
    std::string error;
    std::optional<gh::VersionInfo> info = gh::parse_version_resource(version_blob(version_tree()), &error);
    ASSERT_TRUE(info) << error;
    // The version fields are arrays of four numbers, copied into vectors so that gtest compares
    // and prints them whole.
    EXPECT_EQ(std::vector<uint16_t>(info->file_version, info->file_version + 4), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint16_t>(info->product_version, info->product_version + 4), (std::vector<uint16_t>{5, 6, 7, 8}));
    EXPECT_EQ(info->flags_mask, 0x3Fu);
    EXPECT_EQ(info->flags, 0x2u);
    EXPECT_EQ(info->os, 0x10004u);
    EXPECT_EQ(info->type, 1u);
    EXPECT_EQ(info->subtype, 7u);
    // The high word 0x11 and the low word 0x22 joined into 64 bits.
    EXPECT_EQ(info->date, 0x0000001100000022ull);
    EXPECT_EQ(info->string_block, "040904b0");
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"FileDescription", "Flight Simulator 2000 Gauge"},
        {"FileVersion", "1.0.0"},
        {"Comments", ""},
        {"LegalCopyright", "\xC2\xA9 Tarvo \xF0\x9F\x9B\xA9"},
        {"ProductName", "Tarvo"},
    };
    EXPECT_EQ(info->strings, strings);
    EXPECT_EQ(info->translations, (std::vector<std::pair<uint16_t, uint16_t>>{{0x0409, 1200}}));
    ASSERT_NE(info->find_string("ProductName"), nullptr);
    EXPECT_EQ(*info->find_string("ProductName"), "Tarvo");
    // A missing string gives null, which differs from a string that is present and empty.
    EXPECT_EQ(info->find_string("InternalName"), nullptr);
}

// Forms that resource compilers really write and that must still read the same.
TEST(ParseVersionResource, AcceptsCompilerVariations) {
    // `change` edits the tree before it is serialised, so the block lengths are computed for the
    // changed form and stay consistent.
    struct Case { const char* label; void (*change)(VersionNode&); const char* key; const char* value; };
    // The path children[0].children[0].children[1] leads through StringFileInfo and its table to
    // FileVersion. Its true length is 6 units; the first case states 12, the same size in bytes.
    const Case cases[] = {
        {"string length counted in bytes", [](VersionNode& root) { root.children[0].children[0].children[1].value_length = 12; },
         "FileVersion", "1.0.0"},
        {"string without a value", [](VersionNode& root) { root.children[0].children[0].children[1] = {"FileVersion", 1, {}, 0, {}}; },
         "FileVersion", ""},
        {"unknown block ignored", [](VersionNode& root) { root.children.insert(root.children.begin(), VersionNode{"Extra", 0, {1, 2, 3}, 3, {}}); },
         "ProductName", "Tarvo"},
        {"second string table", [](VersionNode& root) { root.children[0].children.push_back({"040704b0", 1, {}, 0, {text_node("Late", u"yes")}}); },
         "Late", "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VersionNode root = version_tree();
        c.change(root);
        std::vector<uint8_t> blob = version_blob(root);
        blob.resize(blob.size() + 2);  // resource data may run past the root block
        std::string error;
        std::optional<gh::VersionInfo> info = gh::parse_version_resource(blob, &error);
        ASSERT_TRUE(info) << error;
        // Must remain the first table's key even where a second one was added, although the
        // strings of the second can be found too.
        EXPECT_EQ(info->string_block, "040904b0");
        ASSERT_NE(info->find_string(c.key), nullptr);
        EXPECT_EQ(*info->find_string(c.key), c.value);
        EXPECT_EQ(info->translations.size(), 1u);
    }
}

TEST(ParseVersionResource, RejectsMalformedData) {
    std::map<std::string, size_t> at;
    // Offsets are looked up by key in `at`, so most cases survive a change to the tree's layout;
    // the root's own fields are given by number.
    const std::vector<uint8_t> whole = version_blob(version_tree(), &at);
    struct Case { const char* label; size_t at; uint32_t value; int width; const char* expect; };
    // In a node, the length is at +0, the value length at +2 and the key at +6. The root's fixed
    // part starts at 40, where its signature is. A FileVersion length of 10 leaves 4 bytes after
    // the fields, so two characters of key and no terminator.
    const Case cases[] = {
        {"root longer than the data", 0, uint32_t(whole.size() + 4), 2, "bytes are left"},
        {"root shorter than its header", 0, 4, 2, "has length 4"},
        {"wrong root key", 6, 'X', 2, "root key"},
        {"bad fixed-part signature", 40, 0xFEEF04BE, 4, "signature"},
        {"short fixed part", 2, 20, 2, "fixed part"},
        {"child of length 0", at.at("StringFileInfo"), 0, 2, "has length 0"},
        {"child longer than its parent", at.at("040904b0"), 0xFFF0, 2, "bytes are left"},
        {"unterminated key", at.at("FileVersion"), 10, 2, "not terminated"},
        {"translation past its block", at.at("Translation") + 2, 40, 2, "Translation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> bytes = whole;
        poke(bytes, c.at, c.value, c.width);
        std::string error;
        EXPECT_FALSE(gh::parse_version_resource(bytes, &error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    // The root begins at 0 and its length spans the whole blob, so a prefix of any size is shorter
    // than the root claims or cannot even hold its header.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::string error;
        EXPECT_FALSE(gh::parse_version_resource(std::vector<uint8_t>(whole.begin(), whole.begin() + cut), &error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty());
    }
}

// ---- PE images

// A DLL of two sections: .text (code) and .rdata, which holds two exported data objects,
// the export, import and resource directories, and last the resource data.
constexpr uint32_t kHeaderSize = 0x200;
// A section has an address in the loaded image (RVA) and a place in the file, and the two differ.
// Offset x in .rdata is RVA 0x2000 + x and file byte 0x400 + x; build_pe keeps to this in its rva
// and mark helpers.
constexpr uint32_t kTextRva = 0x1000, kTextOffset = 0x200, kTextSize = 0x100;
constexpr uint32_t kDataRva = 0x2000, kDataOffset = 0x400;
constexpr uint32_t kPeOffset = 0x40;

// 3 pixels at 8 bpp need padding; the second bitmap covers true colour, with 6 bytes of pixels
// padded to 8.
const Picture kBitmap261 = filled({"261", 3, 2, 8, false, 4, {}, {}});
const Picture kBitmap262 = filled({"262", 2, 2, 24, false, 0, {}, {}});
// Raw bytes with no structure the reader could interpret, to show that resource data comes back
// unchanged.
const std::vector<uint8_t> kSettings = {'a', '=', '1', '\n'};

struct SyntheticPe {
    std::vector<uint8_t> file;
    std::map<std::string, size_t> at;  // file offsets of the fields the corruption cases change
    uint32_t data_size = 0;            // bytes in .rdata
    // Set by build_pe; stays 0 in an image that a test makes with wrap_pe directly.
    uint32_t forwarder_rva = 0;
};

// Puts the headers and a .text section in front of `rdata`; `ranges` are the export, import
// and resource directories as offsets into `rdata`, an empty range for none.
void wrap_pe(const std::vector<uint8_t>& rdata, const std::pair<size_t, size_t> (&ranges)[3], bool pe32_plus, SyntheticPe* pe) {
    // The headers are written as zeros and then patched at their fixed offsets, so fields not
    // mentioned here are 0. The order of the appends sets the file layout and must match the
    // constants above.
    pe->data_size = uint32_t(rdata.size());
    Bytes f;
    // 2 + 0x3A = 0x3C bytes bring the PE header offset to where the format wants it; the field
    // itself ends at 0x40, which is kPeOffset.
    f.u16('M' | ('Z' << 8)).zeros(0x3A).u32(kPeOffset);
    // Both sizes end in 16 directories of 8 bytes: 96 + 128 = 224 for PE32 and 112 + 128 = 240 for
    // PE32+.
    const uint32_t optional_size = pe32_plus ? 240 : 224;
    f.u8('P').u8('E').u16(0);
    // Machine, section count, three fields left 0 (time, symbol table, symbol count), optional
    // header size and flags. Both flag values have 0x2000 set, which marks a DLL.
    f.u16(pe32_plus ? 0x8664 : 0x14c).u16(2).u32(0).u32(0).u32(0).u16(optional_size).u16(pe32_plus ? 0x2022 : 0x2102);
    const size_t opt = f.size();
    f.zeros(optional_size);
    f.put16(opt, pe32_plus ? 0x20b : 0x10b);
    f.put32(opt + 16, kTextRva + 0x10);
    if (pe32_plus) {
        // In PE32+ the image base is 64 bits wide at offset 24: low half 0x80000000 and high half
        // 1 give 0x180000000. PE32 has 32 bits at offset 28.
        f.put32(opt + 24, 0x80000000);
        f.put32(opt + 28, 0x1);
    } else {
        f.put32(opt + 28, 0x10000000);
    }
    f.put32(opt + 32, 0x1000);
    f.put32(opt + 36, 0x200);
    f.put32(opt + 56, 0x3000 + ((pe->data_size + 0xFFF) & ~0xFFFu));
    f.put32(opt + 60, kHeaderSize);
    f.put16(opt + 68, 2);
    const size_t directories = opt + (pe32_plus ? 112 : 96);
    // The count of directories stands directly before the first of them in both formats.
    f.put32(directories - 4, 16);
    for (int i = 0; i < 3; ++i) {
        // An empty range becomes RVA 0 and size 0, the format's way of saying that a directory is
        // absent.
        f.put32(directories + 8 * i, ranges[i].second == ranges[i].first ? 0 : uint32_t(kDataRva + ranges[i].first));
        f.put32(directories + 8 * i + 4, uint32_t(ranges[i].second - ranges[i].first));
    }
    auto section = [&](const char* name, uint32_t rva_start, uint32_t size, uint32_t offset, uint32_t flags) {
        // Returns where the section's header is in the file, not the section's contents; the
        // corruption cases need that to reach the raw size and offset.
        size_t at = f.size();
        f.zeros(40);
        // The field has 8 bytes and needs no terminator when full. The zeros written before pad a
        // shorter name, and a longer one would run into the size field.
        std::memcpy(&f.data[at], name, std::strlen(name));
        f.put32(at + 8, size);
        f.put32(at + 12, rva_start);
        f.put32(at + 16, size);
        f.put32(at + 20, offset);
        f.put32(at + 36, flags);
        return at;
    };
    section(".text", kTextRva, kTextSize, kTextOffset, 0x60000020);
    const size_t rdata_header = section(".rdata", kDataRva, pe->data_size, kDataOffset, 0x40000040);
    // The header must not outgrow kHeaderSize, because this unsigned difference would wrap round.
    // For PE32+ it is 64 + 24 + 240 + 80 = 408 of 512 bytes.
    f.zeros(kHeaderSize - f.size());
    f.raw(std::vector<uint8_t>(kTextSize, 0xC3));
    // .text ends at 0x300 in the file; this fills up to 0x400, where .rdata is declared to start.
    f.zeros(kDataOffset - f.size());
    // Nothing follows .rdata, so the file's end is also the section's end and every cut takes
    // bytes away from it.
    f.raw(rdata);

    pe->at["dos.magic"] = 0;
    pe->at["dos.pe_offset"] = 0x3C;
    pe->at["pe.signature"] = kPeOffset;
    // The COFF header follows the 4-byte signature, so its section count is at +6 and its optional
    // header size at +20 from the signature.
    pe->at["coff.section_count"] = kPeOffset + 6;
    pe->at["coff.optional_size"] = kPeOffset + 20;
    pe->at["opt.magic"] = opt;
    pe->at["opt.directory_count"] = directories - 4;
    pe->at["dir.export"] = directories;
    pe->at["dir.import"] = directories + 8;
    pe->at["dir.resource"] = directories + 16;
    pe->at["rdata.raw_size"] = rdata_header + 16;
    pe->at["rdata.raw_offset"] = rdata_header + 20;
    // Moved out last, since `f` has no contents to measure or patch after that.
    pe->file = std::move(f.data);
}

// Builds .rdata piece by piece: a table is first reserved as zeros, what it points to is appended,
// and the table is patched once the addresses are known. mark() records file offsets along the
// way, and wrap_pe adds headers and .text at the end. Offsets into `s` remain valid as it grows,
// where pointers might not.
SyntheticPe build_pe(bool pe32_plus) {
    SyntheticPe pe;
    Bytes s;  // .rdata; offsets within it are RVAs less kDataRva
    auto rva = [](size_t offset) { return uint32_t(kDataRva + offset); };
    auto mark = [&](const std::string& name, size_t offset) { pe.at[name] = kDataOffset + offset; };
    // A thunk is 8 bytes in PE32+ and 4 in PE32, so the import tables differ in size between the
    // formats and later offsets shift.
    auto thunk = [&](uint64_t v) { pe32_plus ? s.u64(v) : s.u32(uint32_t(v)); };

    // Two data objects of 16 bytes open the section, which fixes their RVAs at 0x2000 and 0x2010
    // as the export test expects.
    const size_t import_table = s.size();
    s.zeros(16);
    const size_t linkage = s.size();
    s.zeros(16);

    // Export directory: six slots from ordinal 1; slot 4 by ordinal only, slot 5 unused.
    const size_t export_dir = s.size();
    s.zeros(40);
    const size_t functions = s.size();
    // Slot i has ordinal i + 1. Slot 3 is 0 for now and gets the forwarder's address below; slot 5
    // stays 0 and must not be reported.
    s.u32(rva(import_table)).u32(rva(linkage)).u32(kTextRva + 0x10).u32(0).u32(kTextRva + 0x20).u32(0);
    // The number is the slot and not the ordinal, so Forwarded in slot 3 has ordinal 4. The names
    // are in ascending order, as the format requires for its binary search.
    const std::vector<std::pair<std::string, uint32_t>> names = {
        {"Forwarded", 3}, {"ImportTable", 0}, {"Linkage", 1}, {"gauge_code", 2}};
    const size_t name_table = s.size();
    s.zeros(4 * names.size());
    const size_t ordinal_table = s.size();
    for (const auto& name : names) s.u16(name.second);
    for (size_t i = 0; i < names.size(); ++i) {
        s.put32(name_table + 4 * i, rva(s.size()));
        s.text(names[i].first);
    }
    const size_t library_name = s.size();
    s.text("Synth.gau");
    pe.forwarder_rva = rva(s.size());
    // 12 is 4 bytes times slot 3. An address inside the export directory is what makes an export a
    // forwarder, so export_end is taken after this text.
    s.put32(functions + 12, pe.forwarder_rva);
    s.text("OTHER.Function");
    const size_t export_end = s.size();
    s.put32(export_dir + 12, rva(library_name));
    s.put32(export_dir + 16, 1);
    s.put32(export_dir + 20, 6);
    s.put32(export_dir + 24, uint32_t(names.size()));
    s.put32(export_dir + 28, rva(functions));
    s.put32(export_dir + 32, rva(name_table));
    s.put32(export_dir + 36, rva(ordinal_table));
    const std::pair<const char*, size_t> export_fields[] = {{"name", 12}, {"base", 16}, {"function_count", 20},
        {"name_count", 24}, {"functions", 28}, {"names", 32}, {"ordinals", 36}};
    for (const auto& [field, offset] : export_fields) mark(std::string("export.") + field, export_dir + offset);
    mark("export.first_name", name_table);
    mark("export.first_ordinal", ordinal_table);

    // Import directory: KERNEL32 by name and by ordinal; USER32 with only the address table,
    // as old linkers wrote it.
    s.align(4);
    const size_t import_dir = s.size();
    // Two descriptors and a third left as zeros, which ends the list.
    s.zeros(3 * 20);
    auto hint_name = [&](const std::string& name) {
        // Hint and name entries start at even addresses. The 16-bit hint, 0 here, comes before the
        // name, and the returned RVA is that of the hint.
        s.align(2);
        uint32_t at = rva(s.size());
        s.u16(0).text(name);
        return at;
    };
    const uint32_t get_proc = hint_name("GetProcAddress"), wsprintf = hint_name("wsprintfA");
    // The top bit of a thunk says that the rest is an ordinal instead of the RVA of a name, so it
    // moves with the thunk's width.
    const uint64_t by_ordinal = pe32_plus ? 0x8000000000000000ull : 0x80000000ull;
    s.align(8);
    const size_t kernel_lookup = s.size();
    // One import by name, one by ordinal 17, and a zero that ends the table. The address table
    // repeats it, as in a file not yet loaded.
    thunk(get_proc), thunk(by_ordinal | 17), thunk(0);
    const size_t kernel_addresses = s.size();
    thunk(get_proc), thunk(by_ordinal | 17), thunk(0);
    const size_t user_addresses = s.size();
    thunk(wsprintf), thunk(0);
    const size_t kernel_name = s.size();
    s.text("KERNEL32.dll");
    const size_t user_name = s.size();
    s.text("USER32.dll");
    s.put32(import_dir + 0, rva(kernel_lookup));
    s.put32(import_dir + 12, rva(kernel_name));
    s.put32(import_dir + 16, rva(kernel_addresses));
    // The lookup table field at +20 stays 0 for USER32, so the reader has to take the names from
    // the address table.
    s.put32(import_dir + 20 + 12, rva(user_name));
    s.put32(import_dir + 20 + 16, rva(user_addresses));
    mark("import.first_lookup", import_dir);
    mark("import.first_name", import_dir + 12);
    mark("import.first_thunk", kernel_lookup);

    // Resource tree: bitmaps 261 and 262, a named RCDATA entry, version 1. Subdirectory and
    // data entry offsets are from the root.
    s.align(4);
    const size_t root = s.size();
    auto directory = [&](uint32_t named, uint32_t ids) {
        // A directory has 16 bytes of header, the last 4 being the counts of named and numbered
        // entries, and 8 bytes for each entry.
        size_t at = s.size();
        s.zeros(12).u16(named).u16(ids).zeros(8 * (named + ids));
        return at;
    };
    auto entry = [&](size_t dir, int index, uint32_t key, size_t target, bool subdirectory) {
        // Entries follow the 16-byte header. The high bit of the second word distinguishes a
        // subdirectory from a data entry, whose offset is stored plain.
        s.put32(dir + 16 + 8 * index, key);
        s.put32(dir + 16 + 8 * index + 4, uint32_t(target - root) | (subdirectory ? 0x80000000u : 0));
    };
    // The root comes first because the offsets in the tree are relative to it. Its three entries
    // are the resource types 2, 10 and 16, in ascending order.
    directory(0, 3);
    const size_t bitmaps = directory(0, 2), rcdata = directory(1, 0), versions = directory(0, 1);
    const size_t lang_261 = directory(0, 1), lang_262 = directory(0, 1), lang_settings = directory(0, 1), lang_version = directory(0, 1);
    const size_t data_entries = s.size();
    s.zeros(4 * 16);
    const size_t settings_name = s.size();
    // A resource name carries its length in characters in front and has no terminator.
    s.u16(8).utf16(u"SETTINGS");
    entry(root, 0, 2, bitmaps, true);
    entry(root, 1, 10, rcdata, true);
    entry(root, 2, 16, versions, true);
    entry(bitmaps, 0, 261, lang_261, true);
    entry(bitmaps, 1, 262, lang_262, true);
    // Written out because entry() stores a plain key: here the high bit of the key says that the
    // rest is the offset of a name.
    s.put32(rcdata + 16, uint32_t(settings_name - root) | 0x80000000u);
    s.put32(rcdata + 20, uint32_t(lang_settings - root) | 0x80000000u);
    entry(versions, 0, 1, lang_version, true);
    // These three arrays and the data entries run in parallel, so index i must mean the same
    // resource in all of them.
    const size_t languages[] = {lang_261, lang_262, lang_settings, lang_version};
    const uint32_t language_ids[] = {0x409, 0x409, 0, 0x409};
    const std::vector<uint8_t> payloads[] = {make_dib(kBitmap261), make_dib(kBitmap262), kSettings, version_blob(version_tree())};
    for (int i = 0; i < 4; ++i) {
        entry(languages[i], 0, language_ids[i], data_entries + 16 * i, false);
        s.align(4);
        // Unlike the offsets in the tree, a data entry holds an RVA, which is why rva() is used
        // here.
        s.put32(data_entries + 16 * i, rva(s.size()));
        s.put32(data_entries + 16 * i + 4, uint32_t(payloads[i].size()));
        s.raw(payloads[i]);
    }
    mark("resource.root_count", root + 14);
    // Root + 16 is the key of the first entry and root + 20 its target.
    mark("resource.root_first_target", root + 20);
    mark("resource.name_key", rcdata + 16);
    mark("resource.name_length", settings_name);
    mark("resource.language_first_target", lang_261 + 20);
    mark("resource.first_data_rva", data_entries);
    mark("resource.first_data_size", data_entries + 4);
    // .rdata ends with the last byte of the version data.

    const std::pair<size_t, size_t> ranges[] = {{export_dir, export_end}, {import_dir, import_dir + 60}, {root, s.size()}};
    // The import range is 60 bytes, the two descriptors and the closing zeros. The resource range
    // runs to the end of the section, so it takes in the payloads.
    wrap_pe(s.data, ranges, pe32_plus, &pe);
    return pe;
}

const bool kFormats[] = {false, true};  // PE32, PE32+
const char* format_name(bool pe32_plus) { return pe32_plus ? "PE32+" : "PE32"; }

TEST(ParsePe, ReadsHeadersAndSections) {
    for (bool pe32_plus : kFormats) {
        SCOPED_TRACE(format_name(pe32_plus));
        std::string error;
        std::optional<PeFile> pe = gh::parse_pe(build_pe(pe32_plus).file, &error);
        ASSERT_TRUE(pe) << error;
        EXPECT_EQ(pe->machine, pe32_plus ? gh::kMachineAmd64 : gh::kMachineI386);
        EXPECT_EQ(pe->pe32, !pe32_plus);
        EXPECT_TRUE(pe->dll);
        EXPECT_EQ(pe->image_base, pe32_plus ? 0x180000000ull : 0x10000000ull);
        EXPECT_EQ(pe->entry_point_rva, kTextRva + 0x10);
        EXPECT_EQ(pe->subsystem, 2);
        ASSERT_EQ(pe->sections.size(), 2u);
        EXPECT_EQ(pe->sections[0].name, ".text");
        EXPECT_TRUE(pe->sections[0].executable());
        EXPECT_EQ(pe->sections[1].name, ".rdata");
        EXPECT_FALSE(pe->sections[1].executable());
        EXPECT_EQ(pe->sections[1].raw_offset, kDataOffset);
        EXPECT_EQ(pe->section_at(kDataRva + 4), &pe->sections[1]);
        // kTextRva + kTextSize is the first address past .text. It lies in the hole before .rdata,
        // so no section may claim it.
        EXPECT_EQ(pe->section_at(kTextRva + kTextSize), nullptr);
    }
}

TEST(ParsePe, ReadsExportsAndImports) {
    for (bool pe32_plus : kFormats) {
        SCOPED_TRACE(format_name(pe32_plus));
        SyntheticPe synthetic = build_pe(pe32_plus);
        std::string error;
        std::optional<PeFile> pe = gh::parse_pe(synthetic.file, &error);
        ASSERT_TRUE(pe) << error;
        EXPECT_EQ(pe->export_name, "Synth.gau");
        struct Expected { uint32_t ordinal; const char* name; uint32_t rva; bool executable; const char* forwarder; };
        const Expected exports[] = {
            {1, "ImportTable", kDataRva, false, ""},
            {2, "Linkage", kDataRva + 16, false, ""},
            {3, "gauge_code", kTextRva + 0x10, true, ""},
            {4, "Forwarded", synthetic.forwarder_rva, false, "OTHER.Function"},
            {5, "", kTextRva + 0x20, true, ""},  // by ordinal only; slot 6 is unused
        };
        // Five from six slots: the empty one is dropped, yet ordinals must still follow the slot
        // number.
        ASSERT_EQ(pe->exports.size(), std::size(exports));
        for (size_t i = 0; i < std::size(exports); ++i) {
            SCOPED_TRACE(exports[i].ordinal);
            EXPECT_EQ(pe->exports[i].ordinal, exports[i].ordinal);
            EXPECT_EQ(pe->exports[i].name, exports[i].name);
            EXPECT_EQ(pe->exports[i].rva, exports[i].rva);
            EXPECT_EQ(pe->exports[i].in_executable_section, exports[i].executable);
            EXPECT_EQ(pe->exports[i].forwarder, exports[i].forwarder);
        }
        ASSERT_NE(pe->find_export("Linkage"), nullptr);
        EXPECT_EQ(pe->find_export("Linkage")->ordinal, 2u);
        // Export names are matched by case, whereas DLL names below are not, as Windows does it.
        EXPECT_EQ(pe->find_export("linkage"), nullptr);

        ASSERT_EQ(pe->imports.size(), 2u);
        EXPECT_EQ(pe->imports[0].dll, "KERNEL32.dll");
        // An import by ordinal is shown as "#" and the number, so it can stand in the same list as
        // names.
        EXPECT_EQ(pe->imports[0].functions, (std::vector<std::string>{"GetProcAddress", "#17"}));
        EXPECT_EQ(pe->imports[1].dll, "USER32.dll");
        EXPECT_EQ(pe->imports[1].functions, (std::vector<std::string>{"wsprintfA"}));
        EXPECT_EQ(pe->find_import("user32.DLL"), &pe->imports[1]);
        EXPECT_EQ(pe->find_import("GDI32.dll"), nullptr);
    }
}

uint32_t file32(const std::vector<uint8_t>& f, size_t at) {
    // Each byte is widened before the shift; shifted as an int, a top byte of 0x80 or more would
    // overflow the sign bit.
    return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
}
void put_file32(std::vector<uint8_t>* f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*f)[at + i] = uint8_t(v >> (8 * i));
}

// The export directory ends where the forwarder's text starts: an export
// there lies past the directory and forwards nothing.
TEST(ParsePe, AnExportJustPastTheExportDirectoryIsNoForwarder) {
    SyntheticPe synthetic = build_pe(false);
    const size_t dir = synthetic.at["dir.export"];
    // Sets the directory's size to the distance from its start to the forwarder's text, which puts
    // the text at the first address outside. An off-by-one in the range check would still call it
    // a forwarder.
    put_file32(&synthetic.file, dir + 4, synthetic.forwarder_rva - file32(synthetic.file, dir));
    std::string error;
    std::optional<PeFile> pe = gh::parse_pe(synthetic.file, &error);
    ASSERT_TRUE(pe) << error;
    ASSERT_EQ(pe->exports.size(), 5u);
    EXPECT_EQ(pe->exports[3].rva, synthetic.forwarder_rva);
    EXPECT_EQ(pe->exports[3].forwarder, "");
}

// A long section name, "/4": offset 4 of the COFF string table, which
// follows the symbols of 18 bytes each.
TEST(ParsePe, ALongSectionNameIsReadAfterSymbolsOf18Bytes) {
    SyntheticPe synthetic = build_pe(false);
    std::vector<uint8_t>& f = synthetic.file;
    const size_t coff = synthetic.at["pe.signature"] + 4;
    // The mark is 16 bytes into the .rdata header, and the .text header is the 40 bytes before
    // that one.
    const size_t text_header = synthetic.at["rdata.raw_size"] - 16 - 40;
    const uint32_t symbols = uint32_t(f.size()), symbol_count = 3;
    // The filler 0xEE makes a wrong symbol size visible: the string table would be sought among
    // these 54 bytes or past its start.
    f.resize(f.size() + 18 * symbol_count, 0xEE);
    const std::string name = ".text_long_name";
    const uint32_t table = uint32_t(f.size());
    f.resize(f.size() + 4, 0);
    // The table's size includes its own 4 bytes: 4 + 15 characters + 1 terminator = 20. That is
    // also why the first string has offset 4.
    put_file32(&f, table, uint32_t(4 + name.size() + 1));
    f.insert(f.end(), name.begin(), name.end());
    f.push_back(0);
    // The COFF header has the symbol table's file offset at +8 and the number of symbols at +12;
    // the string table has no pointer of its own.
    put_file32(&f, coff + 8, symbols);
    put_file32(&f, coff + 12, symbol_count);
    // Fills the whole 8-byte name field, so nothing of ".text" is left behind the "/4".
    std::memcpy(&f[text_header], "/4\0\0\0\0\0\0", 8);
    std::string error;
    std::optional<PeFile> pe = gh::parse_pe(f, &error);
    ASSERT_TRUE(pe) << error;
    ASSERT_FALSE(pe->sections.empty());
    EXPECT_EQ(pe->sections[0].name, name);
}

TEST(ParsePe, ReadsTheResourceTree) {
    std::string error;
    std::optional<PeFile> pe = gh::parse_pe(build_pe(false).file, &error);
    ASSERT_TRUE(pe) << error;
    struct Expected { uint32_t type, id, language; const char* name; };
    // In file order. A resource known by name has kResourceNamed as its id and the text in `name`;
    // the numbered ones have an empty name.
    const Expected resources[] = {
        {gh::kResourceTypeBitmap, 261, 0x409, ""},
        {gh::kResourceTypeBitmap, 262, 0x409, ""},
        {10, gh::kResourceNamed, 0, "SETTINGS"},
        {gh::kResourceTypeVersion, 1, 0x409, ""},
    };
    ASSERT_EQ(pe->resources.size(), std::size(resources));
    for (size_t i = 0; i < std::size(resources); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pe->resources[i].type, resources[i].type);
        EXPECT_EQ(pe->resources[i].id, resources[i].id);
        EXPECT_EQ(pe->resources[i].language, resources[i].language);
        EXPECT_EQ(pe->resources[i].name, resources[i].name);
        EXPECT_EQ(pe->resources[i].type_name, "");
    }
    EXPECT_EQ(pe->resources[2].data, kSettings);
    EXPECT_EQ(pe->find_resource(gh::kResourceTypeBitmap, 263), nullptr);

    const std::pair<uint32_t, const Picture*> bitmaps[] = {{261, &kBitmap261}, {262, &kBitmap262}};
    for (const auto& [id, picture] : bitmaps) {
        SCOPED_TRACE(id);
        const gh::PeResource* bitmap = pe->find_resource(gh::kResourceTypeBitmap, id);
        ASSERT_NE(bitmap, nullptr);
        std::optional<Dib> dib = gh::decode_dib(bitmap->data.data(), bitmap->data.size(), &error);
        ASSERT_TRUE(dib) << error;
        expect_decoded(*picture, *dib);
    }
    const gh::PeResource* version = pe->find_resource(gh::kResourceTypeVersion, 1);
    ASSERT_NE(version, nullptr);
    // The bytes must be those of the tree on its own, without padding or neighbours.
    EXPECT_EQ(version->data, version_blob(version_tree()));
}

// Cutting the file or the section short anywhere before the last byte read must fail cleanly.
TEST(ParsePe, RejectsEveryTruncation) {
    for (bool pe32_plus : kFormats) {
        SCOPED_TRACE(format_name(pe32_plus));
        const SyntheticPe synthetic = build_pe(pe32_plus);
        // No prefix may be accepted, because the last byte of the file belongs to the version
        // resource.
        for (size_t cut = 0; cut < synthetic.file.size(); ++cut) {
            std::string error;
            EXPECT_FALSE(gh::parse_pe(std::vector<uint8_t>(synthetic.file.begin(), synthetic.file.begin() + cut), &error)) << "file cut at " << cut;
            EXPECT_FALSE(error.empty());
        }
        // Here the file stays whole and just the section's declared size shrinks. The bytes are
        // still there, so this catches a reader that checks against the file instead of the
        // section.
        for (uint32_t raw_size = 0; raw_size < synthetic.data_size; ++raw_size) {
            std::vector<uint8_t> bytes = synthetic.file;
            poke(bytes, synthetic.at.at("rdata.raw_size"), raw_size, 4);
            std::string error;
            EXPECT_FALSE(gh::parse_pe(bytes, &error)) << ".rdata cut to " << raw_size;
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(ParsePe, RejectsCorruptFields) {
    enum Base { kValue, kFromDataEnd };  // kFromDataEnd: the value is an RVA that many bytes before the end of .rdata
    // `field` is a key of SyntheticPe::at, which gives the offset in the image of either format.
    struct Case { const char* field; uint32_t value; int width; Base base; const char* expect; };
    const Case cases[] = {
        {"dos.magic", 0x5A4E, 2, kValue, "no MZ header"},
        {"dos.pe_offset", 0xFFFFFFF0, 4, kValue, "PE header offset"},
        {"dos.pe_offset", 0x100000, 4, kValue, "PE header offset"},
        {"pe.signature", 0x4C50, 4, kValue, "no PE signature"},  // "PL\0\0"
        {"coff.optional_size", 0xFFFF, 2, kValue, "optional header"},
        {"coff.optional_size", 64, 2, kValue, "too small"},
        {"coff.section_count", 0xFFFF, 2, kValue, "section table"},
        {"opt.magic", 0x107, 2, kValue, "magic"},
        {"opt.directory_count", 17, 4, kValue, "data directories"},
        {"opt.directory_count", 0xFFFFFFFF, 4, kValue, "data directories"},
        {"rdata.raw_size", 0xFFFFFFFF, 4, kValue, "section .rdata"},
        {"rdata.raw_offset", 0xFFFFFF00, 4, kValue, "section .rdata"},
        {"dir.export", 0x7FFF0000, 4, kValue, "export directory at RVA"},
        {"dir.export", 20, 4, kFromDataEnd, "export directory at RVA"},
        {"export.name", 0xFFFFFFFF, 4, kValue, "library name"},
        {"export.name", 1, 4, kFromDataEnd, "library name"},
        {"export.function_count", 0xFFFFFFFF, 4, kValue, "address table"},
        {"export.functions", kTextRva + kTextSize, 4, kValue, "address table"},
        {"export.name_count", 0x40000000, 4, kValue, "name tables"},
        {"export.name_count", 7, 4, kValue, "7 names for 6 functions"},
        {"export.ordinals", 2, 4, kFromDataEnd, "name tables"},
        {"export.first_ordinal", 0x7FFF, 2, kValue, "refers to function 32767"},
        {"export.first_name", kTextRva + kTextSize, 4, kValue, "name 0"},
        {"export.first_name", 1, 4, kFromDataEnd, "name 0"},
        {"export.base", 0xFFFF, 4, kValue, "out of range"},
        {"dir.import", 10, 4, kFromDataEnd, "descriptor 0"},
        {"import.first_name", 0xFFFFFFFF, 4, kValue, "DLL name of descriptor 0"},
        {"import.first_name", 1, 4, kFromDataEnd, "DLL name of descriptor 0"},
        {"import.first_lookup", 0x7FFFFF00, 4, kValue, "lookup table of KERNEL32.dll"},
        {"import.first_thunk", 0x00FFFFFF, 4, kValue, "name 0 of KERNEL32.dll"},
        {"import.first_thunk", 1, 4, kFromDataEnd, "name 0 of KERNEL32.dll"},
        {"dir.resource", 0x7FFFFFF0, 4, kValue, "directory at offset"},
        {"resource.root_count", 0xFFFF, 2, kValue, "entries of the directory"},
        {"resource.root_first_target", 0x80000000, 4, kValue, "points at a directory"},  // a loop back to the root
        {"resource.root_first_target", 0x00000000, 4, kValue, "points at data"},
        {"resource.root_first_target", 0xFFFFFFF0, 4, kValue, "directory at offset"},
        {"resource.language_first_target", 0x80000000, 4, kValue, "points at a directory"},
        {"resource.language_first_target", 0x7FFFFFF0, 4, kValue, "data entry at offset"},
        {"resource.first_data_rva", 0xFFFFFF00, 4, kValue, "data of resource type 2 id 261"},
        {"resource.first_data_size", 0x7FFFFFFF, 4, kValue, "data of resource type 2 id 261"},
        {"resource.name_key", 0x8FFFFFF0, 4, kValue, "name at offset"},
        {"resource.name_length", 0xFFFF, 2, kValue, "65535 characters"},
    };
    for (bool pe32_plus : kFormats) {
        const SyntheticPe synthetic = build_pe(pe32_plus);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << format_name(pe32_plus) << " " << c.field << " = " << c.value);
            std::vector<uint8_t> bytes = synthetic.file;
            // With 1 the RVA is that of the section's last byte, 04 from the code page. It is not
            // zero, so a name there has no terminator before the end. With 20 an export directory
            // has half of its 40 bytes, and with 10 an import descriptor half of its 20.
            uint32_t value = c.base == kValue ? c.value : kDataRva + synthetic.data_size - c.value;
            // at() throws on an unknown field, so a misspelt name cannot pass unnoticed.
            poke(bytes, synthetic.at.at(c.field), value, c.width);
            std::string error;
            EXPECT_FALSE(gh::parse_pe(bytes, &error));
            EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        }
    }
}

// Each level of this tree points all its entries at one directory below: a few bytes that
// stand for fan_out^3 resources. The reader stops at a bound rather than work through them all.
TEST(ParsePe, BoundsTheWorkOfAFanningResourceTree) {
    struct Case { uint32_t fan_out; bool accepted; };
    // 8 gives 512 resources. 41 gives 68921, just over the bound of 65536, while 40 would give
    // 64000 and still fit.
    for (const Case& c : {Case{8, true}, Case{41, false}}) {
        SCOPED_TRACE(c.fan_out);
        const uint32_t directory_size = 16 + 8 * c.fan_out;
        Bytes s;
        // Writes a directory whose entries have ids from 1 up but share one target, so the tree's
        // size grows with fan_out and its resources with the cube.
        auto directory = [&](uint32_t target) {
            s.zeros(12).u16(0).u16(c.fan_out);
            for (uint32_t i = 0; i < c.fan_out; ++i) s.u32(i + 1).u32(target);
        };
        // Three directories of equal size lie back to back, so the next level is at once or twice
        // directory_size. The third leaves the high bit clear, as its entries lead to data.
        directory(0x80000000u | directory_size);
        directory(0x80000000u | 2 * directory_size);
        directory(3 * directory_size);
        // The single data entry takes 16 bytes and is followed by its one byte of data, hence the
        // + 16 in its RVA.
        s.u32(kDataRva + 3 * directory_size + 16).u32(1).u32(0).u32(0).u8(7);
        SyntheticPe synthetic;
        wrap_pe(s.data, {{0, 0}, {0, 0}, {0, s.size()}}, false, &synthetic);
        std::string error;
        std::optional<PeFile> pe = gh::parse_pe(synthetic.file, &error);
        ASSERT_EQ(pe.has_value(), c.accepted) << error;
        if (pe) {
            EXPECT_EQ(pe->resources.size(), size_t(c.fan_out) * c.fan_out * c.fan_out);
            // The last resource reached must still have the shared byte, so repeated targets are
            // resolved again and not skipped.
            EXPECT_EQ(pe->resources.back().data, (std::vector<uint8_t>{7}));
        } else {
            EXPECT_NE(error.find("more than 65536 entries"), std::string::npos) << error;
        }
    }
}

TEST(ReadPeFile, NamesTheFileInItsErrors) {
    const std::string paths[] = {
        std::string(TARVO_SOURCE_DIR) + "/no/such/module.gau",  // missing
        std::string(TARVO_SOURCE_DIR) + "/CMakePresets.json",   // not a PE file
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(gh::read_pe_file(path, &error));
        // rfind from position 0 can match nowhere but at the start, so this requires the message
        // to begin with the path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    }
}

// ---- The built modules

struct BuiltModule { const char* file; size_t bitmap_count; };

// The parameter supplies a file name and its number of bitmaps; everything else the test demands
// is the same for each module.
class BuiltModuleTest : public testing::TestWithParam<BuiltModule> {};

TEST_P(BuiltModuleTest, HasTheExportsAndResourcesTheHostLoads) {
    const BuiltModule& module = GetParam();
    const std::string path = std::string(TARVO_WIN32_DIR) + "/" + module.file;
    // The modules come from a separate Win32 build, so a missing one skips the test instead of
    // failing it.
    if (!file_exists(path)) GTEST_SKIP() << path << " is not built";
    std::string error;
    std::optional<PeFile> pe = gh::read_pe_file(path, &error);
    ASSERT_TRUE(pe) << error;
    EXPECT_EQ(pe->machine, gh::kMachineI386);
    EXPECT_TRUE(pe->pe32);
    EXPECT_TRUE(pe->dll);
    // Compared with the file name exactly, including its case.
    EXPECT_EQ(pe->export_name, module.file);

    // Exactly the two data records, by name, outside the code.
    ASSERT_EQ(pe->exports.size(), 2u);
    const std::pair<uint32_t, const char*> exports[] = {{1, "ImportTable"}, {2, "Linkage"}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pe->exports[i].ordinal, exports[i].first);
        EXPECT_EQ(pe->exports[i].name, exports[i].second);
        EXPECT_FALSE(pe->exports[i].in_executable_section) << exports[i].second;
        EXPECT_TRUE(pe->exports[i].forwarder.empty());
    }
    // MinGW's runtime DLLs (libgcc_s, libstdc++, libwinpthread) are not on a simulator machine.
    for (const gh::PeImport& import : pe->imports) {
        // Lowered by hand for ASCII so that the result does not depend on the locale.
        std::string lower;
        for (char c : import.dll) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        EXPECT_NE(lower.rfind("lib", 0), 0u) << import.dll;
    }

    size_t bitmaps = 0, versions = 0;
    for (const gh::PeResource& resource : pe->resources) {
        SCOPED_TRACE(testing::Message() << "resource type " << resource.type << " id " << resource.id);
        EXPECT_EQ(resource.language, 0x409u);
        if (resource.type == gh::kResourceTypeBitmap) {
            ++bitmaps;
            std::optional<Dib> dib = gh::decode_dib(resource.data.data(), resource.data.size(), &error);
            ASSERT_TRUE(dib) << error;
            EXPECT_EQ(dib->header_size, 40u);
            EXPECT_TRUE(dib->bottom_up);
            EXPECT_TRUE(dib->bits_per_pixel == 8 || dib->bits_per_pixel == 24) << dib->bits_per_pixel;
        } else {
            // Whatever is not a bitmap must be the version resource, so a resource of another type
            // fails here.
            ++versions;
            EXPECT_EQ(resource.type, gh::kResourceTypeVersion);
            EXPECT_EQ(resource.id, 1u);
        }
    }
    EXPECT_EQ(bitmaps, module.bitmap_count);
    EXPECT_EQ(versions, 1u);

    const gh::PeResource* version = pe->find_resource(gh::kResourceTypeVersion, 1);
    ASSERT_NE(version, nullptr);
    std::optional<gh::VersionInfo> info = gh::parse_version_resource(version->data, &error);
    ASSERT_TRUE(info) << error;
    // The numeric version has four parts and the text below three; a release has to change both,
    // and this test with them.
    EXPECT_EQ(std::vector<uint16_t>(info->file_version, info->file_version + 4), (std::vector<uint16_t>{1, 0, 0, 0}));
    EXPECT_EQ(info->string_block, "040904b0");
    ASSERT_NE(info->find_string("FileVersion"), nullptr);
    EXPECT_EQ(*info->find_string("FileVersion"), "1.0.0");
    EXPECT_EQ(info->translations, (std::vector<std::pair<uint16_t, uint16_t>>{{0x0409, 1200}}));
}

INSTANTIATE_TEST_SUITE_P(Modules, BuiltModuleTest,
                         testing::Values(BuiltModule{"Tarvo5.gau", 25}, BuiltModule{"tarvo1.gau", 16}),
                         [](const testing::TestParamInfo<BuiltModule>& info) {
                             // Drops the extension, because a gtest name may not contain a dot:
                             // "Tarvo5.gau" becomes "Tarvo5".
                             return std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
                         });

}  // namespace

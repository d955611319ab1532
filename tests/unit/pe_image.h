// Gauge-module-shaped PE images assembled in the tests: headers and one
// read-write data section that holds whatever the case puts there (export,
// import and resource directories, the two records), written to a file that
// the loader opens natively and under Wine. No code: the entry point is 0.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_pe {

// A little-endian byte buffer that can patch what it wrote earlier.
struct Bytes {
    std::vector<uint8_t> data;

    size_t size() const { return data.size(); }
    Bytes& u8(uint32_t v) { data.push_back(uint8_t(v)); return *this; }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& u64(uint64_t v) { return u32(uint32_t(v)).u32(uint32_t(v >> 32)); }
    Bytes& text(const std::string& s) { data.insert(data.end(), s.begin(), s.end()); return u8(0); }
    Bytes& utf16(const std::u16string& s) { for (char16_t c : s) u16(c); return *this; }
    Bytes& raw(const std::vector<uint8_t>& b) { data.insert(data.end(), b.begin(), b.end()); return *this; }
    Bytes& zeros(size_t n) { data.resize(data.size() + n); return *this; }
    Bytes& align(size_t n) { while (data.size() % n) u8(0); return *this; }
    void put16(size_t at, uint32_t v) { data[at] = uint8_t(v); data[at + 1] = uint8_t(v >> 8); }
    void put32(size_t at, uint32_t v) { put16(at, v); put16(at + 2, v >> 16); }
};

// The section's RVA: an offset into the section content is rva - kSectionRva.
constexpr uint32_t kSectionRva = 0x1000;
inline uint32_t rva(size_t offset) { return uint32_t(kSectionRva + offset); }

struct Image {
    uint16_t machine = 0x14c;   // i386
    bool pe32_plus = false;
    bool dll = true;
    Bytes section;              // placed at kSectionRva
    // Export, import and resource directories as [begin, end) offsets into
    // the section; an empty range for none.
    std::pair<size_t, size_t> exports{0, 0}, imports{0, 0}, resources{0, 0};
};

// Appends ImportTable ({0x0F, NULL}, {0, NULL}), an empty Linkage (module id
// 0x13, no routines, no gauges) and an export directory naming both.
void add_gauge_exports(Image& image, const std::string& library_name);

// One RT_* resource with a numeric type and id (language 0x409).
struct Resource {
    uint32_t type = 0, id = 0;
    size_t payload = 0;  // index into the payloads; resources may share one
};
// Appends a resource tree (sorted by type, then id) with its data.
void add_resources(Image& image, const std::vector<Resource>& resources,
                   const std::vector<std::vector<uint8_t>>& payloads);

std::vector<uint8_t> file_bytes(const Image& image);

// A bitmap resource (BITMAPINFOHEADER, palette, pixels) of one colour index
// or, at 1 bit per pixel, stripes: pixel (x, y) uses colour (x + y) % 2.
std::vector<uint8_t> dib_resource(int width, int height, int bits_per_pixel);
// The same bitmap with a 14-byte BMP file header in front.
std::vector<uint8_t> bmp_file(int width, int height, int bits_per_pixel);

// Writes bytes to a file under the tests' own folder and returns its path.
std::string write_fixture(const std::string& name, const std::vector<uint8_t>& bytes);
std::string write_fixture(const std::string& name, const std::string& text);

}  // namespace test_pe

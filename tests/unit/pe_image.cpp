/*
 * Builds PE images, bitmaps and fixture files byte by byte, so that a test decides what stands in
 * them. A case fills an Image: the two add functions append their tables to its section and record
 * the range they took. file_bytes then wraps the section in headers and copies those ranges into
 * the data directories, so it comes last. Fields whose value is not known yet are written as zeros
 * and patched once their target has been placed.
 */
#include "pe_image.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "test_support.h"

namespace test_pe {
namespace {

constexpr uint32_t kPeOffset = 0x40;
constexpr uint32_t kHeaderSize = 0x400;
constexpr uint32_t kFileAlignment = 0x200, kSectionAlignment = 0x1000;

// Rounds up to a multiple of a: with a = 0x200, 0x1234 becomes 0x1400 and 0x200 stays as it is.
uint32_t align_up(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

}  // namespace

void add_gauge_exports(Image& image, const std::string& library_name) {
    Bytes& s = image.section;
    s.align(4);
    const size_t import_table = s.size();
    s.u32(0x0F).u32(0).u32(0).u32(0);
    const size_t linkage = s.size();
    s.u32(0x13).zeros(5 * 4).u32(0);  // id, init, deinit, flags, status, version, gauge table end
    // The two records stand before the directory, outside the range recorded at the end. The
    // Windows loader takes an export address inside that range for a forwarder string.
    const size_t directory = s.size();
    s.zeros(40);
    const size_t functions = s.size();
    s.u32(rva(import_table)).u32(rva(linkage));
    // The names must ascend, since the loader looks them up by binary search: "ImportTable" sorts
    // before "Linkage". The ordinals run parallel to the names and index the function table.
    const size_t names = s.size();
    s.zeros(8);
    const size_t ordinals = s.size();
    s.u16(0).u16(1);
    s.put32(names, rva(s.size()));
    s.text("ImportTable");
    s.put32(names + 4, rva(s.size()));
    s.text("Linkage");
    s.put32(directory + 12, rva(s.size()));
    s.text(library_name);
    s.put32(directory + 16, 1);
    s.put32(directory + 20, 2);
    s.put32(directory + 24, 2);
    s.put32(directory + 28, rva(functions));
    s.put32(directory + 32, rva(names));
    s.put32(directory + 36, rva(ordinals));
    image.exports = {directory, s.size()};
}

void add_resources(Image& image, const std::vector<Resource>& resources,
                   const std::vector<std::vector<uint8_t>>& payloads) {
    Bytes& s = image.section;
    s.align(4);
    const size_t root = s.size();
    // Ordered maps give the ascending ids that a resource directory needs. Of two resources with
    // the same type and id, the later one's payload replaces the earlier.
    std::map<uint32_t, std::map<uint32_t, size_t>> tree;  // type -> id -> payload
    for (const Resource& r : resources) tree[r.type][r.id] = r.payload;
    // Reserves a 16-byte header and 8 bytes per entry. The two counts are the named entries, 0
    // here, and the numeric ones.
    auto directory = [&](size_t entries) {
        size_t at = s.size();
        s.zeros(12).u16(0).u16(uint32_t(entries)).zeros(8 * entries);
        return at;
    };
    // Offsets in the tree count from its root, not from the image base. The top bit marks a target
    // that is another directory.
    auto entry = [&](size_t dir, size_t index, uint32_t key, size_t target, bool subdirectory) {
        s.put32(dir + 16 + 8 * index, key);
        s.put32(dir + 16 + 8 * index + 4, uint32_t(target - root) | (subdirectory ? 0x80000000u : 0));
    };
    const size_t top = directory(tree.size());
    std::vector<std::pair<size_t, size_t>> data_entries;  // (data entry offset, payload)
    size_t t = 0;
    for (const auto& [type, ids] : tree) {
        const size_t by_id = directory(ids.size());
        entry(top, t++, type, by_id, true);
        size_t i = 0;
        for (const auto& [id, payload] : ids) {
            const size_t languages = directory(1);
            entry(by_id, i++, id, languages, true);
            data_entries.push_back({languages, payload});
        }
    }
    std::vector<size_t> entry_at;
    for (const auto& [languages, payload] : data_entries) {
        const size_t at = s.size();
        s.zeros(16);
        entry(languages, 0, 0x409, at, false);
        entry_at.push_back(at);
    }
    std::vector<uint32_t> payload_rva(payloads.size(), 0);
    for (size_t k = 0; k < data_entries.size(); ++k) {
        const size_t payload = data_entries[k].second;
        // 0 means not written yet, as rva() gives at least 0x1000 here. A shared payload is stored
        // once and its data entries repeat the address, which is an RVA, unlike the offsets in the
        // tree.
        if (payload_rva[payload] == 0) {
            s.align(4);
            payload_rva[payload] = rva(s.size());
            s.raw(payloads[payload]);
        }
        s.put32(entry_at[k], payload_rva[payload]);
        s.put32(entry_at[k] + 4, uint32_t(payloads[payload].size()));
    }
    image.resources = {root, s.size()};
}

std::vector<uint8_t> file_bytes(const Image& image) {
    // At least 4 bytes, so that an empty section still has a size and takes one file block of
    // 0x200.
    const uint32_t content = uint32_t(std::max<size_t>(image.section.size(), 4));
    const uint32_t raw_size = align_up(content, kFileAlignment);
    Bytes f;
    f.u16('M' | ('Z' << 8)).zeros(0x3A).u32(kPeOffset);
    // 112 or 96 fixed bytes, then 16 data directories of 8 bytes.
    const uint32_t optional_size = image.pe32_plus ? 240 : 224;
    uint32_t characteristics = 0x0002 | (image.dll ? 0x2000 : 0) | (image.pe32_plus ? 0x0020 : 0x0100);
    f.u8('P').u8('E').u16(0);
    f.u16(image.machine).u16(1).u32(0).u32(0).u32(0).u16(optional_size).u16(characteristics);
    const size_t opt = f.size();
    f.zeros(optional_size);
    f.put16(opt, image.pe32_plus ? 0x20b : 0x10b);
    f.put32(opt + 8, raw_size);                            // initialised data
    f.put32(opt + 20, kSectionRva);                        // base of code
    // PE32+ has no base of data; its 8-byte image base starts at that offset, low half first.
    if (image.pe32_plus) {
        f.put32(opt + 24, 0x00000000);
        f.put32(opt + 28, 0x00000003);                     // image base 0x3'0000'0000
    } else {
        f.put32(opt + 24, kSectionRva);                    // base of data
        f.put32(opt + 28, 0x3F000000);                     // image base
    }
    f.put32(opt + 32, kSectionAlignment);
    f.put32(opt + 36, kFileAlignment);
    f.put16(opt + 40, 4);                                  // operating system 4.0
    f.put16(opt + 48, 4);                                  // subsystem 4.0
    f.put32(opt + 56, kSectionRva + align_up(content, kSectionAlignment));
    f.put32(opt + 60, kHeaderSize);
    f.put16(opt + 68, 2);                                  // Windows GUI
    const size_t sizes = opt + 72;
    const int word = image.pe32_plus ? 8 : 4;
    // Reserve and commit for the stack, then for the heap. In PE32+ each takes 8 bytes, and the
    // upper half stays zero.
    const uint32_t reserve_commit[] = {0x100000, 0x1000, 0x100000, 0x1000};
    for (int i = 0; i < 4; ++i) f.put32(sizes + size_t(i) * word, reserve_commit[i]);
    const size_t directories = opt + (image.pe32_plus ? 112 : 96);
    f.put32(directories - 4, 16);
    // The order is fixed by the format: directory 0 is exports, 1 imports, 2 resources. An empty
    // range leaves its entry zero, which means absent.
    const std::pair<size_t, size_t> ranges[] = {image.exports, image.imports, image.resources};
    for (int i = 0; i < 3; ++i) {
        if (ranges[i].first == ranges[i].second) continue;
        f.put32(directories + 8 * i, rva(ranges[i].first));
        f.put32(directories + 8 * i + 4, uint32_t(ranges[i].second - ranges[i].first));
    }
    const size_t header = f.size();
    f.zeros(40);
    const char name[] = ".data";
    for (size_t i = 0; i < sizeof name - 1; ++i) f.data[header + i] = uint8_t(name[i]);
    f.put32(header + 8, content);
    f.put32(header + 12, kSectionRva);
    f.put32(header + 16, raw_size);
    f.put32(header + 20, kHeaderSize);
    f.put32(header + 36, 0xC0000040);  // initialised data, read, write
    // Pads up to the raw data offset given in the section header; the content must start exactly
    // there.
    f.zeros(kHeaderSize - f.size());
    f.raw(image.section.data);
    f.zeros(kHeaderSize + raw_size - f.size());
    return f.data;
}

std::vector<uint8_t> dib_resource(int width, int height, int bits_per_pixel) {
    Bytes b;
    const uint32_t colours = bits_per_pixel <= 8 ? 1u << bits_per_pixel : 0;
    b.u32(40).u32(uint32_t(width)).u32(uint32_t(height)).u16(1).u16(uint32_t(bits_per_pixel));
    b.u32(0).u32(0).u32(2835).u32(2835).u32(0).u32(0);
    // u8 keeps the low byte, so blue wraps: index 16 gives 0x100, stored as 0.
    for (uint32_t i = 0; i < colours; ++i) b.u8(0x10 * i).u8(0x20 + i).u8(0xF0 - i).u8(0);
    // Rows are padded to 4 bytes: 50 pixels at 1 bit take 8 bytes, 5 pixels at 24 bits take 16.
    const size_t stride = (size_t(width) * size_t(bits_per_pixel) + 31) / 32 * 4;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;  // bottom-up
        const size_t at = b.size();
        b.zeros(stride);
        // The leftmost pixel is the high bit of its byte: x = 9 is bit 0x40 of byte 1. At other
        // depths the pixels stay zero.
        if (bits_per_pixel == 1)
            for (int x = 0; x < width; ++x)
                if ((x + y) % 2) b.data[at + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    }
    return b.data;
}

std::vector<uint8_t> bmp_file(int width, int height, int bits_per_pixel) {
    std::vector<uint8_t> dib = dib_resource(width, height, bits_per_pixel);
    const uint32_t colours = bits_per_pixel <= 8 ? 1u << bits_per_pixel : 0;
    Bytes f;
    // The last field is the offset of the pixels, past both headers and the palette: 62 at 1 bit
    // per pixel. The palette size must agree with dib_resource.
    f.u8('B').u8('M').u32(uint32_t(14 + dib.size())).u32(0).u32(14 + 40 + 4 * colours);
    f.raw(dib);
    return f.data;
}

std::string write_fixture(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path file = std::filesystem::path(::test_output_folder("hostile-fixtures")) / name;
    // Made from the file's own parent, so a name may include a subfolder.
    std::filesystem::create_directories(file.parent_path());
    const std::string path = file.generic_string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

std::string write_fixture(const std::string& name, const std::string& text) {
    return write_fixture(name, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace test_pe

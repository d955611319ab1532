// The shipped .gau files read as the simulator reads them: raw bytes at the
// offsets of the host's published layouts, with no declaration shared with
// the modules. The host and the modules compile one header, so a field moved
// in it would move on both sides and every other test would pass; here the
// offsets are written out a second time, and each record read from the
// 32-bit file must agree with the same record of the module loaded by the
// host.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "module/element_tree.h"
#include "module/pe_file.h"
#include "os/files.h"
#include "test_support.h"

namespace {

// The host's layouts (32-bit, 4-byte packing), written out again on purpose.
namespace abi {
constexpr uint32_t kPointer = 4;
namespace linkage {
constexpr uint32_t kModuleId = 0, kGaugeTable = 24;
constexpr uint32_t kGaugeModuleId = 0x13;
}  // namespace linkage
namespace import_table {
constexpr uint32_t kFirstId = 0, kFirstPointer = 4, kEndId = 8;
constexpr uint32_t kPanelsModuleId = 0x0F;
}  // namespace import_table
namespace header {
constexpr uint32_t kVersion = 0, kName = 4, kElements = 8, kSizeXmm = 44, kSizeYmm = 48, kMouseRect = 80,
                   kParameters = 92;
}  // namespace header
namespace element {
constexpr uint32_t kType = 0, kResourceId = 4, kPosition = 8, kPreviousPosition = 16, kOfs = 24, kGauge = 32,
                   kChildren = 40;
}  // namespace element
namespace mouse_rect {
constexpr uint32_t kStride = 44;
constexpr uint32_t kType = 0, kBox = 4, kCursor = 20, kHelpId = 24, kFlags = 28, kEventId = 32;
constexpr uint32_t kEndOfList = 0;
}  // namespace mouse_rect
}  // namespace abi

constexpr int kMaxGauges = 64, kMaxMouseRecords = 64, kMaxChildren = 32;

// A loaded image of the file: virtual addresses as the linker laid them out
// (the preferred base), read through the sections.
class RawImage {
  public:
    explicit RawImage(const std::string& path) {
        std::string error;
        std::optional<gh::PeFile> pe = gh::read_pe_file(path, &error);
        if (!pe) {
            error_ = error;
            return;
        }
        pe_ = *pe;
        FILE* f = fopen(path.c_str(), "rb");
        if (!f) {
            error_ = "cannot open " + path;
            return;
        }
        bytes_.resize(pe_.file_size);
        if (fread(bytes_.data(), 1, bytes_.size(), f) != bytes_.size()) error_ = "cannot read " + path;
        fclose(f);
    }
    const std::string& error() const { return error_; }
    const gh::PeFile& pe() const { return pe_; }

    uint32_t export_va(const char* name) const {
        const gh::PeExport* e = pe_.find_export(name);
        return e ? uint32_t(pe_.image_base) + e->rva : 0;
    }
    // The 32-bit word at va + offset; a failure (and 0) where it lies past the file's sections.
    uint32_t u32(uint32_t va, uint32_t offset = 0) const {
        uint8_t b[4] = {};
        read(va + offset, b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t s32(uint32_t va, uint32_t offset = 0) const { return int32_t(u32(va, offset)); }
    std::string text(uint32_t va) const {
        std::string s;
        for (uint8_t c = 0; s.size() < 256; s += char(c)) {
            read(va + uint32_t(s.size()), &c, 1);
            if (c == 0) break;
        }
        return s;
    }

  private:
    void read(uint32_t va, uint8_t* out, size_t n) const {
        const uint32_t rva = va - uint32_t(pe_.image_base);
        const gh::PeSection* s = pe_.section_at(rva);
        if (!s) {
            ADD_FAILURE() << "address 0x" << std::hex << va << " lies in no section";
            return;
        }
        const uint64_t at = uint64_t(s->raw_offset) + (rva - s->rva);
        if (rva - s->rva + n > s->raw_size || at + n > bytes_.size()) {
            std::memset(out, 0, n);  // past the section's file bytes: zero-filled memory
            return;
        }
        std::memcpy(out, bytes_.data() + at, n);
    }

    gh::PeFile pe_;
    std::vector<uint8_t> bytes_;
    std::string error_;
};

struct ShippedModule {
    const char* file;
    gh::Module& (*loaded)();
};

class ShippedRecordsTest : public testing::TestWithParam<ShippedModule> {};

// Every element of a raw gauge tree, parents before children, as the host walks it.
void raw_elements(const RawImage& image, uint32_t va, std::vector<uint32_t>* out, int depth = 0) {
    if (depth > 8 || out->size() > 64) {
        ADD_FAILURE() << "the tree does not end";
        return;
    }
    out->push_back(va);
    const uint32_t children = image.u32(va, abi::element::kChildren);
    if (!children) return;
    for (int i = 0; i < kMaxChildren; ++i) {
        const uint32_t child = image.u32(children, uint32_t(i) * abi::kPointer);
        if (!child) return;
        raw_elements(image, child, out, depth + 1);
    }
    ADD_FAILURE() << "a child list does not end";
}

TEST_P(ShippedRecordsTest, RecordsAtThePublishedOffsetsAreTheModulesOwn) {
    const ShippedModule& param = GetParam();
    const std::string path = module_path(param.file);
    if (!gh::file_exists(path)) GTEST_SKIP() << path << " is not built";
    RawImage image(path);
    ASSERT_TRUE(image.error().empty()) << image.error();
    const gh::Module& module = param.loaded();

    const uint32_t imports = image.export_va("ImportTable");
    ASSERT_NE(imports, 0u);
    EXPECT_EQ(image.u32(imports, abi::import_table::kFirstId), abi::import_table::kPanelsModuleId);
    EXPECT_EQ(image.u32(imports, abi::import_table::kFirstPointer), 0u) << "the host writes the service table there";
    EXPECT_EQ(image.u32(imports, abi::import_table::kEndId), 0u);

    const uint32_t linkage = image.export_va("Linkage");
    ASSERT_NE(linkage, 0u);
    EXPECT_EQ(image.u32(linkage, abi::linkage::kModuleId), abi::linkage::kGaugeModuleId);

    const std::vector<GAUGEHDR*> gauges = module.gauges();
    int g = 0;
    for (; g < kMaxGauges; ++g) {
        const uint32_t hdr = image.u32(linkage, abi::linkage::kGaugeTable + uint32_t(g) * abi::kPointer);
        if (!hdr) break;
        ASSERT_LT(size_t(g), gauges.size()) << "the file's table goes on past the loaded one";
        const GAUGEHDR* loaded = gauges[size_t(g)];
        const std::string name = image.text(image.u32(hdr, abi::header::kName));
        SCOPED_TRACE(name);
        EXPECT_EQ(name, loaded->gauge_name);
        EXPECT_EQ(image.u32(hdr, abi::header::kVersion), loaded->gauge_header_version);
        EXPECT_EQ(image.u32(hdr, abi::header::kSizeXmm), loaded->size_x_mm);
        EXPECT_EQ(image.u32(hdr, abi::header::kSizeYmm), loaded->size_y_mm);
        EXPECT_EQ(image.u32(hdr, abi::header::kParameters), 0u) << "the host fills the parameters";

        // The element trees, element by element.
        std::vector<uint32_t> raw;
        raw_elements(image, image.u32(image.u32(hdr, abi::header::kElements)), &raw);
        std::vector<const ELEMENT_HEADER*> elements;
        gh::for_each_element(root_of(loaded), [&](PELEMENT_HEADER e, int) { elements.push_back(e); });
        ASSERT_EQ(raw.size(), elements.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "element " << i);
            const ELEMENT_HEADER* e = elements[i];
            EXPECT_EQ(image.u32(raw[i], abi::element::kType), uint32_t(e->element_type));
            EXPECT_EQ(image.u32(raw[i], abi::element::kResourceId), e->resource_id);
            EXPECT_EQ(image.s32(raw[i], abi::element::kPosition), e->position.x);
            EXPECT_EQ(image.s32(raw[i], abi::element::kPosition + 4), e->position.y);
            EXPECT_EQ(image.s32(raw[i], abi::element::kPreviousPosition), 0) << "the host's own field";
            EXPECT_EQ(image.s32(raw[i], abi::element::kOfs), e->ofs.x);
            EXPECT_EQ(image.s32(raw[i], abi::element::kOfs + 4), e->ofs.y);
            EXPECT_EQ(image.u32(raw[i], abi::element::kGauge), hdr) << "the element names its own gauge";
        }

        // The mouse list, record by record to its end.
        const uint32_t rects = image.u32(hdr, abi::header::kMouseRect);
        ASSERT_NE(rects, 0u);
        ASSERT_NE(loaded->mouse_rect, nullptr);
        int r = 0;
        for (; r < kMaxMouseRecords; ++r) {
            SCOPED_TRACE(testing::Message() << "mouse record " << r + 1);
            const uint32_t at = rects + uint32_t(r) * abi::mouse_rect::kStride;
            const MOUSERECT& m = loaded->mouse_rect[r];
            EXPECT_EQ(image.u32(at, abi::mouse_rect::kType), uint32_t(m.rect_type));
            EXPECT_EQ(image.s32(at, abi::mouse_rect::kBox), m.relative_box.x);
            EXPECT_EQ(image.s32(at, abi::mouse_rect::kBox + 4), m.relative_box.y);
            EXPECT_EQ(image.s32(at, abi::mouse_rect::kBox + 8), m.relative_box.size_x);
            EXPECT_EQ(image.s32(at, abi::mouse_rect::kBox + 12), m.relative_box.size_y);
            EXPECT_EQ(image.s32(at, abi::mouse_rect::kCursor), int32_t(m.cursor));
            EXPECT_EQ(image.u32(at, abi::mouse_rect::kHelpId), m.help_id);
            EXPECT_EQ(image.u32(at, abi::mouse_rect::kFlags), uint32_t(m.mouse_flags));
            EXPECT_EQ(image.u32(at, abi::mouse_rect::kEventId), m.event_id);
            if (image.u32(at, abi::mouse_rect::kType) == abi::mouse_rect::kEndOfList) break;
        }
        EXPECT_LT(r, kMaxMouseRecords) << "the mouse list does not end";
    }
    EXPECT_EQ(size_t(g), gauges.size());
}

INSTANTIATE_TEST_SUITE_P(Modules, ShippedRecordsTest,
                         testing::Values(ShippedModule{"Tarvo5.gau", &tarvo5}, ShippedModule{"tarvo1.gau", &tarvo1}),
                         [](const testing::TestParamInfo<ShippedModule>& info) {
                             return std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
                         });

}  // namespace

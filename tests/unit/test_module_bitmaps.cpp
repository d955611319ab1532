// The bitmaps a built module carries are the committed files of the art
// tool, byte for byte, under the ids of the module's list of bitmaps
// (<module>_bitmaps.h), and nothing else.
#include <gtest/gtest.h>

#include <cstring>
#include <span>

#include "module/pe_file.h"
#include "tarvo1_bitmaps.h"
#include "tarvo5_bitmaps.h"
#include "test_support.h"

namespace {

struct BitmapSet {
    const char* file;
    const char* folder;  // the module's folder, relative to the source tree
    std::span<const BitmapRow> rows;  // the module's list, <module>_bitmaps.h

    std::vector<uint32_t> ids() const {
        std::vector<uint32_t> out;
        for (const BitmapRow& row : rows) out.push_back(static_cast<uint32_t>(row.id));
        return out;
    }
};

const BitmapSet kSets[] = {
    {"Tarvo5.gau", "tarvo5", tarvo5_bitmap::kAll},
    {"tarvo1.gau", "tarvo1", tarvo1_bitmap::kAll},
};

class ModuleBitmaps : public ::testing::TestWithParam<BitmapSet> {};

TEST_P(ModuleBitmaps, AreTheCommittedFilesUnderTheirIds) {
    const BitmapSet& set = GetParam();
    std::string error;
    auto pe = gh::read_pe_file(module_path(set.file), &error);
    ASSERT_TRUE(pe) << error;
    std::vector<uint32_t> found;
    for (const gh::PeResource& r : pe->resources) {
        if (r.type != gh::kResourceTypeBitmap) continue;
        found.push_back(r.id);
        EXPECT_EQ(r.language, 0x0409u) << "bitmap " << r.id;
        const BitmapRow* row = nullptr;
        for (const BitmapRow& listed : set.rows)
            if (static_cast<uint32_t>(listed.id) == r.id) row = &listed;
        if (!row) continue;  // not in the list: the comparison below fails
        const std::string path = std::string(TARVO_SOURCE_DIR) + "/" + set.folder + "/" + row->file;
        auto file = gh::read_file_bytes(path, &error);
        ASSERT_TRUE(file) << error;
        // A resource is the file without its 14-byte file header.
        ASSERT_GT(file->size(), 14u);
        ASSERT_EQ(r.data.size(), file->size() - 14) << "bitmap " << r.id;
        EXPECT_EQ(std::memcmp(r.data.data(), file->data() + 14, r.data.size()), 0) << "bitmap " << r.id;
    }
    EXPECT_EQ(found, set.ids());
    EXPECT_EQ(pe->find_resource(gh::kResourceTypeBitmap, 260), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothModules, ModuleBitmaps, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 6); });

// The loader hands the same bitmaps to the panel system, on both builds.
TEST(ModuleBitmaps, LoaderSeesEveryBitmap) {
    for (const BitmapSet& set : kSets) {
        gh::Module& m = set.file[0] == 'T' ? tarvo5() : tarvo1();
        std::vector<uint32_t> ids;
        for (const gh::ModuleBitmap& b : m.bitmaps()) ids.push_back(b.id);
        EXPECT_EQ(ids, set.ids()) << set.file;
    }
}

}  // namespace

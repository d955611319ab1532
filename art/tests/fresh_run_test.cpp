// The committed bitmaps are exactly what the generator writes today.
#include "bmp_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using art_test::read_bytes;
using art_test::repo_path;

namespace {

// Names are kept relative to root so that two trees can be compared directly, and the set removes
// any dependence on directory order. A missing panel is left out rather than raising an error, so
// it shows up as a difference between the sets.
std::set<std::string> files_under(const fs::path& root) {
    std::set<std::string> out;
    for (const char* dir : {"tarvo5/bitmaps", "tarvo1/bitmaps"})
        for (const auto& e : fs::directory_iterator(root / dir))
            if (e.path().extension() == ".bmp") out.insert(fs::relative(e.path(), root).string());
    for (const char* name : {"panels/tarvo/panel_main.bmp", "panels/tarvo/panel_sub.bmp"})
        if (fs::exists(root / name)) out.insert(name);
    return out;
}

class FreshRun : public ::testing::Test {
protected:
    // The generator runs once for the whole suite, and the tests share its output directory and
    // exit status. The process id keeps concurrent runs apart, and clearing the directory first
    // stops leftovers from being counted as fresh output.
    static void SetUpTestSuite() {
        out_ = fs::temp_directory_path() / ("tarvo-art-fresh-" + std::to_string(::getpid()));
        fs::remove_all(out_);
        const std::string cmd = std::string("\"") + TARVO_ART_EXE + "\" --out \"" + out_.string() + "\"";
        status_ = std::system(cmd.c_str());
    }
    static void TearDownTestSuite() { fs::remove_all(out_); }
    static inline fs::path out_;
    static inline int status_ = -1;
};

TEST_F(FreshRun, GeneratorSucceeds) { ASSERT_EQ(status_, 0); }

TEST_F(FreshRun, WritesTheCommittedSetOfFiles) {
    // Stops here when the run failed, since listing directories that were never created would
    // throw.
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(files_under(out_), files_under(TARVO_REPO_ROOT));
}

TEST_F(FreshRun, EveryFileIsByteIdenticalToTheCommittedOne) {
    ASSERT_EQ(status_, 0);
    // Walks only the fresh files; a committed file that the generator no longer writes is caught
    // by the set comparison above.
    for (const std::string& name : files_under(out_)) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(read_bytes((out_ / name).string()) == read_bytes(repo_path(name)))
            << name << " differs from a fresh run: run tarvo-art --out <repo> and commit";
    }
}

TEST_F(FreshRun, EveryFileIsWrittenWholeAndTheSheetReplacesNoneOfThem) {
    ASSERT_EQ(status_, 0);
    // Written through temporary files beside them, renamed once whole: none is left.
    for (const auto& e : fs::recursive_directory_iterator(out_))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    // A sheet where --out writes a bitmap is refused before anything is written.
    const fs::path bitmap = out_ / "panels/tarvo/panel_main.bmp";
    // Taken before the second run, so that the refusal is proved by unchanged content as well as
    // by a non-zero exit status.
    const auto before = read_bytes(bitmap.string());
    const std::string cmd = std::string("\"") + TARVO_ART_EXE + "\" --out \"" + out_.string() + "\" --sheet \"" +
                            bitmap.string() + "\" 2> /dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(read_bytes(bitmap.string()) == before) << bitmap << " changed";
}

}  // namespace

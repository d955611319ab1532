// The host's one file writer: a write replaces the file whole or leaves it as
// it was, and leaves no temporary file behind either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/files.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const std::string& path) {
    auto bytes = gh::read_file_bytes(path, nullptr);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
}

size_t entries_in(const fs::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

class FileWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(test_output_folder("file-writer")) /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

TEST_F(FileWriter, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    const std::string path = (dir_ / "list.txt").string();
    const std::string longer = "a longer old text\n", shorter = "new\n";
    ASSERT_TRUE(gh::write_file_bytes(path, longer.data(), longer.size(), nullptr));
    ASSERT_TRUE(gh::write_file_bytes(path, shorter.data(), shorter.size(), nullptr));
    EXPECT_EQ(read_text(path), shorter);
    ASSERT_TRUE(gh::write_file_bytes(path, "", 0, nullptr));
    EXPECT_EQ(read_text(path), "");
    EXPECT_EQ(entries_in(dir_), 1u);
}

TEST_F(FileWriter, AFailedWriteKeepsWhatStoodThere) {
    // A folder where the file should go: the rename over it fails.
    const fs::path taken = dir_ / "picture.png";
    fs::create_directories(taken / "inside");
    std::string error;
    EXPECT_FALSE(gh::write_file_bytes(taken.string(), "x", 1, &error));
    EXPECT_EQ(error, "cannot write " + taken.string());
    EXPECT_TRUE(fs::is_directory(taken / "inside"));
    EXPECT_EQ(entries_in(dir_), 1u);  // no temporary file left

    // A folder that is not there: nothing is made.
    const std::string nowhere = (dir_ / "missing" / "x.png").string();
    EXPECT_FALSE(gh::write_file_bytes(nowhere, "x", 1, &error));
    EXPECT_EQ(error, "cannot open " + nowhere + " for writing");
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(FileWriter, AWriterInPiecesReplacesTheFileOnlyAtItsCommit) {
    const std::string path = (dir_ / "flight.csv").string();
    ASSERT_TRUE(gh::write_file_bytes(path, "old\n", 4, nullptr));
    {
        gh::FileWriter writer;
        ASSERT_TRUE(writer.open(path, nullptr));
        writer.write("time,");
        writer.write(std::string("throttle_lever\n"));
        EXPECT_EQ(read_text(path), "old\n");  // not yet
        EXPECT_EQ(entries_in(dir_), 2u);        // beside it, its temporary file
        std::string error;
        ASSERT_TRUE(writer.commit(&error)) << error;
    }
    EXPECT_EQ(read_text(path), "time,throttle_lever\n");
    EXPECT_EQ(entries_in(dir_), 1u);
    {
        gh::FileWriter abandoned;  // ends without a commit: the file stays
        ASSERT_TRUE(abandoned.open(path, nullptr));
        abandoned.write("half a ta");
    }
    EXPECT_EQ(read_text(path), "time,throttle_lever\n");
    EXPECT_EQ(entries_in(dir_), 1u);
}

TEST_F(FileWriter, SameFileKnowsOneFileByAnyOfItsNames) {
    const std::string path = (dir_ / "panel.cfg").string();
    ASSERT_TRUE(gh::write_file_bytes(path, "x", 1, nullptr));
    ASSERT_TRUE(gh::write_file_bytes((dir_ / "other.cfg").string(), "x", 1, nullptr));
    EXPECT_TRUE(gh::same_file(path, path));
    EXPECT_TRUE(gh::same_file(path, (dir_ / "." / "panel.cfg").string()));
    EXPECT_TRUE(gh::same_file(path, (dir_ / ".." / dir_.filename() / "panel.cfg").string()));
    EXPECT_FALSE(gh::same_file(path, (dir_ / "other.cfg").string()));
    EXPECT_FALSE(gh::same_file(path, (dir_ / "missing.cfg").string()));  // to be written: not an input
}

}  // namespace

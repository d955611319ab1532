// The host's one file writer: a write replaces the file whole or leaves it as
// it was, and leaves no temporary file behind either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os/files.h"
#include "os/process.h"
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

namespace {

bool is_link(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }
fs::perms mode_of(const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; }

// What stands at the target or beside it when a writer comes: each case says
// what is written and what is kept.
TEST_F(FileWriter, WhatStandsAtTheTargetIsNeverARedirection) {
    if (!fifos_exist()) GTEST_SKIP() << "links and modes of POSIX file systems";
    const fs::path target = dir_ / "panel.cfg", victim = dir_ / "victim.txt";
    const std::string old_text = "old\n", new_text = "new\n";
    auto write = [&](const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    };
    auto save = [&](std::string* error, const gh::WriteRules& rules = {}) {
        return gh::write_file_bytes(target.string(), new_text.data(), new_text.size(), error, nullptr, rules);
    };
    std::string error;

    // Links planted at the temporary names of old (PID-N), for this process and a gone one.
    write(victim, old_text);
    write(target, old_text);
    for (const std::string& pid : {std::to_string(gh::process_id()), std::string("2147480000")})
        for (int n = 0; n < 4; ++n) fs::create_symlink(victim, target.string() + ".tmp-" + pid + "-" + std::to_string(n));
    ASSERT_TRUE(save(&error)) << error;
    EXPECT_EQ(read_text(victim.string()), old_text) << "a planted link is never written through";
    EXPECT_FALSE(is_link(target));
    EXPECT_EQ(read_text(target.string()), new_text);
    size_t leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir_))
        leftovers += e.path().filename().string().find("2147480000") != std::string::npos;
    EXPECT_EQ(leftovers, 0u) << "a gone writer's names are cleared";
    EXPECT_EQ(entries_in(dir_), 2u + 4u) << "this process's own names are left to it";
    fs::remove_all(dir_);
    fs::create_directories(dir_);

    // The target a link: the file it names is written, the link stays.
    write(victim, old_text);
    fs::create_symlink("victim.txt", target);
    ASSERT_TRUE(save(&error)) << error;
    EXPECT_TRUE(is_link(target));
    EXPECT_EQ(read_text(victim.string()), new_text);
    fs::remove(target);

    // A mode of its own is kept, and a backup can take it.
    write(target, old_text);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(save(&error)) << error;
    EXPECT_EQ(mode_of(target), fs::perms::owner_read | fs::perms::owner_write);
    gh::WriteRules like_target;
    like_target.mode_of = target.string();
    const fs::path backup = target.string() + ".bak";
    ASSERT_TRUE(gh::write_file_bytes(backup.string(), old_text.data(), old_text.size(), &error, nullptr, like_target));
    EXPECT_EQ(mode_of(backup), fs::perms::owner_read | fs::perms::owner_write);

    // A read-only file is refused unless the write is forced.
    write(target, old_text);
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(save(&error));
    EXPECT_EQ(error, target.string() + " is read-only; it is left as it is");
    EXPECT_EQ(read_text(target.string()), old_text);
    gh::WriteRules forced;
    forced.over_read_only = true;
    ASSERT_TRUE(save(&error, forced)) << error;
    EXPECT_EQ(read_text(target.string()), new_text);
    EXPECT_EQ(mode_of(target), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::remove(target);

    // A hard link: said; the other name keeps the old text.
    write(target, old_text);
    fs::create_hard_link(target, dir_ / "other.cfg");
    EXPECT_EQ(gh::hard_link_warning(target.string()),
              target.string() + " has 2 names (hard links): the others keep the old text");
    ASSERT_TRUE(save(&error)) << error;
    EXPECT_EQ(read_text((dir_ / "other.cfg").string()), old_text);
    EXPECT_EQ(gh::hard_link_warning(target.string()), "");
}

}  // namespace

#include "base/FileIo.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ir::base;
namespace fs = std::filesystem;

namespace {

class FileIoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "irbase-fileio-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    static void put(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(FileIoTest, AtomicWriteCreatesAndReplaces) {
    const fs::path target = dir_ / "config.ini";
    ASSERT_TRUE(writeFileAtomic(target, std::string_view("first version, rather long\n")));
    EXPECT_EQ(get(target), "first version, rather long\n");
    ASSERT_TRUE(writeFileAtomic(target, std::string_view("second")));
    EXPECT_EQ(get(target), "second");
    ASSERT_TRUE(writeFileAtomic(target, std::string_view("")));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(entries(), std::vector<std::string>{"config.ini"}); // no temporary left behind
}

TEST_F(FileIoTest, AtomicWriteKeepsTheModeOfTheOldFile) {
    const fs::path target = dir_ / "user.db";
    put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(writeFileAtomic(target, std::string_view("new")));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FileIoTest, AtomicWriteFailsWhenTheParentIsAFile) {
    put(dir_ / "plain", "keep");
    EXPECT_FALSE(writeFileAtomic(dir_ / "plain" / "x.ini", std::string_view("data")));
    EXPECT_EQ(get(dir_ / "plain"), "keep");
    EXPECT_EQ(entries(), std::vector<std::string>{"plain"});
}

TEST_F(FileIoTest, AtomicWriteOverADirectoryFailsAndCleansUp) {
    fs::create_directory(dir_ / "data");
    put(dir_ / "data" / "inside", "keep");
    EXPECT_FALSE(writeFileAtomic(dir_ / "data", std::string_view("data")));
    EXPECT_TRUE(fs::is_directory(dir_ / "data"));
    EXPECT_EQ(get(dir_ / "data" / "inside"), "keep");
    EXPECT_EQ(entries(), std::vector<std::string>{"data"});
}

TEST_F(FileIoTest, AtomicWriteInReadOnlyFolderLeavesOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path target = dir_ / "history.dat";
    put(target, "old content");
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    EXPECT_FALSE(writeFileAtomic(target, std::string_view("new content")));
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    EXPECT_EQ(get(target), "old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"history.dat"});
}

TEST_F(FileIoTest, ReadHonoursTheCap) {
    const fs::path p = dir_ / "ten";
    put(p, "0123456789");
    const auto all = readFileBytes(p, 10);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(std::string(all->begin(), all->end()), "0123456789");
    EXPECT_FALSE(readFileBytes(p, 9).has_value());
    EXPECT_FALSE(readFileBytes(p, 0).has_value());

    put(dir_ / "empty", "");
    const auto empty = readFileBytes(dir_ / "empty", 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST_F(FileIoTest, ReadFailsOnMissingFilesAndFolders) {
    EXPECT_FALSE(readFileBytes(dir_ / "missing").has_value());
    EXPECT_FALSE(readFileBytes(dir_).has_value());
}

TEST_F(FileIoTest, WrittenBytesReadBackExactly) {
    std::vector<std::uint8_t> bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    bytes[100] = 0; // an embedded NUL is data like any other
    ASSERT_TRUE(writeFileAtomic(dir_ / "blob.bin", bytes));
    EXPECT_EQ(readFileBytes(dir_ / "blob.bin"), bytes);
}

} // namespace

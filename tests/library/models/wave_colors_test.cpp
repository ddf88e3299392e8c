/*
 * Tests how the colour store loads schemes from Binn/ColorItems.clr under a program folder and how
 * a scheme file is laid out in bytes. Each test gets its own temporary folder, named after the
 * process id and the test. load reports where the current scheme came from: Created when a missing
 * file was written with the default scheme, Read when the file was read, Damaged when the file is
 * shorter than its header (the file is left untouched), and NotWritten when the folder cannot be
 * written. Every case except Read leaves the defaults as the current scheme.
 */
#include "base/FileIo.h"
#include "library/models/WaveColors.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ir::library {
namespace {

class WaveColorsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and separate tests out of each other's
        // files, and the first removal clears anything left by an earlier run.
        dir_ = std::filesystem::temp_directory_path() /
               ("wave_colors_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // Owner permissions are restored before removal, and the error_code overloads keep
        // teardown from throwing if the folder is already gone.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

// Colour i is base + i, so any colour identifies the entry; for example, colour 18 of "Two" is
// 0x20 + 18.
ColorScheme scheme(const std::string& name, std::uint32_t base) {
    ColorScheme s;
    s.name = name;
    for (std::size_t i = 0; i < kColorCount; ++i)
        s.colors[i] = base + static_cast<std::uint32_t>(i);
    return s;
}

TEST_F(WaveColorsTest, AMissingFileIsCreatedWithTheDefaultScheme) {
    const WaveColorStore store(dir_);
    ColorSchemeFile file;
    EXPECT_EQ(store.load(file), WaveColorStore::Source::Created);
    const auto bytes = base::readFileBytes(dir_ / "Binn" / "ColorItems.clr");
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 172u);
    // count 1, selected 0, owner "system", entry "Default", colour 3 = yellow (FF FF 00 00).
    EXPECT_EQ((*bytes)[66], 1);
    EXPECT_EQ((*bytes)[68], 0);
    EXPECT_EQ(std::string(bytes->begin() + 49, bytes->begin() + 55), "system");
    EXPECT_EQ((*bytes)[72], 7);
    EXPECT_EQ(std::string(bytes->begin() + 73, bytes->begin() + 80), "Default");
    // Entry colours start at offset 92, four bytes each, so colour 3 occupies bytes 104 to 107.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin() + 92 + 12, bytes->begin() + 92 + 16),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0x00, 0x00}));
    EXPECT_EQ(file.current().colors, ColorScheme::defaults().colors);
    ColorSchemeFile again;
    EXPECT_EQ(store.load(again), WaveColorStore::Source::Read);
    EXPECT_EQ(again.current().name, "Default");
    EXPECT_EQ(again.current().color(WaveColor::DigitBox), 128u << 16);
}

TEST_F(WaveColorsTest, TheSelectedEntryIsUsedAndKeptWithinTheEntriesRead) {
    struct Case {
        std::uint16_t selected;
        std::size_t cutEntries; // entries left in the file
        std::string expected;
    };
    // The selected index is used only when that entry was fully read; otherwise the first entry is
    // used. With three whole entries, 7 falls back to "One". With two whole entries, 2 also falls
    // back, while 1 still gives "Two".
    const Case cases[] = {{2, 3, "Three"}, {0, 3, "One"}, {7, 3, "One"}, {2, 2, "One"}, {1, 2, "Two"}};
    for (const Case& c : cases) {
        ColorSchemeFile file;
        file.header.owner = "me";
        file.header.selected = c.selected;
        file.entries = {scheme("One", 0x10), scheme("Two", 0x20), scheme("Three", 0x30)};
        std::vector<std::uint8_t> bytes = file.serialize();
        // Keeping 40 bytes of the next entry leaves it incomplete, so it is not counted among the
        // entries read.
        bytes.resize(kColorHeaderSize + c.cutEntries * kColorEntrySize + 40); // a torn last entry
        std::filesystem::create_directories(dir_ / "Binn");
        ASSERT_TRUE(base::writeFileAtomic(dir_ / "Binn" / "ColorItems.clr", bytes));
        WaveColorStore::Source source{};
        const ColorScheme got = WaveColorStore(dir_).loadCurrent(&source);
        EXPECT_EQ(source, WaveColorStore::Source::Read);
        EXPECT_EQ(got.name, c.expected) << c.selected << " " << c.cutEntries;
        EXPECT_EQ(got.colors[18], (c.expected == "One" ? 0x10u : c.expected == "Two" ? 0x20u : 0x30u) + 18);
    }
}

TEST_F(WaveColorsTest, AFileShorterThanItsHeaderGivesTheDefaultsAndIsLeftAlone) {
    std::filesystem::create_directories(dir_ / "Binn");
    const std::vector<std::uint8_t> torn(40, 0xAB);
    ASSERT_TRUE(base::writeFileAtomic(dir_ / "Binn" / "ColorItems.clr", torn));
    ColorSchemeFile file;
    EXPECT_EQ(WaveColorStore(dir_).load(file), WaveColorStore::Source::Damaged);
    EXPECT_EQ(file.current().colors, ColorScheme::defaults().colors);
    // A Damaged file keeps its original bytes, so nothing is overwritten on load.
    EXPECT_EQ(*base::readFileBytes(dir_ / "Binn" / "ColorItems.clr"), torn);
}

TEST_F(WaveColorsTest, AReadOnlyProgramFolderGivesTheDefaultsInMemory) {
    // A program "folder" that is a file: nothing can be written under it, not even by root.
    const std::filesystem::path program = dir_ / "program";
    std::ofstream(program) << "x";
    ColorSchemeFile file;
    EXPECT_EQ(WaveColorStore(program).load(file), WaveColorStore::Source::NotWritten);
    EXPECT_EQ(file.current().colors, ColorScheme::defaults().colors);
    EXPECT_EQ(file.current().name, "Default");
}

} // namespace
} // namespace ir::library

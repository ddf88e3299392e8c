// keynameLib.dat: hand-made entries, the partial tail, case-blind membership, adding once in upper
// case, and the search filter.

#include "CoreTempFolder.h"
#include "ModelTestSupport.h"
#include "core/KeyNameLibrary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ir::core;
using namespace ir::core::testing;

TEST(KeyNameLibFile, EntriesAreFourteenBytesAndATrailingPieceIsIgnored) {
    // "VOL+" and "MUTE" with leftover bytes after the names, then one byte of a third entry.
    const auto file = Filled(29, {{0, "04 56 4F 4C 2B 41 41"}, {14, "04 4D 55 54 45"}, {28, "03"}});
    EXPECT_EQ(ReadKeyNameLib(file), (std::vector<std::string>{"VOL+", "MUTE"}));
    EXPECT_EQ(WriteKeyNameLib({"VOL+"}), Hex("04 56 4F 4C 2B 00 00 00 00 00 00 00 00 00"));
    EXPECT_TRUE(ReadKeyNameLib({}).empty());
    // A length byte above 13 is taken as 13.
    EXPECT_EQ(ReadKeyNameLib(Filled(14, {{0, "FF 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D"}})),
              (std::vector<std::string>{"ABCDEFGHIJKLM"}));
}

class KeyNameLibraryTest : public CoreTempFolder {};

TEST_F(KeyNameLibraryTest, NamesAreAddedOnceInUpperCaseAndSavedWhole) {
    KeyNameLibrary lib(app());
    lib.load();
    EXPECT_TRUE(lib.names().empty());
    EXPECT_FALSE(lib.changed());
    for (int i = 0; i < 3; ++i) {
        lib.add("Vol+");
        lib.add("a very long key name");
        lib.add("");
    }
    EXPECT_EQ(lib.names(), (std::vector<std::string>{"VOL+", "A VERY LONG K", ""}));
    EXPECT_TRUE(lib.contains("vol+"));
    EXPECT_FALSE(lib.contains("vol"));
    EXPECT_TRUE(lib.changed());
    ASSERT_TRUE(lib.save());
    EXPECT_FALSE(lib.changed());
    EXPECT_EQ(get(app() / "data" / "keynameLib.dat").size(), 3u * kKeyNameLibEntrySize);
    KeyNameLibrary back(app());
    back.load();
    EXPECT_EQ(back.names(), lib.names());
}

TEST_F(KeyNameLibraryTest, FilterSkipsBlanksAndMatchesASubstringOfAnyCase) {
    put("data/keynameLib.dat",
        std::string(reinterpret_cast<const char*>(WriteKeyNameLib({"VOL+", "  ", "VOL-", "MUTE", ""}).data()),
                    70));
    KeyNameLibrary lib(app());
    lib.load();
    struct Case {
        const char* search;
        std::vector<std::size_t> shown;
    };
    const Case cases[] = {{"", {0, 2, 3}}, {"vol", {0, 2}}, {" Vol- ", {2}}, {"UT", {3}}, {"x", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(lib.filter(c.search), c.shown) << c.search;
}

TEST_F(KeyNameLibraryTest, AFileThatCannotBeReadIsNotOverwritten) {
    // A FIFO is never read; it stands for any file that cannot be read.
    ASSERT_EQ(::mkfifo((app() / "data" / "keynameLib.dat").c_str(), 0600), 0);
    KeyNameLibrary lib(app());
    lib.load();
    EXPECT_TRUE(lib.names().empty());
    lib.add("POWER");
    EXPECT_FALSE(lib.save());
    EXPECT_TRUE(std::filesystem::is_fifo(app() / "data" / "keynameLib.dat"));
}

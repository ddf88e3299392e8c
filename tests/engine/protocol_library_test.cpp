/*
 * Tests how protocol libraries are read, appended, parsed and written, how single format blocks
 * are read, cloned and shown as a tree, and how EngineState resets. The library is handled as
 * zlib-deflated bytes: each file test writes bytes into its own temporary folder through write()
 * and loads them from there. Each failing load is expected to return its own result code and to
 * leave the list empty. Tests that only care about the entries build a two-format library with the
 * writer, while the hand-made fixtures check the exact bytes.
 */
#include "FormatFixtures.h"
#include "TestFormats.h"
#include "base/Compression.h"
#include "engine/EngineState.h"
#include "engine/FormatQueries.h"
#include "engine/ProtocolLibrary.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ir::engine {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

// Library files are zlib streams, so raw fixtures are wrapped here before being written; "not
// zlib" and the cut stream below show that anything else is refused.
Bytes zlib(const Bytes& inflated) {
    return base::deflateAll(inflated, base::ZFormat::Zlib);
}

// Writes size low byte first into bytes 48 to 55, so lib must hold at least 56 bytes; the 60-byte
// shortHeader is long enough.
void setSize(Bytes& lib, std::uint64_t size) {
    for (int i = 0; i < 8; ++i)
        lib[48 + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

class LibraryFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep concurrent test processes and different tests out
        // of each other's folder.
        dir_ = fs::path(::testing::TempDir()) /
               ("protocol_library_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        engine_.reset();
        fs::remove_all(dir_);
    }
    fs::path write(const std::string& name, const Bytes& bytes) {
        const fs::path path = dir_ / name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the path is handed to a loader.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Only the append test uses engine_, so that its library lives in an EngineState.
    EngineState engine_;
    fs::path dir_;
};

// Two formats written by our writer, for the tests that are about the list, not the bytes.
Bytes twoFormatLibrary(const char* firstId, const char* secondId) {
    // The two formats differ in root name, protocol id and symbol list. Each LibraryFileEntry
    // pairs a format with its texts and a number, and the result is deflated so it can be loaded
    // like a file.
    ProtocolFormat a;
    test::buildNecLike(a);
    a.root().protocol().protocolId = firstId;
    ProtocolFormat b;
    test::buildNecLike(b);
    b.root().setName("Other");
    b.root().protocol().protocolId = secondId;
    b.root().protocol().symbolLists = {"500", "-500"};
    const LibraryFileEntry entries[] = {{&a, "chipA", "note", "1", 1}, {&b, "chipB", "", "0", 2}};
    return DeflateProtocolLibrary(WriteProtocolLibrary(entries, "test"));
}

TEST_F(LibraryFiles, HandMadeLibraryLoads) {
    ProtocolList lib;
    ASSERT_EQ(LoadProtocolLibrary(write("sys02.lib", zlib(test::oneEntryLibraryFixture())), lib),
              LibraryLoadResult::Ok);
    ASSERT_EQ(lib.size(), 1u);
    const LibraryEntry& entry = lib[0];
    EXPECT_EQ(entry.chipName, "IC1");
    EXPECT_EQ(entry.showFlag, "1");
    EXPECT_EQ(entry.category, 2);
    EXPECT_FALSE(entry.singleDuration);
    const ProtocolFormat& format = *entry.format;
    EXPECT_EQ(format.root().name(), "NEC");
    EXPECT_EQ(format.root().protocol().protocolId, "PID0051");
    // There are three nodes: the root, frame R and its one field, which GetChild(0)->GetChild(0)
    // reaches.
    ASSERT_EQ(format.NodeCount(), 3);
    EXPECT_EQ(format.root().GetChild(0)->name(), "R");
    EXPECT_EQ(format.root().GetChild(0)->frameData().periodUs, 108000);
    EXPECT_EQ(format.root().GetChild(0)->GetChild(0)->fieldData().name, "用户码");
    // Loading prepares: the multiplier 2 of the fixture doubles the symbols.
    EXPECT_EQ(format.symbols, (DurationGroups{{1120, -1120}, {1120, -3380}}));

    // Writing the loaded format gives back the hand-made block.
    EXPECT_EQ(WriteFormatBlock(format), test::formatBlockFixture());
}

TEST_F(LibraryFiles, EmptyLibraryLoadsWithResultZero) {
    ProtocolList lib;
    // The stale entry shows that a successful load replaces the list and does not add to it.
    lib.emplace_back();
    EXPECT_EQ(LoadProtocolLibrary(write("empty.lib", zlib(test::headerFixture(0, 80))), lib),
              LibraryLoadResult::Ok);
    EXPECT_TRUE(lib.empty());
}

TEST_F(LibraryFiles, FailuresGiveTheirCodesAndLeaveTheLibraryEmpty) {
    const Bytes good = test::oneEntryLibraryFixture();
    Bytes wrongSize = good;
    // The stored size is one more than the inflated length. This is the only case expected to give
    // SizeMismatch; the others give Invalid.
    setSize(wrongSize, good.size() + 1);
    Bytes truncatedDirectory = test::headerFixture(2, 80 + 216 + 100);
    test::append(truncatedDirectory, test::directoryFixture(10));
    test::append(truncatedDirectory, Bytes(100, 0));
    Bytes blockPastEnd = good;
    blockPastEnd[80] = 0xFF; // block size 0x..FF runs past the data
    blockPastEnd[81] = 0xFF;
    Bytes hugeCount = good;
    // Bytes 4 to 7 become FF FF FF 7F, which read low byte first is the largest positive 32-bit
    // count. The negative case below sets only the top byte's high bit.
    hugeCount[4] = hugeCount[5] = hugeCount[6] = 0xFF;
    hugeCount[7] = 0x7F;
    Bytes negativeCount = good;
    negativeCount[7] = 0x80;
    Bytes shortBlock = good;
    shortBlock[80] = static_cast<std::uint8_t>(shortBlock[80] - 1); // last field record one byte short
    Bytes shortHeader(60, 0);
    // The header's own size field agrees with its 60 bytes, so only its shortness can make it
    // fail.
    setSize(shortHeader, 60);
    Bytes streamCut = zlib(good);
    // Half of a valid stream, so inflating it runs out of input.
    streamCut.resize(streamCut.size() / 2);

    const std::tuple<const char*, Bytes, LibraryLoadResult> cases[] = {
        {"size field differs", zlib(wrongSize), LibraryLoadResult::SizeMismatch},
        {"not zlib", test::hex("00 01 02 03 04 05"), LibraryLoadResult::Invalid},
        {"empty file", Bytes{}, LibraryLoadResult::Invalid},
        {"stream cut short", streamCut, LibraryLoadResult::Invalid},
        {"directory truncated", zlib(truncatedDirectory), LibraryLoadResult::Invalid},
        {"block past the end", zlib(blockPastEnd), LibraryLoadResult::Invalid},
        {"count huge", zlib(hugeCount), LibraryLoadResult::Invalid},
        {"count negative", zlib(negativeCount), LibraryLoadResult::Invalid},
        {"block too short for its records", zlib(shortBlock), LibraryLoadResult::Invalid},
        {"header cut short", zlib(shortHeader), LibraryLoadResult::Invalid},
    };
    // Each case reuses the name bad.lib, and write() overwrites it. The list starts with one entry
    // each time, so lib.empty() proves that the failure cleared it.
    for (const auto& [what, bytes, expected] : cases) {
        ProtocolList lib;
        lib.emplace_back();
        EXPECT_EQ(LoadProtocolLibrary(write("bad.lib", bytes), lib), expected) << what;
        EXPECT_TRUE(lib.empty()) << what;
    }

    ProtocolList lib;
    lib.emplace_back();
    // Even a missing file clears the list that was handed in.
    EXPECT_EQ(LoadProtocolLibrary(dir_ / "missing.lib", lib), LibraryLoadResult::Missing);
    EXPECT_TRUE(lib.empty());
    EXPECT_EQ(LoadProtocolLibrary(dir_, lib), LibraryLoadResult::Missing); // a folder is no file
}

TEST_F(LibraryFiles, WrittenLibraryLoadsBackWithAllTexts) {
    ProtocolList lib;
    ASSERT_EQ(LoadProtocolLibrary(write("sys02.lib", twoFormatLibrary("PID0051", "PID0002")), lib),
              LibraryLoadResult::Ok);
    ASSERT_EQ(lib.size(), 2u);
    EXPECT_EQ(lib[0].chipName, "chipA");
    EXPECT_EQ(lib[1].showFlag, "0");
    EXPECT_EQ(lib[1].category, 2);
    EXPECT_TRUE(lib[1].singleDuration);
    EXPECT_EQ(lib[0].format->outsideCount, 68);
    // The saved outline separates lines with CRLF and indents children with tabs.
    EXPECT_EQ(lib[0].format->SaveOutline().substr(0, 9), "NEC\r\n\tL\r\n");
    EXPECT_EQ(lib[0].format->root().GetChild(0)->GetChild(3)->fieldData().invertedCopyId, 3);
}

TEST_F(LibraryFiles, AppendKeepsEarlierEntriesAndGivesCategoryZero) {
    ProtocolList& lib = engine_.ProtocolLib;
    ASSERT_EQ(LoadProtocolLibrary(write("sys02.lib", twoFormatLibrary("PID0051", "PID0002")), lib),
              LibraryLoadResult::Ok);
    // Entries hold their formats by pointer, so comparing pointers after the append shows that the
    // first entry's format object was kept, not rebuilt.
    const ProtocolFormat* firstFormat = lib[0].format.get();
    ASSERT_EQ(AppendProtocolLibrary(write("MyProtocol.lib", twoFormatLibrary("PID0051", "PID0777")), lib),
              LibraryLoadResult::Ok);
    ASSERT_EQ(lib.size(), 4u);
    EXPECT_EQ(lib[0].format.get(), firstFormat);
    EXPECT_EQ(lib[0].chipName, "chipA");
    EXPECT_EQ(lib[1].category, 2);
    // Appended entries get kCategoryUser and empty chip and show texts, whatever the written file
    // held for them.
    for (std::size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(lib[i].category, kCategoryUser);
        EXPECT_EQ(lib[i].chipName, "");
        EXPECT_EQ(lib[i].showFlag, "");
    }

    // First match wins, case ignored; the system library comes first.
    EXPECT_EQ(FindProtocolIn(lib, "pid0051"), 0);
    EXPECT_EQ(FindProtocolIn(lib, "PID0777"), 3);
    EXPECT_EQ(FindProtocolIn(lib, "PID9999"), -1);
    EXPECT_EQ(FindProtocolIn(lib, "pid0002"), 1);

    // A failed append leaves the list as it was.
    EXPECT_EQ(AppendProtocolLibrary(write("bad.lib", test::hex("78 9C 00")), lib),
              LibraryLoadResult::Invalid);
    EXPECT_EQ(AppendProtocolLibrary(dir_ / "none.lib", lib), LibraryLoadResult::Missing);
    EXPECT_EQ(lib.size(), 4u);
}

TEST_F(LibraryFiles, InMemoryLoadersMatchTheFileLoader) {
    ProtocolList lib;
    // LoadProtocolLibraryBytes takes the deflated bytes and ParseProtocolLibrary the inflated
    // ones. With false the list is replaced; with true entries are added as user category, taking
    // the size from 1 to 2.
    EXPECT_EQ(LoadProtocolLibraryBytes(zlib(test::oneEntryLibraryFixture()), lib, false),
              LibraryLoadResult::Ok);
    EXPECT_EQ(lib.size(), 1u);
    EXPECT_EQ(ParseProtocolLibrary(test::oneEntryLibraryFixture(), lib, true), LibraryLoadResult::Ok);
    ASSERT_EQ(lib.size(), 2u);
    EXPECT_EQ(lib[1].category, kCategoryUser);
    EXPECT_EQ(ParseProtocolLibrary(test::hex("01 02"), lib, false), LibraryLoadResult::Invalid);
    // A failed replacing parse empties the list, including both entries loaded before.
    EXPECT_TRUE(lib.empty());
}

TEST(FormatBlock, DamagedBlocksAreRefusedAndClearTheFormat) {
    const Bytes block = test::formatBlockFixture();
    ProtocolFormat format;
    // The intact block reads, so each damaged copy below fails only because of its own cut.
    ASSERT_TRUE(ReadFormatBlock(block, format));

    const Bytes cases[] = {
        Bytes(block.begin(), block.end() - 1), // last record short
        test::hex("FF FF 41 42"),              // outline longer than the block
        Bytes{0x0C},                           // no room for the length
        Bytes(block.begin(), block.begin() + 300),
    };
    for (const Bytes& bytes : cases) {
        ProtocolFormat damaged;
        test::buildNecLike(damaged);
        // A failed read resets even a fully built format to a bare root with an empty protocol id.
        EXPECT_FALSE(ReadFormatBlock(bytes, damaged)) << bytes.size();
        EXPECT_EQ(damaged.NodeCount(), 1);
        EXPECT_EQ(damaged.root().protocol().protocolId, "");
    }
}

TEST(FormatBlock, CloneIsAnIndependentUnpreparedCopy) {
    ProtocolFormat source;
    test::buildNecLike(source);
    source.root().GetChild(0)->GetChild(2)->fieldData().value = 0x5A;
    source.Prepare();
    ProtocolFormat target;
    // The clone copies the tree and field values but not the symbols that Prepare() computed, and
    // it shares no nodes with the source.
    CloneFormat(source, target);
    EXPECT_EQ(target.SaveOutline(), source.SaveOutline());
    EXPECT_EQ(target.root().GetChild(0)->GetChild(2)->fieldData().value, 0x5A);
    EXPECT_TRUE(target.symbols.empty());
    EXPECT_EQ(WriteFormatBlock(target), WriteFormatBlock(source));
    target.root().GetChild(0)->GetChild(2)->fieldData().value = 1;
    EXPECT_EQ(source.root().GetChild(0)->GetChild(2)->fieldData().value, 0x5A);
}

TEST(FormatBlock, CloneKeepsWhatTheFileFormWouldCut) {
    ProtocolFormat source;
    test::buildNecLike(source);
    FormatNode& field = *source.root().GetChild(0)->GetChild(2);
    field.setName(" spaced name");
    field.fieldData().expression = std::string(80, 'A'); // longer than the stored record holds
    ProtocolFormat target;
    // CloneFormat copies nodes directly, so the leading space and the 80-character expression
    // survive even though the stored record would shorten them.
    CloneFormat(source, target);
    EXPECT_EQ(target.root().GetChild(0)->GetChild(2)->name(), " spaced name");
    EXPECT_EQ(target.root().GetChild(0)->GetChild(2)->fieldData().expression, std::string(80, 'A'));
    // Cloning a format into itself must leave its node count unchanged.
    CloneFormat(target, target);
    EXPECT_EQ(target.NodeCount(), source.NodeCount());
}

TEST(FormatBlock, AppendLibraryEntryClonesAndClearsSingleDuration) {
    LibraryEntry entry;
    test::buildNecLike(*entry.format);
    entry.category = kCategoryRunTime;
    entry.chipName = "chip";
    entry.showFlag = "1";
    entry.singleDuration = true;
    ProtocolList lib(2);
    // The return value is the new entry's index, here 2 after the two default entries. The format
    // is a copy, category and chip name carry over, and singleDuration is cleared.
    EXPECT_EQ(AppendLibraryEntry(entry, lib), 2);
    EXPECT_NE(lib[2].format.get(), entry.format.get());
    EXPECT_EQ(lib[2].format->root().protocol().protocolId, "PID0051");
    EXPECT_EQ(lib[2].category, kCategoryRunTime);
    EXPECT_EQ(lib[2].chipName, "chip");
    EXPECT_FALSE(lib[2].singleDuration);
}

TEST(FormatBlock, TreeViewCopiesNamesLevelsAndRecords) {
    ProtocolFormat format;
    test::buildNecLike(format);
    FormatTreeNode tree;
    // The stale child shows that FormatToTreeView replaces the children rather than appending to
    // them.
    tree.children.emplace_back();
    ASSERT_TRUE(FormatToTreeView(format, tree));
    EXPECT_EQ(tree.name, "NEC");
    EXPECT_EQ(std::get<ProtocolRecord>(tree.record).carrierHz, 38000);
    ASSERT_EQ(tree.children.size(), 2u);
    EXPECT_EQ(tree.children[1].level, 1);
    EXPECT_EQ(std::get<FrameRecord>(tree.children[1].record).id, 2);
    ASSERT_EQ(tree.children[0].children.size(), 5u);
    EXPECT_EQ(tree.children[0].children[3].name, "反码");
    EXPECT_EQ(std::get<FieldRecord>(tree.children[0].children[3].record).invertedCopyId, 3);

    // A node name holding a line break and tabs makes the conversion fail.
    format.root().GetChild(1)->setName("R\r\n\t\tbroken");
    EXPECT_FALSE(FormatToTreeView(format, tree));
}

TEST(EngineStateTest, ResetEmptiesTheLibraryAndToggle) {
    EngineState state;
    state.ProtocolLib.emplace_back();
    state.ToggleState = 5;
    // reset() clears both the library and ToggleState.
    state.reset();
    EXPECT_TRUE(state.ProtocolLib.empty());
    EXPECT_EQ(state.ToggleState, 0);
}

} // namespace
} // namespace ir::engine

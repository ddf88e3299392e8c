// The project history: the file format against a hand-made file, damaged files, saving (ten
// entries at most, nothing for stored projects and test fills, failures reported as such),
// loading an entry back and the background save.

#include "DeviceTextFixture.h"
#include "FileSizeLimit.h"
#include "core/CoreState.h"
#include "core/DeviceTextWriter.h"
#include "core/History.h"
#include "core/HistoryFile.h"
#include "core/HistorySaveThread.h"
#include "core/ProjectModelLine.h"
#include "core/SlotEditing.h"
#include "engine/EngineState.h"

#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace ir::core::testing {
namespace {

// Writes v as four bytes, least significant first, so Put32(b, 16, 2) sets b[16] = 2 and b[17..19]
// = 0; b.at throws if the four bytes do not fit in b.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// Copies the bytes of the view into b starting at index at, overwriting what is there; unlike
// Put32 it does not check bounds, so callers pick offsets that leave room.
void PutText(std::vector<std::uint8_t>& b, std::size_t at, std::string_view bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Two entries: "A |" with body "abc", and "B |" with body "de" and state bytes 1 .. 6.
std::vector<std::uint8_t> HandMadeFile() {
    // The layout traced from these offsets: body offsets from 28, four bytes each for ten entries,
    // end at 68; descriptions from 68, 126 bytes each (a length byte, then text), end at 1328;
    // body lengths from 1328 end at 1368; six state bytes per entry from 1368 end at 1428. The
    // header is therefore 1428 bytes, and 1428 + 5 body bytes gives the 1433 written into the size
    // field.
    std::vector<std::uint8_t> b(1433, 0);
    PutText(b, 0, "\012kavelostri");         // length 10
    Put32(b, 16, 2);                         // count
    PutText(b, 20, {"\x38\x89\x15\x00", 4}); // magic 1411384
    Put32(b, 24, 1433);                      // file size
    Put32(b, 28, 1428);                      // entry 0 body offset
    Put32(b, 32, 1431);                      // entry 1 body offset
    PutText(b, 68, "\003A |");               // description 0
    PutText(b, 68 + 126, "\003B |");         // description 1
    Put32(b, 1328, 3);                       // body lengths
    Put32(b, 1332, 2);
    PutText(b, 1368 + 6, "\x01\x02\x03\x04\x05\x06"); // entry 1's state bytes
    PutText(b, 1428, "abcde");
    return b;
}

// The entries HandMadeFile encodes; entry 0 has empty state bytes because bytes 1368..1373 stay
// zero.
std::vector<HistoryEntry> HandMadeEntries() {
    return {HistoryEntry{"A |", {}, Bytes("abc")}, HistoryEntry{"B |", {1, 2, 3, 4, 5, 6}, Bytes("de")}};
}

// Copies the raw bytes into a std::string so TempDir::put can store them unchanged, embedded zero
// bytes included.
std::string Text(const std::vector<std::uint8_t>& b) {
    return {b.begin(), b.end()};
}

TEST(HistoryFileTest, ReadsAndWritesTheHandMadeFile) {
    const std::vector<std::uint8_t> file = HandMadeFile();
    const std::vector<HistoryEntry> expected = HandMadeEntries();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        HistoryEntry entry;
        // Reads each entry straight from the in-memory bytes and compares it with the expected
        // fields.
        ASSERT_EQ(ReadHistoryEntry(file, static_cast<std::int64_t>(i), entry), HistoryEntryResult::Ok);
        EXPECT_EQ(entry, expected[i]);
    }
    HistoryEntry entry;
    // Both an index equal to the count and a negative index report NoEntry rather than a damage
    // code.
    EXPECT_EQ(ReadHistoryEntry(file, 2, entry), HistoryEntryResult::NoEntry);
    EXPECT_EQ(ReadHistoryEntry(file, -1, entry), HistoryEntryResult::NoEntry);
    // Writing the expected entries must reproduce the hand-made bytes exactly, zero padding
    // included, which pins the format in both directions.
    EXPECT_EQ(WriteHistoryFile(expected), file);

    TempDir dir;
    const auto path = dir.put("History0.dat", Text(file));
    // Menu captions start with the entry index; each item carries that index and is enabled.
    EXPECT_EQ(FillHistoryMenu(path), (std::vector<HistoryMenuItem>{{"0 A", 0, true}, {"1 B", 1, true}}));
}

TEST(HistoryFileTest, DamagedFilesGiveTheReadersFailureCodes) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        HistoryEntryResult entry1;
        // A count of zero stands for the single disabled "None" item the menu falls back to.
        std::size_t menuEntries; // what a save would carry on of the two
    };
    const std::vector<Case> cases = {
        {"wrong magic", [](auto& b) { b[20] = 0x39; }, HistoryEntryResult::InvalidHeader, 2},
        {"size field", [](auto& b) { Put32(b, 24, 1432); }, HistoryEntryResult::InvalidHeader, 2},
        {"a byte more", [](auto& b) { b.push_back(0); }, HistoryEntryResult::InvalidHeader, 2},
        {"eleven entries", [](auto& b) { Put32(b, 16, 11); }, HistoryEntryResult::InvalidHeader, 2},
        {"negative count", [](auto& b) { Put32(b, 16, 0xFFFFFFFF); }, HistoryEntryResult::InvalidHeader, 2},
        {"shorter than a header",
         [](auto& b) {
             // 1427 is one byte short of the 1428-byte header, and the size field is made to
             // agree, so only the length is wrong.
             b.resize(1427);
             Put32(b, 24, 1427);
         },
         HistoryEntryResult::InvalidHeader, 0},
        {"one entry", [](auto& b) { Put32(b, 16, 1); }, HistoryEntryResult::NoEntry, 2},
        {"body starts past the end", [](auto& b) { Put32(b, 32, 1434); }, HistoryEntryResult::Damaged, 1},
        {"body cut short", [](auto& b) { Put32(b, 1332, 3); }, HistoryEntryResult::Damaged, 1},
        {"huge body", [](auto& b) { Put32(b, 1332, 0x7FFFFFFF); }, HistoryEntryResult::Damaged, 1},
        {"negative length", [](auto& b) { Put32(b, 1332, 0xFFFFFFFE); }, HistoryEntryResult::Damaged, 1},
        {"negative offset", [](auto& b) { Put32(b, 32, 0xFFFFFFF0); }, HistoryEntryResult::Damaged, 1},
        {"body ending at the end",
         [](auto& b) {
             // Entry 1 then starts at the file size, 1433, with length 0, so it ends exactly at
             // the end of the file and still reads as Ok.
             Put32(b, 32, 1433);
             Put32(b, 1332, 0);
         },
         HistoryEntryResult::Ok, 2},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = HandMadeFile();
        c.damage(file);
        HistoryEntry entry;
        // Entry 1 is the one each damage is aimed at; entry 0 stays whole in every case but the
        // short file.
        EXPECT_EQ(ReadHistoryEntry(file, 1, entry), c.entry1) << c.name;
        // The menu offers what the next save keeps, also behind a damaged header.
        const std::vector<HistoryMenuItem> menu = FillHistoryMenu(dir.put("h.dat", Text(file)));
        // Only the file shorter than a header leaves nothing to carry, and then the menu falls
        // back to the single disabled item.
        if (c.menuEntries == 0) {
            EXPECT_EQ(menu, (std::vector<HistoryMenuItem>{{"None", -1, false}})) << c.name;
            continue;
        }
        // Where the header is invalid the menu still lists both entries, and where entry 1 is
        // damaged it lists one; the last item listed is always enabled.
        ASSERT_EQ(menu.size(), c.menuEntries) << c.name;
        EXPECT_TRUE(menu.back().Enabled) << c.name;
    }
    HistoryEntry entry;
    // A file that does not exist gives its own code, Missing, which is not one of the damage
    // codes.
    EXPECT_EQ(ReadHistoryEntry(dir / "missing.dat", 0, entry), HistoryEntryResult::Missing);
    EXPECT_EQ(FillHistoryMenu(dir / "missing.dat"), (std::vector<HistoryMenuItem>{{"None", -1, false}}));
}

TEST(HistoryFileTest, MenuItems) {
    std::vector<HistoryMenuItem> menu;
    // An empty description shows as "3 NULL", and an index of -1 makes the item disabled.
    AddHistoryMenuItem(menu, "", 3);
    AddHistoryMenuItem(menu, "Text", -1);
    EXPECT_EQ(menu, (std::vector<HistoryMenuItem>{{"3 NULL", 3, true}, {"Text", -1, false}}));
}

class HistoryTest : public DeviceTextProjectTest {
  protected:
    void SetUp() override {
        // TZ is set to UTC and tzset called so that dates written into entries do not depend on
        // the machine's time zone.
        DeviceTextProjectTest::SetUp();
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        file = dir / "History0.dat";
        // HistoryMark -1 marks a project that saves may record;
        // StoredProjectsAndTestFillsAreNotSaved shows that 0 stops them.
        info.HistoryMark = -1;
        info.SlotCount = 2;
        info.Model[0] = "A";
        info.CodeNumber[1] = "1234";
        // Slot 0 gets a protocol key and slot 1 a learned wave, so one entry holds both kinds of
        // key.
        StoreKeyInSlot(info, 0, kPower, ProtocolKey("On", 11, kThree, 5), library);
        StoreKeyInSlot(info, 1, kLearnB, WaveKey("Wave", 30, {9000, -4500, 5600}), library);
    }

    // Dated 2026-12-13 22:59 UTC.
    HistorySaveResult Save() {
        // The fixed time point makes the HistoryDate line in the body predictable; a null job
        // means there is nothing to save.
        const auto job =
            PrepareHistorySave(info, file, library, std::chrono::system_clock::from_time_t(1797202740));
        return job ? WriteHistorySave(*job) : HistorySaveResult::NotNeeded;
    }
    // What the folder holds besides the history file: the damaged files set aside.
    std::vector<std::string> SetAside() const {
        // Each set-aside file is returned by its contents rather than by its name, so tests can
        // compare a copy with the bytes that were damaged.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path() != file) names.push_back(TempDir::get(e.path()));
        return names;
    }
    // Reads entries from index 0 until a read fails; the first failure of any kind ends the list.
    std::vector<HistoryEntry> Entries() const {
        std::vector<HistoryEntry> entries;
        for (std::int64_t i = 0;; ++i) {
            HistoryEntry entry;
            if (ReadHistoryEntry(file, i, entry) != HistoryEntryResult::Ok) return entries;
            entries.push_back(entry);
        }
    }

    TempDir dir;
    std::filesystem::path file;
};

TEST_F(HistoryTest, TheFirstSaveMakesEntryZero) {
    info.ModelId = 0x1234;
    // The description is each slot's model, or its code number when there is none, each followed
    // by " |": here "A |" from Model[0] and "1234 |" from CodeNumber[1].
    EXPECT_EQ(HistoryDescription(info), "A |1234 |");
    ASSERT_EQ(Save(), HistorySaveResult::Saved);
    const std::vector<HistoryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Description, "A |1234 |");
    EXPECT_EQ(entries[0].StateBytes, HistoryStateBytes{});
    // The expected body is the project text, then the model line, then the date inserted as the
    // second line.
    std::vector<std::uint8_t> body = BuildProjectText(info, {}, library);
    AddProjectModelLine(body, info.ModelId);
    const std::string dateLine = "HistoryDate=2026-12-13 22:59\r\n";
    // The search finds the end of the first line and +2 steps past its two end-of-line bytes, so
    // the insert lands just after it.
    const auto afterFirstLine =
        std::search(body.begin(), body.end(), kDeviceTextEol.begin(), kDeviceTextEol.end()) + 2;
    body.insert(afterFirstLine, dateLine.begin(), dateLine.end());
    EXPECT_EQ(entries[0].Body, body);
    EXPECT_EQ(ReadHistoryEntryModel(file, 0), info.ModelId);
    // Asking for the model of an entry that does not exist returns 0.
    EXPECT_EQ(ReadHistoryEntryModel(file, 1), 0);
    EXPECT_EQ(FillHistoryMenu(file),
              (std::vector<HistoryMenuItem>{{"0 A, 1234 (2026-12-13 22:59)", 0, true}}));

    info.SlotCount = 4;
    // Slots with neither model nor code number show as "NULL |", so four slots give four parts.
    EXPECT_EQ(HistoryDescription(info), "A |1234 |NULL |NULL |");
    info.Model[0] = std::string(130, 'M');
    // A 130-character model is cut to 125 characters, the text room of a description (a length
    // byte plus 125 bytes fill the 126-byte slot), and the separator is lost with it.
    EXPECT_EQ(HistoryDescription(info), std::string(125, 'M'));
}

TEST_F(HistoryTest, StoredProjectsAndTestFillsAreNotSaved) {
    // Any HistoryMark other than -1 is treated as a stored project, and no save job is prepared.
    info.HistoryMark = 0;
    EXPECT_EQ(Save(), HistorySaveResult::NotNeeded);
    info.HistoryMark = -1;
    // This code number marks the project as a test fill, which is not saved either; neither case
    // may even create the file.
    info.CodeNumber[1] = "zuVR";
    EXPECT_EQ(Save(), HistorySaveResult::NotNeeded);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(HistoryTest, AnEleventhSaveKeepsTheTenNewest) {
    // An old file whose entry carries state bytes.
    dir.put("History0.dat", Text(WriteHistoryFile(HandMadeEntries())));
    for (int i = 0; i < 10; ++i) {
        info.Model[0] = "P" + std::to_string(i);
        ASSERT_EQ(Save(), HistorySaveResult::Saved);
        if (i == 0) {
            const std::vector<HistoryEntry> entries = Entries();
            ASSERT_EQ(entries.size(), 3u);
            // After the first save the new entry sits at index 0 and the old entries move down by
            // one, unchanged.
            EXPECT_EQ(entries[1], HandMadeEntries()[0]);
            EXPECT_EQ(entries[2], HandMadeEntries()[1]); // state bytes carried
        }
    }
    const std::vector<HistoryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 10u);
    // Newest first: entry 0 is the last save, P9, and both hand-made entries have fallen off the
    // end.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(entries[static_cast<std::size_t>(i)].Description, "P" + std::to_string(9 - i) + " |1234 |");
}

TEST_F(HistoryTest, OldEntriesAreCarriedUpToADamagedOne) {
    std::vector<std::uint8_t> old = WriteHistoryFile(HandMadeEntries());
    // Entry 1 then starts one byte beyond the end, so only entry 0 is carried into the new file.
    Put32(old, 32, static_cast<std::uint32_t>(old.size() + 1)); // entry 1 starts past the end
    dir.put("History0.dat", Text(old));
    ASSERT_EQ(Save(), HistorySaveResult::Saved);
    const std::vector<HistoryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], HandMadeEntries()[0]);

    // A file with an invalid header is replaced, and kept aside as it was.
    dir.put("History0.dat", "not a history");
    // Nothing can be read from a file without a valid header, so only the new entry remains.
    ASSERT_EQ(Save(), HistorySaveResult::Saved);
    EXPECT_EQ(Entries().size(), 1u);
    const std::vector<std::string> aside = SetAside();
    // Both damaged files are kept aside: the one from the first save and the text file.
    EXPECT_EQ(aside.size(), 2u);
    EXPECT_NE(std::find(aside.begin(), aside.end(), "not a history"), aside.end());
}

// Until the next save, the menu of a damaged file offers what that save carries on, and opens it.
TEST_F(HistoryTest, TheMenuOfADamagedFileShowsTheEntriesASaveKeeps) {
    std::vector<HistoryEntry> five;
    for (int i = 0; i < 5; ++i) {
        // Each entry differs in model name and key parameter; a parameter equal to i later shows
        // which entry was loaded.
        info.Model[0] = "M" + std::to_string(i);
        StoreKeyInSlot(info, 0, kPower, ProtocolKey("On", 11, kThree, i), library);
        // Only the prepared job is used, and nothing is written; the time 0 makes every date read
        // 1970-01-01 00:00.
        const auto job = PrepareHistorySave(info, file, library, std::chrono::system_clock::from_time_t(0));
        ASSERT_TRUE(job);
        five.push_back(job->Entry);
    }
    const auto menuOf = [](const std::vector<HistoryEntry>& entries) {
        std::vector<HistoryMenuItem> menu;
        for (std::size_t i = 0; i < entries.size(); ++i)
            menu.push_back(
                {std::to_string(i) + " M" + entries[i].Description.substr(1, 1) + ", 1234 (1970-01-01 00:00)",
                 static_cast<std::int32_t>(i), true});
        return menu;
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"the count says 2", [](auto& b) { Put32(b, 16, 2); }},
        {"wrong magic", [](auto& b) { b[20] ^= 0x55; }},
        {"one stray byte at the end", [](auto& b) { b.push_back(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> damaged = WriteHistoryFile(five);
        c.damage(damaged);
        dir.put("History0.dat", Text(damaged));
        EXPECT_EQ(FillHistoryMenu(file), menuOf(five));
        // Each damage case still lists all five entries, including the one whose count says only
        // 2.
        EXPECT_EQ(ReadShownHistoryEntries(file), five);
        Project opened = info;
        ClearAllSlots(opened);
        ASSERT_TRUE(LoadHistoryEntry(opened, loader(), file, 4));
        // Loading index 4 gives the key parameter 4, so the loader picked the same entry the menu
        // shows at that index.
        EXPECT_EQ(opened.SlotKeys[0][kPower].Params[0], 4);
    }
    // A file with no entry whole left offers none.
    dir.put("History0.dat", std::string(kHistoryHeaderSize - 1, '\0'));
    EXPECT_EQ(FillHistoryMenu(file), (std::vector<HistoryMenuItem>{{"None", -1, false}}));
}

// Whatever is damaged in an old file, the next save carries every entry it holds whole.
TEST_F(HistoryTest, ASaveKeepsEveryWholeEntryOfADamagedFile) {
    // The bodies are 3, 2 and 4 bytes long, so they start at 1428, 1431 and 1433 and the file is
    // 1437 bytes long.
    const std::vector<HistoryEntry> three{HistoryEntry{"A |", {}, Bytes("abc")},
                                          HistoryEntry{"B |", {1, 2, 3, 4, 5, 6}, Bytes("de")},
                                          HistoryEntry{"C |", {}, Bytes("fghi")}};
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::vector<std::size_t> kept;
    };
    const Case cases[] = {
        {"size field one too large",
         [](auto& b) { Put32(b, 24, static_cast<std::uint32_t>(b.size() + 1)); },
         {0, 1, 2}},
        {"one stray byte at the end", [](auto& b) { b.push_back(0); }, {0, 1, 2}},
        {"count too large", [](auto& b) { Put32(b, 16, 11); }, {0, 1, 2}},
        {"middle body past the end",
         [](auto& b) { Put32(b, 32, static_cast<std::uint32_t>(b.size())); },
         {0, 2}},
        {"first body inside the header", [](auto& b) { Put32(b, 28, 100); }, {1, 2}},
        {"last body cut short", [](auto& b) { b.pop_back(); }, {0, 1}},
        {"count 0", [](auto& b) { Put32(b, 16, 0); }, {0, 1, 2}},
        {"count -1", [](auto& b) { Put32(b, 16, 0xFFFFFFFF); }, {0, 1, 2}},
        {"wrong magic", [](auto& b) { b[20] ^= 0x55; }, {0, 1, 2}},
        {"count 1 and a wrong magic", [](auto& b) { Put32(b, 16, 1), b[21] = 0; }, {0, 1, 2}},
        {"second offset into the first body, count 0",
         [](auto& b) { Put32(b, 16, 0), Put32(b, 32, 1429); },
         {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> old = WriteHistoryFile(three);
        c.damage(old);
        dir.put("History0.dat", Text(old));
        ASSERT_EQ(Save(), HistorySaveResult::Saved);
        const std::vector<HistoryEntry> entries = Entries();
        // Each save puts its new entry at index 0, so the carried entries start at index 1.
        ASSERT_EQ(entries.size(), 1 + c.kept.size());
        for (std::size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(entries[1 + i], three[c.kept[i]]);
        // The damaged file itself is kept aside, byte for byte.
        EXPECT_EQ(SetAside(), std::vector<std::string>{Text(old)});
        // The set-aside copies are removed so that the next case again expects exactly one.
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path() != file) std::filesystem::remove(e.path());
    }
    // A whole file is carried on without a copy.
    dir.put("History0.dat", Text(WriteHistoryFile(three)));
    ASSERT_EQ(Save(), HistorySaveResult::Saved);
    EXPECT_EQ(Entries().size(), 4u);
    EXPECT_TRUE(SetAside().empty());
}

// However a save over a damaged file fails, the file stays under its name as it was; the next
// save that can write carries its whole entries on, with one copy of it kept aside.
TEST_F(HistoryTest, AFailedSaveOverADamagedFileLeavesItInPlace) {
    std::vector<std::uint8_t> old = WriteHistoryFile(HandMadeEntries());
    // A count of 0 with everything else whole is damage that a save still carries past, keeping
    // both entries.
    Put32(old, 16, 0);
    struct Case {
        const char* what;
        bool rootWritesAnyway;
        std::function<HistorySaveResult()> failingSave;
    };
    const Case cases[] = {
        {"no room for the new file", false,
         [&] {
             // The limit object only lasts for this lambda, so the later save in the same loop
             // runs without it.
             const FileSizeLimit full(1024);
             return Save();
         }},
        {"a read-only folder", true,
         [&] {
             // Owner write is taken away from the folder only for the length of the failing save,
             // then given back so the save that follows can write.
             std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
             const HistorySaveResult result = Save();
             std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::add);
             return result;
         }},
    };
    for (const Case& c : cases) {
        // Root can write into a folder without write permission, so that case would not fail and
        // is skipped.
        if (c.rootWritesAnyway && ::geteuid() == 0) continue;
        SCOPED_TRACE(c.what);
        dir.put("History0.dat", Text(old));
        EXPECT_EQ(c.failingSave(), HistorySaveResult::Failed);
        // After the failure the file under its own name still holds the damaged bytes, unchanged.
        EXPECT_EQ(TempDir::get(file), Text(old));

        // The next save carries both old entries behind the new one and keeps one copy of the
        // damaged file aside.
        ASSERT_EQ(Save(), HistorySaveResult::Saved);
        const std::vector<HistoryEntry> entries = Entries();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[1], HandMadeEntries()[0]);
        EXPECT_EQ(entries[2], HandMadeEntries()[1]);
        EXPECT_EQ(SetAside(), std::vector<std::string>{Text(old)});
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path() != file) std::filesystem::remove(e.path());
    }
}

// Captions drop the "File" and "NULL" parts of a description in either case, join what is left
// with ", ", and add the date in parentheses if there is one.
TEST(HistoryMenuTest, CaptionsNameModelsCodeNumbersAndTheDateButNoSourceMarkers) {
    const struct {
        const char* description;
        const char* date;
        const char* caption;
    } cases[] = {
        {"RM-ED009 |File |", "", "RM-ED009"},
        {"BN59-01330C |NULL |", "", "BN59-01330C"},
        {"A |1234 |", "2026-12-13 22:59", "A, 1234 (2026-12-13 22:59)"},
        {"File |null |", "2026-01-02 03:04", "(2026-01-02 03:04)"},
        {"NULL |", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HistoryMenuCaption(c.description, c.date), c.caption) << c.description;
    }
    EXPECT_EQ(
        HistoryEntryDate(Bytes("FileFormat=NUVASTO\r\nHistoryDate=2026-12-13 22:59\r\nkeymap=universal\r\n")),
        "2026-12-13 22:59");
    // The date is searched for only before the device file's end marker, so a HistoryDate line
    // after the marker gives an empty date.
    EXPECT_EQ(
        HistoryEntryDate(Bytes("FileFormat=NUVASTO\r\n********device file end********\r\nHistoryDate=x\r\n")),
        "");
}

TEST_F(HistoryTest, ASaveThatCannotBeWrittenIsReportedAsFailed) {
    // A plain file sits where a folder is needed, so the history file under it cannot be created
    // and the save fails.
    dir.put("plain", "a file where a folder should be");
    EXPECT_EQ(SaveCurrentToHistory(info, dir / "plain" / "History0.dat", library), HistorySaveResult::Failed);

    std::promise<HistorySaveResult> done;
    {
        // The callback runs once per save; the promise carries the result to the test thread.
        HistorySaveThread thread([&](HistorySaveResult result) { done.set_value(result); });
        thread.StartHistorySave(info, dir / "plain" / "History0.dat", library);
    }
    EXPECT_EQ(done.get_future().get(), HistorySaveResult::Failed);
}

TEST_F(HistoryTest, TheSaveThreadReportsEverySave) {
    // The callback runs on the save thread, so the mutex guards the result list.
    std::mutex mutex;
    std::vector<HistorySaveResult> results;
    {
        HistorySaveThread thread([&](HistorySaveResult result) {
            const std::lock_guard lock(mutex);
            results.push_back(result);
        });
        thread.StartHistorySave(info, file, library);
        // The first save already has its own copy of info, so the change appears only in the
        // second save.
        info.Model[0] = "B"; // the thread works on what it was given
        thread.StartHistorySave(info, file, library);
        info.HistoryMark = 0;
        // HistoryMark 0 makes the third save report NotNeeded, yet it is still reported through
        // the callback.
        thread.StartHistorySave(info, file, library);
    } // waits for the last save
    EXPECT_EQ(results, (std::vector<HistorySaveResult>{HistorySaveResult::Saved, HistorySaveResult::Saved,
                                                       HistorySaveResult::NotNeeded}));
    const std::vector<HistoryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    // Two saves were written, newest first: "B" from the second call, then "A" from the first.
    EXPECT_EQ(entries[0].Description, "B |1234 |");
    EXPECT_EQ(entries[1].Description, "A |1234 |");
}

TEST_F(HistoryTest, AnEntryLoadsBackIntoTheSlots) {
    ASSERT_EQ(Save(), HistorySaveResult::Saved);
    const Project saved = info;
    ClearAllSlots(info);
    StoreKeyInSlot(info, 0, kMute, ProtocolKey("Other", 22, kNec, 1), library);
    // A mark of 0 before loading shows that the load sets HistoryMark back to -1.
    info.HistoryMark = 0;

    ASSERT_TRUE(LoadHistoryEntry(info, loader(), file, 0));
    EXPECT_EQ(info.HistoryMark, -1);
    EXPECT_EQ(info.SlotKeys[0][kPower].LibIndex, kThree);
    EXPECT_EQ(info.SlotKeys[0][kPower].Params[0], 5);
    // The Mute key stored after the save is gone, so loading replaces every slot rather than
    // merging.
    EXPECT_EQ(info.SlotKeys[0][kMute].LibIndex, -1);
    EXPECT_EQ(info.SlotWaves[1][kLearnB].durations01us, saved.SlotWaves[1][kLearnB].durations01us);

    const Project before = info;
    // Index 1 does not exist after a single save, and the missing file fails too; both return
    // false.
    EXPECT_FALSE(LoadHistoryEntry(info, loader(), file, 1));
    EXPECT_FALSE(LoadHistoryEntry(info, loader(), dir / "missing.dat", 0));
    // An entry whose text does not load leaves the slots alone.
    const std::string broken = CrLf({"Button's counts=1", "11,Power=0099 1 2 3 4 5 6 7 8 9", "", "x"});
    dir.put("broken.dat", Text(WriteHistoryFile(std::vector<HistoryEntry>{{"X |", {}, Bytes(broken)}})));
    EXPECT_FALSE(LoadHistoryEntry(info, loader(), dir / "broken.dat", 0));
    // A failed load must leave the whole project equal to its state before the call.
    EXPECT_TRUE(info == before);
}

TEST_F(HistoryTest, EachFamilyHasItsOwnFile) {
    core.AppPath = dir.path();
    std::filesystem::create_directories(dir / "data");
    // Mode 0 maps to History0.dat and mode 7 to History1.dat, both in the data folder under
    // AppPath.
    EXPECT_EQ(HistoryFileName(core, 0), dir / "data" / "History0.dat");
    EXPECT_EQ(HistoryFileName(core, 7), dir / "data" / "History1.dat");

    core.UsbMode = 1;
    // With UsbMode 1 only History1.dat is written, and History0.dat is not created.
    ASSERT_EQ(SaveCurrentToHistory(info, HistoryFileName(core, core.UsbMode), library),
              HistorySaveResult::Saved);
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "History1.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "History0.dat"));
    EXPECT_EQ(FillHistoryMenu(core, std::uint8_t{1}).size(), 1u);
    // The menu of a family with no file falls back to the single disabled "None" item.
    EXPECT_EQ(FillHistoryMenu(core, std::uint8_t{0}), (std::vector<HistoryMenuItem>{{"None", -1, false}}));
}

} // namespace
} // namespace ir::core::testing

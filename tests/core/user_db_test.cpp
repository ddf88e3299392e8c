// The user code database: the file format against a hand-made file, damaged files, storing and
// the refusal to overwrite a file that did not load.

#include "DeviceTextFixture.h"
#include "core/CoreState.h"
#include "core/DeviceTextReader.h"
#include "core/MessageReporter.h"
#include "core/SlotEditing.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "core/UserDatabaseFile.h"
#include "engine/EngineState.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace ir::core::testing {
namespace {

// Little-endian bytes placed by hand at the offsets of the file layout.
struct HandMade {
    // The raw file bytes; put and text write through at(), so going past the buffer throws instead
    // of growing it.
    std::vector<std::uint8_t> b;
    explicit HandMade(std::size_t size) : b(size, 0) {}
    void put(std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        for (const std::uint8_t v : bytes)
            b.at(at++) = v;
    }
    // Writes a one-byte length followed by the raw bytes, the layout of each text field.
    void text(std::size_t at, const std::string& s) {
        b.at(at) = static_cast<std::uint8_t>(s.size());
        for (std::size_t i = 0; i < s.size(); ++i)
            b.at(at + 1 + i) = static_cast<std::uint8_t>(s[i]);
    }
};

// One item "7" (TV, Sony, X1, edited) with two key records; 352 + 163 + 2 x 129 = 773 bytes.
std::vector<std::uint8_t> HandMadeFile() {
    // Field widths follow from the offsets: record id 6 bytes at 352, device 17 at 358, brand 33
    // at 375, model 33 at 408, each a length byte plus 5, 16, 32 or 32 bytes of text. A key record
    // holds KeyID (4), a flag (1), name (13), library index (4), protocol id (9), description (34)
    // and eight 8-byte params: 515 + 129 = 644.
    HandMade f(773);
    f.put(0, {0x01, 0x00, 0x00, 0x00});
    f.text(4, "Tessal Zuzivuvire");
    f.put(81, {0x01, 0x00, 0x00, 0x00});                         // item count
    f.put(85, {0x05, 0x03, 0x00, 0x00});                         // file size 773
    f.put(89, {0x00, 0x00, 0x00, 0x00, 0x10, 0x7C, 0xE5, 0x40}); // 44000.5
    // The item at 352.
    f.text(352, "7");
    f.text(358, "TV");
    f.text(375, "Sony");
    f.text(408, "X1");
    f.put(441, {0x02, 0x01});                                     // two keys, edited
    f.put(443, {0x00, 0x00, 0x00, 0x00, 0x08, 0xF9, 0xE5, 0x40}); // 45000.25
    f.put(451, {0xAA});                                           // the unused 64 bytes
    f.put(514, {0xBB});
    // Key record 0 at 515.
    f.put(515, {0x0B, 0x00, 0x00, 0x00, 0x01}); // KeyID 11, flag
    f.text(520, "Power");
    f.put(533, {0x01, 0x00, 0x00, 0x00}); // library index 1
    f.text(537, "PID0051");
    f.text(546, "Test codes");
    f.put(580, {0x01, 0, 0, 0, 0, 0, 0, 0});
    // -2 as eight little-endian bytes; the next field holds 0x123456789.
    f.put(588, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    f.put(596, {0x89, 0x67, 0x45, 0x23, 0x01, 0, 0, 0});
    // Key record 1 at 644: no KeyID, a GB18030 name, no protocol.
    f.put(644, {0xFF, 0xFF, 0x00, 0x00, 0x01});
    f.put(649, {0x04, 0xB5, 0xE7, 0xD4, 0xB4});
    f.put(662, {0xFF, 0xFF, 0xFF, 0xFF});
    return f.b;
}

// What ReadMyDatabase must produce from HandMadeFile; the header's 44000.5 is not part of the
// items and is passed to WriteMyDatabase separately.
UserCodeSets HandMadeItems() {
    UserCodeSet item;
    item.RecordId = "7";
    item.Device = "TV";
    item.Brand = "Sony";
    item.Model = "X1";
    item.Edited = 1;
    item.StoredAt = 45000.25;
    item.Unused[0] = 0xAA;
    item.Unused[63] = 0xBB;
    UserCodeKey power;
    power.KeyId = 11;
    power.Name = "Power";
    power.LibIndex = 1;
    power.ProtocolId = "PID0051";
    power.Description = "Test codes";
    power.Params = {1, -2, 0x123456789, 0, 0, 0, 0, 0};
    UserCodeKey other;
    other.KeyId = 65535;
    other.Name = "电源";
    other.LibIndex = -1;
    item.Keys = {power, other};
    return {item};
}

// Overwrites a 32-bit field in little-endian order, as the damage cases need.
void SetU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// The base supplies library, reporter and the slot info, and every reported text is kept in
// messages. db() builds a new UserDatabase on each call and reload() reads the file by itself, so
// the checks see what reached the disk.
class UserDbTest : public DeviceTextProjectTest {
  protected:
    void SetUp() override {
        DeviceTextProjectTest::SetUp();
        file = dir / "MyDatabase.dat";
        reporter.setHandler([this](std::string_view text, std::string_view) { messages.emplace_back(text); });
    }

    UserDatabase db() const { return UserDatabase(file, library, reporter); }
    UserCodeSets reload() const {
        UserCodeSets items;
        EXPECT_EQ(LoadMyDatabase(file, items), MyDatabaseResult::Ok);
        return items;
    }

    TempDir dir;
    std::filesystem::path file;
    std::vector<std::string> messages;
};

// The round trip is byte-exact, unused bytes included, so the writer reproduces every field of the
// layout.
TEST_F(UserDbTest, ReadsAndWritesTheHandMadeFile) {
    UserCodeSets items;
    ASSERT_EQ(ReadMyDatabase(HandMadeFile(), items), MyDatabaseResult::Ok);
    EXPECT_EQ(items, HandMadeItems());
    EXPECT_EQ(WriteMyDatabase(HandMadeItems(), 44000.5), HandMadeFile());
}

// The size field must equal the real length exactly, so one more or one extra byte both fail, as
// do item or key counts that reach past the data. The list starts full, so each case also proves a
// failed read clears it.
TEST_F(UserDbTest, DamagedFilesLoadEmptyWithTheFailureCode) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const std::vector<Case> cases = {
        {"size field one more", [](auto& b) { SetU32(b, 85, 774); }},
        {"one byte past the size field", [](auto& b) { b.push_back(0); }},
        {"shorter than the header",
         [](auto& b) {
             b.resize(351);
             SetU32(b, 85, 351);
         }},
        {"a second item that is not there", [](auto& b) { SetU32(b, 81, 2); }},
        {"a huge item count", [](auto& b) { SetU32(b, 81, 0xFFFFFFFF); }},
        {"a third key record that is not there", [](auto& b) { b[441] = 3; }},
        {"key records cut short",
         [](auto& b) {
             b.resize(700);
             SetU32(b, 85, 700);
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = HandMadeFile();
        c.damage(bytes);
        UserCodeSets items = HandMadeItems();
        EXPECT_EQ(ReadMyDatabase(bytes, items), MyDatabaseResult::Damaged) << c.name;
        EXPECT_TRUE(items.empty()) << c.name;
    }
    UserCodeSets items = HandMadeItems();
    // A missing file is not damage: it loads as an empty database.
    EXPECT_EQ(LoadMyDatabase(dir / "missing.dat", items), MyDatabaseResult::Ok);
    EXPECT_TRUE(items.empty());
}

// "1a", "-3" and blank texts become the item's position, 0 for this single item, while " 12" and
// "99999" are kept as they stand.
TEST_F(UserDbTest, RecordNumbersThatAreNoNumbersBecomeThePosition) {
    for (const auto& [stored, read] : std::vector<std::pair<std::string, std::string>>{
             {"", "0"}, {"   ", "0"}, {"1a", "0"}, {"-3", "0"}, {" 12", " 12"}, {"99999", "99999"}}) {
        HandMade item(0);
        item.b = HandMadeFile();
        // Clears the old 6-byte field first, so no byte of "7" survives behind a shorter or empty
        // text.
        item.put(352, {0, 0, 0, 0, 0, 0});
        item.text(352, stored);
        UserCodeSets items;
        ASSERT_EQ(ReadMyDatabase(item.b, items), MyDatabaseResult::Ok);
        EXPECT_EQ(items[0].RecordId, read) << "'" << stored << "'";
    }
}

// A size field of 772 against 773 real bytes makes the load report Damaged. Storing then fails
// with one message, leaves the file's bytes as they were and the list empty, although each db() is
// a new object.
TEST_F(UserDbTest, AFileThatDidNotLoadIsNeverOverwritten) {
    std::vector<std::uint8_t> bytes = HandMadeFile();
    SetU32(bytes, 85, 772);
    const std::string damaged(bytes.begin(), bytes.end());
    dir.put("MyDatabase.dat", damaged);

    UserCodeSets items;
    ASSERT_EQ(db().LoadMyDatabase(items), MyDatabaseResult::Damaged);
    EXPECT_EQ(db().StoreKeysInMyDatabase(-1, {ProtocolKey("On", 1, kThree)}, "Sony", items, "TV", "X1"), -1);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(TempDir::get(file), damaged);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kMyDatabaseDamagedText);

    // Deleting is refused as well, even with items from elsewhere.
    items = HandMadeItems();
    EXPECT_FALSE(db().DeleteMyDatabaseItem(0, items));
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(TempDir::get(file), damaged);
}

// The parent path is a plain file, so the write fails; the caller's list must come back as it was
// and the reporter names the failure.
TEST_F(UserDbTest, AFailedWriteChangesNothing) {
    dir.put("plain", "a file, not a folder");
    const UserDatabase blocked(dir / "plain" / "MyDatabase.dat", library, reporter);
    UserCodeSets items = HandMadeItems();
    EXPECT_EQ(blocked.StoreKeysInMyDatabase(0, {ProtocolKey("On", 1, kThree)}, "LG", items, "TV", "X1"), -1);
    EXPECT_EQ(items, HandMadeItems());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), kMyDatabaseWriteFailedText);
}

// A new record number is one more than the highest in use, not the count: after deleting "1" the
// remaining "2" makes the next one "3". Replacing keeps the item's record number and unused bytes,
// and an index past the end stores nothing.
TEST_F(UserDbTest, RecordNumbersCountOnAndReplacingKeepsThem) {
    UserCodeSets items;
    const CodeKeys keys{ProtocolKey("On", 1, kThree)};
    EXPECT_EQ(db().StoreKeysInMyDatabase(-1, keys, "A", items, "TV", "1"), 0);
    EXPECT_EQ(db().StoreKeysInMyDatabase(-1, keys, "B", items, "TV", "2"), 1);
    EXPECT_EQ(items[0].RecordId, "1");
    EXPECT_EQ(items[1].RecordId, "2");
    ASSERT_TRUE(db().DeleteMyDatabaseItem(0, items));
    EXPECT_EQ(db().StoreKeysInMyDatabase(-1, keys, "C", items, "TV", "3"), 1);
    EXPECT_EQ(items[1].RecordId, "3");

    items[0].Unused[5] = 0x55; // carried by a replacement
    EXPECT_EQ(db().StoreKeysInMyDatabase(0, keys, "B2", items, "TV", "2"), 0);
    EXPECT_EQ(items[0].RecordId, "2");
    EXPECT_EQ(items[0].Brand, "B2");
    EXPECT_EQ(items[0].Unused[5], 0x55);
    EXPECT_EQ(db().StoreKeysInMyDatabase(2, keys, "X", items, "TV", "X"), -1); // no item 2
    EXPECT_EQ(reload(), items);
    // With "2" and "3" stored the next is "4"; an empty list starts at "1".
    EXPECT_EQ(NextMyDatabaseId(items), "4");
    EXPECT_EQ(NextMyDatabaseId({}), "1");
}

// A key name is cut to 12 bytes, while a 16-byte device and a 32-byte brand are kept whole. The
// protocol key takes its id and description from the library; the learned wave and the protocol 99
// key get no index, no id and zero params. A new item is not edited and carries the current day
// count.
TEST_F(UserDbTest, StoringAKeyList) {
    CodeKeys keys{ProtocolKey("A name longer than twelve", 42, kThree, 7),
                  WaveKey("Learned", 43, {900, -450, 560}), ProtocolKey("Gone", 44, 99)};
    keys[0].Params[2] = -9;
    UserCodeSets items;
    ASSERT_EQ(db().StoreKeysInMyDatabase(-1, keys, std::string(32, 'b'), items, "A long device ty", "M"), 0);
    const UserCodeSet& item = items[0];
    EXPECT_EQ(item.Device, "A long device ty");
    EXPECT_EQ(item.Brand, std::string(32, 'b'));
    EXPECT_EQ(item.Edited, 0);
    EXPECT_GT(item.StoredAt, 40000.0);
    ASSERT_EQ(item.Keys.size(), 3u);
    EXPECT_EQ(item.Keys[0].KeyId, 42);
    EXPECT_EQ(item.Keys[0].Name, "A name longe");
    EXPECT_EQ(item.Keys[0].LibIndex, kThree);
    EXPECT_EQ(item.Keys[0].ProtocolId, "PID0051");
    EXPECT_EQ(item.Keys[0].Description, "Test codes");
    EXPECT_EQ(item.Keys[0].Params[0], 7);
    EXPECT_EQ(item.Keys[0].Params[2], -9);
    for (std::size_t k : {1u, 2u}) {
        EXPECT_EQ(item.Keys[k].LibIndex, -1);
        EXPECT_EQ(item.Keys[k].ProtocolId, "");
        EXPECT_EQ(item.Keys[k].Params, (std::array<std::int64_t, 8>{}));
    }
    EXPECT_EQ(item.Keys[1].Name, "Learned");
    EXPECT_EQ(reload(), items);
}

// The limits are the field widths after encoding, 16, 32 and 32 bytes: eight 2-byte characters
// make a 16-byte brand that fits, while 31 + 2 = 33 bytes of model do not. A refused name is not
// cut: both store paths return -1, create no file and report kMyDatabaseNameTooLongText.
TEST_F(UserDbTest, NamesTheFileCannotHoldWholeAreRefusedNotCut) {
    struct Case {
        const char* what;
        std::string device, brand, model;
        std::int32_t refusal; // 0: fits
    };
    const std::string wide = "\xE6\x9D\xBE"; // two bytes once encoded
    const Case cases[] = {
        {"all at their sizes", std::string(16, 'd'), std::string(32, 'b'), std::string(32, 'm'), 0},
        {"device", std::string(17, 'd'), "B", "M", ir::core::msg::kDeviceTypeTooLong},
        {"brand", "TV", std::string(33, 'b'), "M", ir::core::msg::kBrandTooLong},
        {"model", "TV", "B", std::string(33, 'm'), ir::core::msg::kModelTooLong},
        {"wide characters that fit", "TV", wide + wide + wide + wide + wide + wide + wide + wide, "M", 0},
        {"wide characters over the size", "TV", "B", std::string(31, 'm') + wide,
         ir::core::msg::kModelTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refusal = CheckMyDatabaseNames(c.device, c.brand, c.model);
        EXPECT_EQ(refusal ? refusal->text : 0, c.refusal);
        // Each case starts without a file or messages, so the existence check and the last message
        // belong to it.
        std::filesystem::remove(file);
        messages.clear();
        UserCodeSets items;
        UserCodeSet record;
        record.Device = c.device;
        record.Brand = c.brand;
        record.Model = c.model;
        const std::int32_t stored[] = {
            db().StoreKeysInMyDatabase(-1, {ProtocolKey("On", 1, kThree)}, c.brand, items, c.device, c.model),
            db().StoreRecordInMyDatabase(-1, record, items)};
        for (const std::int32_t index : stored)
            EXPECT_EQ(index < 0, c.refusal != 0);
        if (c.refusal == 0) {
            EXPECT_EQ(reload()[0].Brand, c.brand);
            EXPECT_EQ(reload()[0].Model, c.model);
            continue;
        }
        EXPECT_TRUE(items.empty());
        EXPECT_FALSE(std::filesystem::exists(file));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), kMyDatabaseNameTooLongText);
    }
}

// The item holds one key per slot row, kRows in all, each at its row's position; a protocol key
// keeps its edited parameters.
TEST_F(UserDbTest, StoringASlotGivesOneRecordPerModelKey) {
    StoreKeyInSlot(info, 0, kPower, ProtocolKey("On", 11, kThree, 3), library);
    info.SlotKeys[0][kPower].Params[1] = -5;
    StoreKeyInSlot(info, 0, kVolUp, WaveKey("Wave", 20, {9000, -4500, 5600}), library);
    info.Brand[0] = "Sony";
    info.Device[0] = "TV";
    UserCodeSets items;
    ASSERT_EQ(db().StoreSlotInMyDatabase(info, 0, -1, items), 0);
    const UserCodeSet& item = items[0];
    EXPECT_EQ(item.Brand, "Sony");
    EXPECT_EQ(item.Edited, 0);
    ASSERT_EQ(item.Keys.size(), std::size_t{kRows});
    EXPECT_EQ(item.Keys[kPower].KeyId, 11);
    EXPECT_EQ(item.Keys[kPower].Name, "On");
    EXPECT_EQ(item.Keys[kPower].ProtocolId, "PID0051");
    EXPECT_EQ(item.Keys[kPower].Params[1], -5);
    // A raw wave is not stored: the key keeps its name and KeyID only.
    EXPECT_EQ(item.Keys[kVolUp].Name, "Wave");
    EXPECT_EQ(item.Keys[kVolUp].KeyId, 20);
    EXPECT_EQ(item.Keys[kVolUp].LibIndex, -1);
    EXPECT_EQ(item.Keys[kVolUp].Params, (std::array<std::int64_t, 8>{}));
    // A key without code or KeyID: the model key's name and 65535.
    EXPECT_EQ(item.Keys[kMenu].Name, "Menu");
    EXPECT_EQ(item.Keys[kMenu].KeyId, 65535);

    // Replacing item 0 takes Edited from the slot state and keeps record number "1".
    info.SlotState[0] = kSlotEdited;
    ASSERT_EQ(db().StoreSlotInMyDatabase(info, 0, 0, items), 0);
    EXPECT_EQ(items[0].Edited, 1);
    EXPECT_EQ(items[0].RecordId, "1");

    // A copy of another item: its keys as they are, marked edited.
    UserCodeSet other = HandMadeItems()[0];
    other.Edited = 0;
    ASSERT_EQ(db().StoreRecordInMyDatabase(-1, other, items), 1);
    EXPECT_EQ(items[1].Keys, other.Keys);
    EXPECT_EQ(items[1].Edited, 1);
    // The copy gets the next record number rather than the source's "7".
    EXPECT_EQ(items[1].RecordId, "2");
    EXPECT_EQ(reload(), items);
}

// Item lookups compare brand, device and model in any letter case; the slot form uses the slot's
// three fields.
TEST_F(UserDbTest, FindingItemsAndTheirKeys) {
    UserCodeSets items = HandMadeItems();
    items.push_back(items[0]);
    items[1].Model = "X2";
    EXPECT_EQ(FindMyDatabaseItem("sONY", "tv", "x2", items), 1);
    EXPECT_EQ(FindMyDatabaseItem("Sony", "TV", "X3", items), -1);
    info.Brand[1] = "SONY";
    info.Device[1] = "tv";
    info.Model[1] = "X1";
    EXPECT_EQ(FindMyDatabaseItemForSlot(info, 1, items), 0);

    UserCodeSet item = items[0];
    item.Keys[1].ProtocolId = " PID0200 "; // found again by its trimmed id
    item.Keys.push_back(item.Keys[0]);
    item.Keys[2].ProtocolId = "PID7777"; // unknown: dropped
    CodeKeys keys;
    // Each key's protocol is found by its trimmed id, not by the stored library index, and keys
    // with an id the library does not know are dropped; the stored KeyID 11 becomes KeyIndex.
    MyDatabaseItemToKeys(item, keys, library);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].LibIndex, kThree); // by id, not by the stored index 1
    EXPECT_EQ(keys[0].KeyIndex, 11);
    EXPECT_EQ(keys[0].Params[2], 0x123456789);
    EXPECT_EQ(keys[1].LibIndex, kNec);
    EXPECT_EQ(keys[1].Name, "电源");
    EXPECT_TRUE(keys[1].Wave.durations01us.empty());

    std::vector<std::uint8_t> text;
    // The exported device text parses back to the same two keys and carries the brand as an
    // indented Brand= line.
    db().ExportMyDatabaseItem(item, text);
    CodeKeys exported;
    ASSERT_EQ(ParseDeviceText(text, exported, library), DeviceTextResult::Ok);
    EXPECT_EQ(exported.size(), 2u);
    EXPECT_NE(std::string(text.begin(), text.end()).find("  Brand=Sony\r\n"), std::string::npos);
}

// The file lies in the program folder's data folder, written with header date 1.
// LoadMyDatabaseItemById trims the brand, matches the record number exactly ("07" is not "7") and
// drops keys without a protocol id; IndexOfMyDatabaseId gives the item's position or -1.
TEST_F(UserDbTest, ItemsByRecordNumberFromTheProgramFolder) {
    core.AppPath = dir.path();
    std::filesystem::create_directories(dir / "data");
    const UserDatabase programDb(core.appFile(kMyDatabaseFileName), library, reporter);
    UserCodeSets items = HandMadeItems();
    items[0].Brand = " Sony ";
    const std::vector<std::uint8_t> bytes = WriteMyDatabase(items, 1);
    dir.put("data/MyDatabase.dat", std::string(bytes.begin(), bytes.end()));

    CodeKeys keys;
    std::string brand, device, model;
    EXPECT_TRUE(programDb.LoadMyDatabaseItemById("7", keys, brand, device, model));
    EXPECT_EQ(brand, "Sony");
    EXPECT_EQ(device, "TV");
    EXPECT_EQ(keys.size(), 1u); // the key without protocol id is dropped
    EXPECT_FALSE(programDb.LoadMyDatabaseItemById("07", keys, brand, device, model));
    EXPECT_EQ(programDb.IndexOfMyDatabaseId("7"), 0);
    EXPECT_EQ(programDb.IndexOfMyDatabaseId("8"), -1);
}

} // namespace
} // namespace ir::core::testing

// keyid.map: hand-made record bytes, the whole-record length rule, and the store's load and save
// against a model's key table (last record wins, one record per model, damaged files untouched).

#include "CoreTempFolder.h"
#include "FileSizeLimit.h"
#include "ModelTestSupport.h"
#include "core/KeyIdMapFile.h"
#include "core/KeyIdMapStore.h"
#include "core/ModelFile.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ir::core;
using namespace ir::core::testing;

namespace {

// One record of FF bytes (model 0xFFFF, no maps) with patches at offsets inside it.
std::vector<std::uint8_t> Record(std::initializer_list<Patch> patches) {
    std::vector<std::uint8_t> buf(kKeyIdMapRecordSize, 0xFF);
    Apply(buf, 0, std::span(patches.begin(), patches.size()));
    return buf;
}

std::vector<std::uint8_t> Join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Model 0x0102: slot 1 uses map 2; key 3 of slot 1 sends 5 under map 2; key 0 of slot 0 sends 0x0140
// under map 7.
std::vector<std::uint8_t> Fixture() {
    return Record(
        {{0, "02 01"}, {2, "FF 02"}, {12 + 1808 + 226 * 2 + 2 * 3, "05 00"}, {12 + 226 * 7, "40 01"}});
}

Project Model(std::uint16_t id, std::size_t keys, std::uint8_t slots = 4) {
    Project p;
    p.ModelId = id;
    p.SlotCount = slots;
    p.TabCount = slots / 2;
    p.Keys.resize(keys);
    for (std::size_t k = 0; k < keys; ++k)
        p.Keys[k].DefaultKeyId = static_cast<std::int16_t>(k + 10);
    return p;
}

} // namespace

TEST(KeyIdMapFile, ReadsAHandMadeRecordAndWritesTheSameBytes) {
    KeyIdMapRecords recs;
    ASSERT_TRUE(ReadKeyIdMapFile(Fixture(), recs));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].ModelId, 0x0102);
    EXPECT_EQ(recs[0].ActiveMap[0], 255);
    EXPECT_EQ(recs[0].ActiveMap[1], 2);
    EXPECT_EQ(recs[0].Maps[1][2][3], 5);
    EXPECT_EQ(recs[0].Maps[1][2][2], -1);
    EXPECT_EQ(recs[0].Maps[0][7][0], 0x0140);
    EXPECT_EQ(WriteKeyIdMapFile(recs), Fixture());
}

TEST(KeyIdMapFile, OnlyWholeRecordsAreRead) {
    struct Case {
        std::size_t size;
        bool read;
        std::size_t records;
    };
    const Case cases[] = {{0, true, 0},
                          {kKeyIdMapRecordSize, true, 1},
                          {2 * kKeyIdMapRecordSize, true, 2},
                          {kKeyIdMapRecordSize + 1, false, 0},
                          {kKeyIdMapRecordSize - 1, false, 0},
                          {1, false, 0}};
    for (const Case& c : cases) {
        KeyIdMapRecords recs(3);
        const bool ok = ReadKeyIdMapFile(std::vector<std::uint8_t>(c.size, 0xFF), recs);
        EXPECT_EQ(ok, c.read) << c.size;
        EXPECT_EQ(recs.size(), c.read ? c.records : 3u) << c.size; // a refused file changes nothing
    }
}

class KeyIdMapStoreTest : public CoreTempFolder {
  protected:
    std::filesystem::path mapFile() const { return app() / "data" / "keyid.map"; }
    void putBytes(const std::vector<std::uint8_t>& b) const {
        put("data/keyid.map", std::string(b.begin(), b.end()));
    }
    std::vector<std::uint8_t> fileBytes() const {
        const std::string s = get(mapFile());
        return {s.begin(), s.end()};
    }
};

TEST_F(KeyIdMapStoreTest, ModelNeverSavedHasNoMaps) {
    KeyIdMapStore store(app());
    Project p = Model(0x0102, 4);
    p.KeyIdMap[1] = 3;
    p.Keys[2].KeyIdMaps[0][5] = 9;
    EXPECT_EQ(store.load(p), KeyIdMapResult::Ok);
    EXPECT_EQ(p, Model(0x0102, 4));
    putBytes(Fixture());
    Project other = Model(0x0777, 4);
    EXPECT_EQ(store.load(other), KeyIdMapResult::Ok);
    EXPECT_EQ(other, Model(0x0777, 4));
}

TEST_F(KeyIdMapStoreTest, LoadAppliesTheLastRecordOfTheModelWithinItsSlots) {
    // Two records for 0x0102; the second gives key 0 of slot 0 map 0 the KeyID 7.
    putBytes(Join(Fixture(), Record({{0, "02 01"}, {12, "07 00"}})));
    KeyIdMapStore store(app());
    Project p = Model(0x0102, 4);
    ASSERT_EQ(store.load(p), KeyIdMapResult::Ok);
    EXPECT_EQ(p.Keys[0].KeyIdMaps[0][0], 7);
    EXPECT_EQ(p.Keys[3].KeyIdMaps[1][2], -1); // only in the first record
    EXPECT_EQ(p.KeyIdMap[1], 255);

    putBytes(Fixture());
    ASSERT_EQ(store.load(p), KeyIdMapResult::Ok);
    EXPECT_EQ(p.Keys[3].KeyIdMaps[1][2], 5);
    EXPECT_EQ(p.Keys[0].KeyIdMaps[0][7], 0x0140);
    EXPECT_EQ(p.KeyIdMap[1], 2);

    // A one-tab model has no slot 2 or 3: nothing of them is applied.
    Project small = Model(0x0102, 4, 2);
    small.KeyIdMap[3] = 4;
    ASSERT_EQ(store.load(small), KeyIdMapResult::Ok);
    EXPECT_EQ(small.KeyIdMap[3], 4);
}

TEST_F(KeyIdMapStoreTest, SavingKeepsOneRecordPerModelAndRoundTrips) {
    KeyIdMapStore store(app());
    Project a = Model(0x0102, 5);
    a.KeyIdMap[2] = 6;
    a.Keys[4].KeyIdMaps[2][6] = 33;
    ASSERT_EQ(store.save(a), KeyIdMapResult::Ok);
    a.Keys[4].KeyIdMaps[2][6] = 34;
    ASSERT_EQ(store.save(a), KeyIdMapResult::Ok);
    EXPECT_EQ(fileBytes().size(), kKeyIdMapRecordSize);

    Project b = Model(0x0200, 2);
    b.Keys[1].KeyIdMaps[3][0] = 1;
    ASSERT_EQ(store.save(b), KeyIdMapResult::Ok);
    EXPECT_EQ(fileBytes().size(), 2 * kKeyIdMapRecordSize);

    // Slots beyond the model and keys beyond its table are stored empty.
    KeyIdMapRecords recs;
    ASSERT_TRUE(ReadKeyIdMapFile(fileBytes(), recs));
    EXPECT_EQ(recs[0].ModelId, 0x0102);
    EXPECT_EQ(recs[0].Maps[2][6][4], 34);
    EXPECT_EQ(recs[0].Maps[2][6][5], -1);
    EXPECT_EQ(recs[1].ActiveMap[4], 255);

    Project back = Model(0x0102, 5);
    ASSERT_EQ(store.load(back), KeyIdMapResult::Ok);
    EXPECT_EQ(back, a);
}

TEST_F(KeyIdMapStoreTest, DamagedFileIsToldAboutAndLeftUntouchedUntilTheNextSave) {
    std::vector<std::uint8_t> damaged = Fixture();
    damaged.push_back(0x00); // 18093 bytes
    putBytes(damaged);
    KeyIdMapStore store(app());
    Project p = Model(0x0102, 4);
    p.KeyIdMap[1] = 1;
    EXPECT_EQ(store.load(p), KeyIdMapResult::Damaged);
    // The whole record still gives the model its maps.
    EXPECT_EQ(p.KeyIdMap[1], 2);
    EXPECT_EQ(p.Keys[3].KeyIdMaps[1][2], 5);
    EXPECT_EQ(fileBytes(), damaged);
    Project other = Model(0x0777, 4);
    EXPECT_EQ(store.load(other), KeyIdMapResult::Damaged);
    EXPECT_EQ(other, Model(0x0777, 4));

    p.Keys[1].KeyIdMaps[0][0] = 8;
    ASSERT_EQ(store.save(p), KeyIdMapResult::Ok);
    KeyIdMapRecords recs;
    ASSERT_TRUE(ReadKeyIdMapFile(fileBytes(), recs));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Maps[0][0][1], 8);
}

// Ten models' maps and one stray byte: a save of an eleventh keeps the ten.
TEST_F(KeyIdMapStoreTest, ASaveKeepsEveryWholeRecordOfADamagedFile) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t id = 1; id <= 10; ++id)
        bytes = Join(bytes, Record({{0, id == 1 ? "01 00" : (id == 10 ? "0A 00" : "05 00")},
                                    {12, id == 10 ? "2A 00" : "07 00"}}));
    bytes.push_back(0x00);
    putBytes(bytes);
    KeyIdMapStore store(app());
    Project p = Model(0x0102, 4);
    p.Keys[1].KeyIdMaps[0][0] = 8;
    ASSERT_EQ(store.save(p), KeyIdMapResult::Ok);
    ASSERT_EQ(fileBytes().size(), 11 * kKeyIdMapRecordSize);
    KeyIdMapRecords recs;
    ASSERT_TRUE(ReadKeyIdMapFile(fileBytes(), recs));
    EXPECT_EQ(recs[0].ModelId, 1);
    EXPECT_EQ(recs[9].ModelId, 10);
    EXPECT_EQ(recs[9].Maps[0][0][0], 42);
    EXPECT_EQ(recs[10].ModelId, 0x0102);
    EXPECT_EQ(recs[10].Maps[0][0][1], 8);
}

TEST_F(KeyIdMapStoreTest, ModelWithMoreKeysThanARecordHoldsIsRefused) {
    putBytes(Fixture());
    KeyIdMapStore store(app());
    Project big = Model(0x0102, kKeyIdMapKeys + 1);
    EXPECT_FALSE(KeyIdMapStore::fitsRecord(big));
    EXPECT_EQ(store.save(big), KeyIdMapResult::TooManyKeys);
    EXPECT_EQ(fileBytes(), Fixture());
    // Loading gives the keys that fit their maps, the rest none.
    ASSERT_EQ(store.load(big), KeyIdMapResult::Ok);
    EXPECT_EQ(big.Keys[3].KeyIdMaps[1][2], 5);
    EXPECT_EQ(big.Keys[kKeyIdMapKeys].KeyIdMaps[1][2], -1);
    EXPECT_TRUE(KeyIdMapStore::fitsRecord(Model(1, kKeyIdMapKeys)));
}

TEST_F(KeyIdMapStoreTest, AFileThatCannotBeReadIsNeitherLoadedNorReplaced) {
    // A FIFO is never read (nor waited on); it stands for any file that cannot be read.
    ASSERT_EQ(::mkfifo(mapFile().c_str(), 0600), 0);
    KeyIdMapStore store(app());
    Project p = Model(0x0102, 4);
    EXPECT_EQ(store.load(p), KeyIdMapResult::Unreadable);
    EXPECT_EQ(p, Model(0x0102, 4));
    EXPECT_EQ(store.save(p), KeyIdMapResult::Unreadable);
    EXPECT_TRUE(std::filesystem::is_fifo(mapFile()));
}

namespace {

// Nine models, each with an active map and KeyIDs in two maps of its first slots.
KeyIdMapRecords NineModels() {
    KeyIdMapRecords recs(9);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        KeyIdMapRecord& r = recs[i];
        r.ModelId = static_cast<std::uint16_t>(0x0101 + i);
        r.ActiveMap[0] = static_cast<std::uint8_t>(i % 8);
        // Two active maps side by side: a window across two records can look whole.
        r.ActiveMap[1] = static_cast<std::uint8_t>((i + 3) % 8);
        for (std::size_t k = 0; k < 20; ++k) {
            r.Maps[0][i % 8][k] = static_cast<std::int16_t>(100 + i + k);
            r.Maps[1][2][k + i] = static_cast<std::int16_t>(k * 3);
        }
    }
    return recs;
}

} // namespace

// Stray or missing bytes anywhere: every record that still lies whole somewhere is found.
TEST(KeyIdMapFile, RecordsAreFoundWhereverStrayBytesMovedThem) {
    const KeyIdMapRecords nine = NineModels();
    const std::vector<std::uint8_t> file = WriteKeyIdMapFile(nine);
    constexpr std::size_t R = kKeyIdMapRecordSize;
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::vector<std::size_t> kept;
    };
    const Case cases[] = {
        {"a stray byte at the start",
         [](auto& b) { b.insert(b.begin(), 0x07); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a stray byte between records 4 and 5",
         [](auto& b) { b.insert(b.begin() + 5 * R, 0x00); },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a stray byte inside record 4, among its KeyIDs",
         [](auto& b) { b.insert(b.begin() + 4 * R + 12 + 1808 + 452 + 20, 0xFF); },
         {0, 1, 2, 3, 5, 6, 7, 8}},
        {"three stray bytes in three places",
         [](auto& b) {
             b.insert(b.begin() + 7 * R, 0x01);
             b.insert(b.begin() + 2 * R, 0x02);
             b.insert(b.begin(), 0x03);
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a byte missing from record 2",
         [](auto& b) { b.erase(b.begin() + 2 * R + 40); },
         {0, 1, 3, 4, 5, 6, 7, 8}},
        {"a stray byte at the end", [](auto& b) { b.push_back(0x00); }, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> damaged = file;
        c.damage(damaged);
        const KeyIdMapRecords found = RecoverKeyIdMapRecords(damaged);
        ASSERT_EQ(found.size(), c.kept.size());
        for (std::size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_TRUE(found[i] == nine[c.kept[i]]) << "record " << c.kept[i];
    }
    EXPECT_TRUE(RecoverKeyIdMapRecords(std::vector<std::uint8_t>(R - 1, 0xFF)).empty());
}

// A damaged file gives the model its maps at load, and a save keeps every record found in it
// while the damaged file itself is kept aside unchanged.
TEST_F(KeyIdMapStoreTest, ADamagedFileIsKeptAsideAndItsRecordsCarriedOn) {
    std::vector<std::uint8_t> damaged = WriteKeyIdMapFile(NineModels());
    damaged.insert(damaged.begin(), 0x42);
    putBytes(damaged);
    KeyIdMapStore store(app());
    Project p = Model(0x0105, 40);
    ASSERT_EQ(store.load(p), KeyIdMapResult::Damaged);
    EXPECT_EQ(p.KeyIdMap[0], 4);
    EXPECT_EQ(p.Keys[3].KeyIdMaps[0][4], 107);
    EXPECT_EQ(fileBytes(), damaged);

    Project other = Model(0x0777, 40);
    other.Keys[1].KeyIdMaps[0][0] = 8;
    ASSERT_EQ(store.save(other), KeyIdMapResult::Ok);
    KeyIdMapRecords recs;
    ASSERT_TRUE(ReadKeyIdMapFile(fileBytes(), recs));
    ASSERT_EQ(recs.size(), 10u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_TRUE(recs[i] == NineModels()[i]) << i;
    EXPECT_EQ(recs[9].ModelId, 0x0777);
    std::vector<std::filesystem::path> aside;
    for (const auto& e : std::filesystem::directory_iterator(mapFile().parent_path()))
        if (e.path() != mapFile()) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    const std::string kept = get(aside[0]);
    EXPECT_EQ(std::vector<std::uint8_t>(kept.begin(), kept.end()), damaged);
    EXPECT_EQ(aside[0].extension(), ".map");
}

// A byte lost in one record and one added in another keep the length a whole number of records,
// but not the records between them: the file is damaged, and read and kept as such.
TEST_F(KeyIdMapStoreTest, ABytesLostAndAddedKeepingTheLengthMakeTheFileDamaged) {
    constexpr std::size_t R = kKeyIdMapRecordSize;
    const std::vector<std::uint8_t> sound = WriteKeyIdMapFile(NineModels());
    std::vector<std::uint8_t> damaged = sound;
    damaged.erase(damaged.begin() + 6 * R + 12 + 1808 + 452 + 20);
    damaged.insert(damaged.begin() + 2 * R + 12 + 1808 + 452 + 20, 0xFF);
    ASSERT_EQ(damaged.size(), sound.size());
    EXPECT_TRUE(KeyIdMapFileIsWhole(sound));
    EXPECT_TRUE(KeyIdMapFileIsWhole({}));
    EXPECT_FALSE(KeyIdMapFileIsWhole(damaged));

    putBytes(damaged);
    KeyIdMapStore store(app());
    Project p = Model(0x0102, 40);
    ASSERT_EQ(store.load(p), KeyIdMapResult::Damaged);
    EXPECT_EQ(p.KeyIdMap[0], 1);
    EXPECT_EQ(p.KeyIdMap[1], 4);
    EXPECT_EQ(p.Keys[3].KeyIdMaps[0][1], 104);
    EXPECT_EQ(fileBytes(), damaged);

    Project other = Model(0x0777, 40);
    ASSERT_EQ(store.save(other), KeyIdMapResult::Ok);
    KeyIdMapRecords recs;
    ASSERT_TRUE(ReadKeyIdMapFile(fileBytes(), recs));
    // The records outside the damage are carried on.
    for (std::size_t i : {0, 1, 7, 8})
        EXPECT_NE(std::find(recs.begin(), recs.end(), NineModels()[i]), recs.end()) << i;
    EXPECT_EQ(recs.back().ModelId, 0x0777);
    std::size_t aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(mapFile().parent_path()))
        if (e.path() != mapFile()) {
            ++aside;
            const std::string kept = get(e.path());
            EXPECT_EQ(std::vector<std::uint8_t>(kept.begin(), kept.end()), damaged);
        }
    EXPECT_EQ(aside, 1u);
}

// No room for the new file: the damaged file stays under its name as it was, and the next save
// that can write carries its records on, with one copy of it kept aside.
TEST_F(KeyIdMapStoreTest, AFailedSaveOverADamagedFileLeavesItInPlace) {
    std::vector<std::uint8_t> damaged = WriteKeyIdMapFile(NineModels());
    damaged.push_back(0x42);
    putBytes(damaged);
    KeyIdMapStore store(app());
    Project other = Model(0x0777, 40);
    {
        const FileSizeLimit full(kKeyIdMapRecordSize);
        EXPECT_EQ(store.save(other), KeyIdMapResult::WriteFailed);
    }
    EXPECT_EQ(fileBytes(), damaged);
    Project p = Model(0x0105, 40);
    ASSERT_EQ(store.load(p), KeyIdMapResult::Damaged);
    EXPECT_EQ(p.Keys[3].KeyIdMaps[0][4], 107);

    ASSERT_EQ(store.save(other), KeyIdMapResult::Ok);
    KeyIdMapRecords recs;
    ASSERT_TRUE(ReadKeyIdMapFile(fileBytes(), recs));
    ASSERT_EQ(recs.size(), 10u);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_TRUE(recs[i] == NineModels()[i]) << i;
    std::size_t aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(mapFile().parent_path()))
        if (e.path() != mapFile()) ++aside;
    EXPECT_EQ(aside, 1u);
}

namespace {

// Nine models as saves leave them: three with KeyIDs, three with only an active map, three that
// were saved untouched (every map empty). The last six read alike one byte off.
KeyIdMapRecords MixedModels() {
    KeyIdMapRecords recs(9);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        KeyIdMapRecord& r = recs[i];
        r.ModelId = static_cast<std::uint16_t>(0x0101 + i);
        if (i % 3 == 2) continue;
        r.ActiveMap[0] = static_cast<std::uint8_t>(i % 8);
        r.ActiveMap[3] = static_cast<std::uint8_t>((i + 5) % 8);
        if (i % 3 == 1) continue;
        for (std::size_t k = 0; k < 12; ++k)
            r.Maps[0][i % 8][k + i] = static_cast<std::int16_t>(40 + 2 * k);
    }
    return recs;
}

// data/model.RMF of the program folder: the given models, four tabs and 40 keys each.
std::string ModelFileOf(std::initializer_list<std::uint16_t> ids) {
    ModelRecords models;
    for (const std::uint16_t id : ids) {
        ModelRecord model;
        model.ModelId = id;
        model.ModelName = "M";
        model.PageCount = 4;
        model.KeyEntryCount = 40;
        for (std::size_t k = 0; k < 40; ++k)
            model.Keys[k].KeyId = static_cast<std::uint8_t>(k);
        models.push_back(model);
    }
    const std::vector<std::uint8_t> bytes = WriteModelFile(models, kModelLayoutF003);
    return {bytes.begin(), bytes.end()};
}

} // namespace

// One byte added and one lost keep the length; the records between them read one byte off look
// whole but carry ids no model has. A save after that writes only records the file held, the
// records outside the damage among them.
TEST_F(KeyIdMapStoreTest, ASaveAfterAByteAddedAndOneLostWritesNoRecordTheFileDidNotHold) {
    constexpr std::size_t R = kKeyIdMapRecordSize;
    const KeyIdMapRecords mixed = MixedModels();
    put("data/model.RMF",
        ModelFileOf({0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0109, 0x0777}));
    const std::vector<std::uint8_t> sound = WriteKeyIdMapFile(mixed);
    constexpr std::size_t kHead = 1;                       // inside the model id
    constexpr std::size_t kActive = 5;                     // among the active maps
    constexpr std::size_t kEmptyMap = 12 + 1808 * 6 + 301; // among unmapped keys
    constexpr std::size_t kKeyIds = 12 + 226 * 3 + 2 * 5;  // among record 3's KeyIDs
    // Faults in two records. Two in one record can leave it reading as sound, and a byte added to
    // an id can make it another model's: nothing tells either from a sound file.
    struct Case {
        std::size_t added;
        std::size_t lost;
        std::uint8_t byte;
    };
    const Case cases[] = {
        {1 * R + kHead, 7 * R + kEmptyMap, 0x00},
        {1 * R + kEmptyMap, 7 * R + kEmptyMap, 0xFF},
        {2 * R, 5 * R, 0x01},
        {0 * R + kActive, 8 * R + kHead, 0x02},
        {3 * R + kKeyIds, 6 * R + kActive, 0xFF},
        {7 * R + kHead, 1 * R + kEmptyMap, 0x20},
        {8 * R + kEmptyMap, 2 * R + kHead, 0xFF},
        {6 * R + kActive, 0 * R + kEmptyMap, 0x00},
        {5 * R + kHead, 3 * R + kEmptyMap, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("byte added at " + std::to_string(c.added) + ", lost at " + std::to_string(c.lost));
        std::vector<std::uint8_t> damaged = sound;
        // Each offset is into the sound file: the later one is changed first.
        if (c.added > c.lost) {
            damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(c.added), c.byte);
            damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(c.lost));
        } else {
            damaged.erase(damaged.begin() + static_cast<std::ptrdiff_t>(c.lost));
            damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(c.added), c.byte);
        }
        ASSERT_EQ(damaged.size(), sound.size());
        for (const auto& e : std::filesystem::directory_iterator(mapFile().parent_path()))
            if (e.path().filename().string().starts_with("keyid.")) std::filesystem::remove(e.path());
        putBytes(damaged);
        KeyIdMapStore store(app());
        Project other = Model(0x0777, 40);
        ASSERT_EQ(store.save(other), KeyIdMapResult::Ok);
        KeyIdMapRecords recs;
        ASSERT_TRUE(ReadKeyIdMapFile(fileBytes(), recs));
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(recs.back().ModelId, 0x0777);
        for (std::size_t i = 0; i + 1 < recs.size(); ++i)
            EXPECT_NE(std::find(mixed.begin(), mixed.end(), recs[i]), mixed.end())
                << "record " << i << " of model " << recs[i].ModelId << " was never saved";
        // Every record the faults left whole is found, wherever they moved it.
        for (std::size_t i = 0; i < mixed.size(); ++i)
            if (i != c.lost / R && (c.added % R == 0 || i != c.added / R))
                EXPECT_NE(std::find(recs.begin(), recs.end(), mixed[i]), recs.end())
                    << "record " << i << " lost";
    }
}

// A record of a model the program no longer knows (an update removed it) is no damage: the file
// loads as sound and a save keeps that record.
TEST_F(KeyIdMapStoreTest, ARecordOfAModelNoLongerKnownIsKept) {
    put("data/model.RMF", ModelFileOf({0x0101, 0x0103}));
    KeyIdMapRecords recs = MixedModels();
    recs.resize(3);
    putBytes(WriteKeyIdMapFile(recs));
    KeyIdMapStore store(app());
    Project p = Model(0x0101, 40);
    EXPECT_EQ(store.load(p), KeyIdMapResult::Ok);
    Project other = Model(0x0103, 40);
    ASSERT_EQ(store.save(other), KeyIdMapResult::Ok);
    KeyIdMapRecords back;
    ASSERT_TRUE(ReadKeyIdMapFile(fileBytes(), back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back[1] == recs[1]);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mapFile().parent_path()), {}), 2);
}

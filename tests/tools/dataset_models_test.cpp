// The shipped models, built from data-src into a temporary program folder and read back through
// the program's readers.

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/HotSpotMap.h"
#include "core/KeyNameStore.h"
#include "core/ModelFile.h"
#include "core/ModelRecord.h"
#include "core/ModelStore.h"
#include "mkdata/DataSetCommands.h"
#include "mkdata/DataSourceError.h"
#include "mkdata/DrawingApp.h"
#include "mkdata/MkdataCommands.h"
#include "mkdata/ModelSelfCheck.h"
#include "mkdata/ModelSource.h"
#include "mkdata/RemoteLayout.h"
#include "mkdata/SourceDocument.h"

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace ir::mkdata {

using ir::core::HotSpotMapFileName;
using ir::core::HotSpotRegion;
using ir::core::kSpotKindKey;
using ir::core::kSpotKindLower;
using ir::core::kSpotKindMark;
using ir::core::kSpotKindShift;
using ir::core::kSpotRectangle;
using ir::core::ReadHotSpotMap;
namespace {

namespace fs = std::filesystem;

const fs::path kDataSrc = IR_DATA_SRC_DIR;

// All tests of this fixture share one program folder built once per suite; the static pointers
// live from SetUpTestSuite to TearDownTestSuite, so a test may read them but must not change the
// files or records the others rely on.
class ShippedModelsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The process id in the folder name keeps concurrent runs apart, and remove_all clears
        // anything an earlier run with the same id left behind.
        app_ = new fs::path(fs::temp_directory_path() / ("dataset_models_test_" + std::to_string(getpid())));
        fs::remove_all(*app_);
        std::ostringstream out;
        std::ostringstream err;
        // Builds the data folder in three steps, protocols, then key names, then models; each must
        // report kExitOk, and the error stream is printed otherwise.
        ASSERT_EQ(RunProtocolsCommand(kDataSrc / "protocols", *app_ / "data", out, err, false), kExitOk)
            << err.str();
        ASSERT_EQ(RunKeyNamesCommand(kDataSrc, *app_, out, err), kExitOk) << err.str();
        ASSERT_EQ(RunModelsCommand(kDataSrc, *app_, out, err), kExitOk) << err.str();
        designs_ = new std::vector<ModelDesign>;
        // Each .model source in the models folder of kDataSrc is read back into a design, the
        // expected side of each comparison.
        for (const auto& item : fs::directory_iterator(kDataSrc / "models"))
            if (item.path().extension() == ".model")
                designs_->push_back(
                    ReadModelSource(ReadSourceFile(item.path().string()), item.path().string()));
        const auto bytes = base::readFileBytes(*app_ / "data" / "model.RMF");
        ASSERT_TRUE(bytes);
        records_ = new core::ModelRecords;
        // The built model.RMF is parsed into records_, the actual side.
        ASSERT_EQ(core::ReadModelFile(*bytes, *records_), core::ModelFileResult::Ok);
    }
    static void TearDownTestSuite() {
        fs::remove_all(*app_);
        delete app_;
        delete designs_;
        delete records_;
    }

    // Linear search by model id; it returns nullptr when no record has that id, otherwise a
    // pointer into records_ that stays valid until the suite tears down.
    static const core::ModelRecord* record(std::uint16_t modelId) {
        for (const core::ModelRecord& rec : *records_)
            if (rec.ModelId == modelId) return &rec;
        return nullptr;
    }

    static inline fs::path* app_ = nullptr;
    static inline std::vector<ModelDesign>* designs_ = nullptr;
    static inline core::ModelRecords* records_ = nullptr;
};

TEST_F(ShippedModelsTest, EveryModelSourceLoadsBackWithTheFieldsItStates) {
    // One record per model source, so a source the builder skipped or doubled shows here before
    // the lookups by id below.
    ASSERT_EQ(records_->size(), designs_->size());
    EnsureDrawingApp();
    for (const ModelDesign& design : *designs_) {
        SCOPED_TRACE(design.file);
        const core::ModelRecord* rec = record(design.modelId);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->ModelName, design.name);
        EXPECT_EQ(rec->ModelType, design.modelType);
        EXPECT_EQ(rec->DeviceType, design.deviceType);
        EXPECT_EQ(rec->SplitModel != 0, design.splitModel);
        EXPECT_EQ(rec->SplitCount, design.splitCount);
        ASSERT_EQ(rec->PageCount, design.pages.size());
        for (std::size_t p = 0; p < design.pages.size(); ++p)
            EXPECT_EQ(rec->PageNames[p], design.pages[p]);
        // entries() gives the keys in record order, so index i of the design matches Keys[i] of
        // the record.
        const auto entries = design.entries();
        ASSERT_EQ(rec->KeyEntryCount, entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const core::ModelKeyEntry& e = rec->Keys[i];
            const KeyDesign& k = *entries[i];
            EXPECT_EQ(e.Name, k.name) << i;
            // An empty entry is stored with kEmptyKeyId, whatever key id its design gives.
            EXPECT_EQ(e.KeyId, k.emptyEntry ? core::kEmptyKeyId : k.keyId) << k.name;
            EXPECT_EQ(e.DefaultKeyId(), k.defaultKeyId) << k.name;
            EXPECT_EQ(e.Hidden != 0, k.hidden) << k.name;
            EXPECT_EQ(e.Kind, k.kind) << k.name;
            // Learnability is taken from design.isLearnable(i), by index, and not from the key's
            // own flag.
            EXPECT_EQ(e.Learnable != 0, design.isLearnable(i)) << k.name;
        }
        const auto picture = core::ModelPicture(*rec);
        QImage image;
        // The picture must decode as a JPEG whose width is the fixed kPictureWidth and whose
        // height is the one LayOutRemote computes for the design.
        ASSERT_TRUE(image.loadFromData(picture.data(), static_cast<int>(picture.size()), "JPG"));
        EXPECT_EQ(image.width(), kPictureWidth);
        EXPECT_EQ(image.height(), LayOutRemote(design).height);
        // Models with tables are checked by their two tables, the others by their key sets text,
        // decoded from GB to UTF-8.
        if (core::HasModelTables(*rec)) {
            const auto t1 = core::ModelTable1(*rec);
            const auto t2 = core::ModelTable2(*rec);
            EXPECT_TRUE(std::equal(t1.begin(), t1.end(), design.table1.begin(), design.table1.end()));
            EXPECT_TRUE(std::equal(t2.begin(), t2.end(), design.table2.begin(), design.table2.end()));
        } else {
            const std::string text = base::gbToUtf8(core::ModelKeySetsText(*rec));
            for (const KeySetDesign& set : design.keySets)
                for (const KeySetKey& key : set.keys) {
                    // Only the start of the line is built: key id, name and the protocol id
                    // without its first three characters, e.g. 12,POWER=0051; the values after it
                    // are not checked.
                    std::string line =
                        std::to_string(key.keyId) + "," + key.name + "=" + key.protocolId.substr(3);
                    EXPECT_NE(text.find(line), std::string::npos) << line;
                }
        }
    }
}

// Facts stated here by hand, so a misreading shared by the source reader and the builder shows.
TEST_F(ShippedModelsTest, HandCheckedFacts) {
    const core::ModelRecord* tv = record(0x0101);
    ASSERT_NE(tv, nullptr);
    EXPECT_EQ(tv->Keys[0].Name, "POWER");
    EXPECT_EQ(tv->Keys[0].KeyId, 1);
    // The raw DefaultKeyIdPlus1 field is checked here, not DefaultKeyId(); its values 1 and 28 are
    // one above POWER's column 0 and VOL+'s column 27 in the search-key test below.
    EXPECT_EQ(tv->Keys[0].DefaultKeyIdPlus1, 1);
    EXPECT_EQ(tv->Keys[29].Name, "VOL+");
    EXPECT_EQ(tv->Keys[29].DefaultKeyIdPlus1, 28);
    const std::string sets = base::gbToUtf8(core::ModelKeySetsText(*tv));
    // Both groups are matched as whole CRLF-framed lines, so each group line must be followed
    // directly by its POWER key line.
    EXPECT_NE(sets.find("\r\nGD0=\r\n1,POWER=0051 4 FB 8\r\n"), std::string::npos);
    EXPECT_NE(sets.find("\r\nGD1=\r\n1,POWER=0045 2 0 C\r\n"), std::string::npos);

    const core::ModelRecord* split = record(0x0201);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->SplitModel, 1);
    EXPECT_EQ(split->KeyEntryCount, 56);
    // A split model's 56 entries form two halves of 28, so entry 28 is the first of the second
    // half.
    EXPECT_EQ(split->Keys[28].Name, "EJECT"); // POWER under SHIFT

    const core::ModelRecord* learn = record(0x0301);
    ASSERT_NE(learn, nullptr);
    for (std::size_t i = 0; i < learn->KeyEntryCount; ++i) {
        // The learning model's key ids run on from 48 without gaps, one per entry.
        EXPECT_EQ(learn->Keys[i].KeyId, 48 + i);
        EXPECT_EQ(learn->Keys[i].Learnable, 1);
    }

    const core::ModelRecord* macro = record(0x0401);
    ASSERT_NE(macro, nullptr);
    const core::ModelKeyEntry& allOff = macro->Keys[macro->KeyEntryCount - 1];
    EXPECT_EQ(allOff.Name, "ALL OFF");
    EXPECT_EQ(allOff.KeyId, 64);
    EXPECT_EQ(allOff.Kind, core::kKeyKindMacro);
    EXPECT_EQ(allOff.Learnable, 1);

    const core::ModelRecord* t4 = record(0x0707);
    ASSERT_NE(t4, nullptr);
    EXPECT_EQ(t4->ModelType, 4);
    // at() makes a table shorter than six entries fail the test instead of reading past its end.
    EXPECT_EQ(core::ModelTable1(*t4).at(5), 0x0101u); // the sixth key: row 1, column 1
    EXPECT_EQ(core::ModelTable2(*t4).size(), 24u);
}

// The set covers what the program tells models apart by.
TEST_F(ShippedModelsTest, TheSetCoversEveryKindOfModel) {
    // Each set or flag records, over all records, whether a feature occurs at least once; the
    // checks after the loop then require each one.
    std::set<int> deviceTypes, modelTypes, pageCounts, familiesOfBoth;
    bool split = false, allLearnable = false, macro = false, learnableSpecial = false, splitCount = false,
         twoKeySets = false, emptyEntry = false, hidden = false;
    for (const core::ModelRecord& rec : *records_) {
        deviceTypes.insert(rec.DeviceType);
        modelTypes.insert(rec.ModelType);
        pageCounts.insert(rec.PageCount);
        // Among device type 2 records, 1 marks model type 1 and 0 any other model type.
        if (rec.DeviceType == core::kDeviceTypeBoth) familiesOfBoth.insert(rec.ModelType == 1 ? 1 : 0);
        split = split || rec.SplitModel != 0;
        splitCount = splitCount || rec.SplitCount != 0;
        std::size_t learnable = 0;
        for (std::size_t i = 0; i < rec.KeyEntryCount; ++i) {
            const core::ModelKeyEntry& e = rec.Keys[i];
            learnable += e.Learnable;
            // A macro key counts only on key ids 57 to 64.
            macro = macro || (e.Kind == core::kKeyKindMacro && e.KeyId >= 57 && e.KeyId <= 64);
            learnableSpecial = learnableSpecial || (e.Kind == core::kKeyKindSpecial && e.Learnable);
            emptyEntry = emptyEntry || e.KeyId == core::kEmptyKeyId;
            hidden = hidden || e.Hidden;
        }
        // A record counts as all-learnable only with no split count, since a split count decides
        // learnability by position, as the hot-spot test below also shows.
        allLearnable = allLearnable || (rec.SplitCount == 0 && learnable == rec.KeyEntryCount);
        const std::string sets = base::gbToUtf8(core::ModelKeySetsText(rec));
        // GD0 and GD1 must both occur in the same record's key sets.
        twoKeySets = twoKeySets || (sets.find("\r\nGD0=\r\n") != std::string::npos &&
                                    sets.find("\r\nGD1=\r\n") != std::string::npos);
    }
    EXPECT_EQ(deviceTypes, (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(modelTypes.count(0) && modelTypes.count(1) && modelTypes.count(4) && modelTypes.count(5));
    // Four pages is the most a memory image holds (four key lists).
    EXPECT_TRUE(pageCounts.count(1) && pageCounts.count(2) && pageCounts.count(4));
    EXPECT_EQ(familiesOfBoth, (std::set<int>{0, 1})); // device type 2 both with and without model type 1
    EXPECT_TRUE(split);
    EXPECT_TRUE(splitCount);
    EXPECT_TRUE(allLearnable);
    EXPECT_TRUE(macro);
    EXPECT_TRUE(learnableSpecial);
    EXPECT_TRUE(twoKeySets);
    EXPECT_TRUE(emptyEntry);
    EXPECT_TRUE(hidden);
    EXPECT_GE(records_->size(), 8u);
}

TEST_F(ShippedModelsTest, EveryModelIsFoundInItsDeviceFamilies) {
    core::ModelStore store;
    store.setAppFolder(*app_);
    for (const core::ModelRecord& rec : *records_) {
        core::ModelRecord found;
        // Family 0 should find device type 0, and device type 2 with model type 1; family 1 should
        // find each model whose device type is not 0. A FindModel result of 0 or more counts as
        // found.
        const bool family0 = rec.DeviceType == 0 || (rec.DeviceType == 2 && rec.ModelType == 1);
        EXPECT_EQ(store.FindModel(found, rec.ModelId, false, 0) >= 0, family0) << rec.ModelName;
        EXPECT_EQ(store.FindModel(found, rec.ModelId, false, 1) >= 0, rec.DeviceType != 0) << rec.ModelName;
    }
}

// The row of each key in its grid, counted here from the record as the program counts it.
TEST_F(ShippedModelsTest, HotSpotMapsMatchTheButtonsAndTheGridRows) {
    for (const ModelDesign& design : *designs_) {
        SCOPED_TRACE(design.file);
        // Each model's hot-spot map is read from the data folder under its model-id name, e.g.
        // Model0101.hmt, and must equal the regions the layout computes.
        const auto bytes = base::readFileBytes(*app_ / "data" / HotSpotMapFileName(design.modelId));
        ASSERT_TRUE(bytes);
        std::string error;
        const auto regions = ReadHotSpotMap(*bytes, error);
        ASSERT_TRUE(regions) << error;
        const RemoteLayout layout = LayOutRemote(design);
        EXPECT_EQ(*regions, layout.regions);

        // Expected (kind, KeyIdx) of every button of a shown first-half entry, by name.
        std::map<std::string, std::pair<std::int32_t, std::int32_t>> expected;
        const auto entries = design.entries();
        // In a split model only the first half gets buttons, e.g. 28 of 56 entries.
        const std::size_t half = design.splitModel ? entries.size() / 2 : entries.size();
        std::int32_t upper = 0, lower = 0;
        for (std::size_t i = 0; i < half; ++i) {
            const KeyDesign& key = *entries[i];
            // Empty and hidden entries get no button and take no number.
            if (key.emptyEntry || key.hidden) continue;
            // A positive split count decides learnability by position, entries from splitCount on;
            // otherwise the key's own flag does.
            const bool learnable = design.splitCount > 0 ? i >= design.splitCount : key.learnable;
            // Learnable keys are numbered from 1 in the lower grid and the rest from 1 in the
            // upper grid, in entry order: fixed, learnable, fixed gives upper 1, lower 1, upper 2.
            expected[key.name] =
                learnable ? std::pair{kSpotKindLower, ++lower} : std::pair{kSpotKindKey, ++upper};
        }
        std::size_t keyRegions = 0;
        for (const HotSpotRegion& r : *regions) {
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, layout.width);
            // Shift and mark regions stand for no key, carry KeyIdx 0, and are left out of the
            // count.
            if (r.kind == kSpotKindShift || r.kind == kSpotKindMark) {
                EXPECT_EQ(r.keyIdx, 0);
                continue;
            }
            ++keyRegions;
            // Every other region's hint must name a shown key, with the kind and number counted
            // above.
            ASSERT_TRUE(expected.count(r.hint)) << r.hint;
            EXPECT_EQ(std::pair(r.kind, r.keyIdx), expected[r.hint]) << r.hint;
        }
        // As many key regions as expected names, so no shown key lacks its region.
        EXPECT_EQ(keyRegions, expected.size());
    }
}

// A region lies on its button: the picture there is the button's face, not the remote's body.
TEST_F(ShippedModelsTest, RegionsLieOnDrawnButtons) {
    EnsureDrawingApp();
    for (const ModelDesign& design : *designs_) {
        SCOPED_TRACE(design.file);
        const core::ModelRecord* rec = record(design.modelId);
        ASSERT_NE(rec, nullptr);
        const auto picture = core::ModelPicture(*rec);
        QImage image;
        ASSERT_TRUE(image.loadFromData(picture.data(), static_cast<int>(picture.size()), "JPG"));
        // bodyRgb is split as 0xRRGGBB into red, green and blue.
        const QColor body(static_cast<int>(design.bodyRgb >> 16),
                          static_cast<int>((design.bodyRgb >> 8) & 0xFF),
                          static_cast<int>(design.bodyRgb & 0xFF));
        for (const HotSpotRegion& r : LayOutRemote(design).regions) {
            if (r.shape != kSpotRectangle || r.kind == kSpotKindMark) continue;
            // Just inside the top edge, above the label.
            const QColor face = image.pixelColor((r.left + r.right) / 2, r.top + 3);
            // Summed per-channel difference: the body colour itself scores 0, while a face
            // differing by 50 in each channel scores 150 and passes the threshold of 120.
            const int distance = std::abs(face.red() - body.red()) + std::abs(face.green() - body.green()) +
                                 std::abs(face.blue() - body.blue());
            EXPECT_GT(distance, 120) << r.hint;
        }
    }
}

TEST_F(ShippedModelsTest, GenericAliasesReachAModelWithoutItsOwnKeyCareFile) {
    core::KeyNameStore store;
    store.setAppFolder(*app_);
    // Per the test's name, model 0x0101 has no key-care file of its own, so the items come from
    // the generic aliases; there must be one per key entry.
    store.LoadKeyCare(0x0101);
    const core::ModelRecord* tv = record(0x0101);
    ASSERT_NE(tv, nullptr);
    ASSERT_EQ(store.KeyCareItems.size(), tv->KeyEntryCount);
    // The English alias and the Chinese one both lead to entry 29, the VOL+ key of this model.
    EXPECT_EQ(store.FindKeyCareItem("VOLUME UP"), 29);
    EXPECT_EQ(store.FindKeyCareItem("\xE9\x9F\xB3\xE9\x87\x8F+"), 29); // 音量+
    EXPECT_TRUE(store.KeyNamesMatch("Vol+", "V+"));
}

TEST_F(ShippedModelsTest, TheSearchKeysSitInTheirKeyNameColumns) {
    core::KeyNameStore store;
    store.LoadKeyNames(*app_);
    // Each search key's name, paired with the column of the TV key-name group it must sit in.
    const std::pair<const char*, int> searchKeys[] = {
        {"POWER", 0}, {"OK", 24}, {"AV", 1},    {"MUTE", 9},  {"VOL+", 27},  {"VOL-", 28}, {"CH+", 30},
        {"CH-", 29},  {"UP", 22}, {"DOWN", 26}, {"LEFT", 23}, {"RIGHT", 25}, {"1", 6},     {"2", 7},
        {"3", 8},     {"4", 10},  {"5", 11},    {"6", 12},    {"7", 14},     {"8", 15}};
    const std::int32_t tv = store.IndexOfKeyNameGroup("TV");
    ASSERT_GE(tv, 0);
    for (const auto& [name, column] : searchKeys)
        EXPECT_EQ(store.GetKeyName(tv, column), name) << column;
    EXPECT_EQ(store.IndexOfKeyNameGroup("IPTV"), 0); // before TV, which its name holds
}

// Builds a bare record with one key entry per (key id, kind, learnable) tuple, in order, and the
// given page count; all other fields keep their defaults.
core::ModelRecord oneTab(std::initializer_list<std::tuple<std::uint8_t, std::int8_t, bool>> keys,
                         std::uint8_t pages = 1) {
    core::ModelRecord rec;
    rec.PageCount = pages;
    for (const auto& [keyId, kind, learnable] : keys) {
        core::ModelKeyEntry& e = rec.Keys[rec.KeyEntryCount++];
        e.KeyId = keyId;
        e.Kind = kind;
        e.Learnable = learnable ? 1 : 0;
    }
    return rec;
}

// Appends count ordinary, non-learnable keys with consecutive ids from firstId, e.g. count 3 from
// 1 gives 1, 2, 3.
core::ModelRecord withFixedKeys(core::ModelRecord rec, std::size_t count, std::uint8_t firstId = 1) {
    for (std::size_t i = 0; i < count; ++i) {
        core::ModelKeyEntry& e = rec.Keys[rec.KeyEntryCount++];
        e.KeyId = static_cast<std::uint8_t>(firstId + i);
        e.Kind = core::kKeyKindOrdinary;
    }
    return rec;
}

TEST(LearningLayoutCheck, AcceptsWhatTheProgramCanLayOutAndNamesTheRest) {
    using K = std::tuple<std::uint8_t, std::int8_t, bool>;
    const std::int8_t ord = core::kKeyKindOrdinary;
    const std::int8_t mac = core::kKeyKindMacro;
    const std::int8_t spc = core::kKeyKindSpecial;
    core::ModelRecord allLearnable;
    allLearnable.PageCount = 1;
    // Key ids 48 to 65 make 18 entries; entry 17 holds 65, which the next record raises to 66.
    for (std::uint8_t id = 48; id <= 65; ++id)
        allLearnable.Keys[allLearnable.KeyEntryCount++] = {"k", id, 0, 0, ord, 0, 1, {}};
    core::ModelRecord allLearnableTooHigh = allLearnable;
    allLearnableTooHigh.Keys[17].KeyId = 66;

    // Two learnable macro keys, 57 and 64, then 38 fixed keys with ids from 1, 40 entries in all;
    // the short version has one macro key and 39 entries.
    core::ModelRecord macroModel = withFixedKeys(oneTab({K{57, mac, true}, K{64, mac, true}}), 38, 1);
    core::ModelRecord macroShort = withFixedKeys(oneTab({K{57, mac, true}}), 38, 1);
    core::ModelRecord macroTwoPages = macroModel;
    macroTwoPages.PageCount = 2;
    core::ModelRecord macroWithOtherLearnable = macroModel;
    // Keys[2] is the first fixed key, right after the two macro keys.
    macroWithOtherLearnable.Keys[2].Learnable = 1;

    struct Case {
        const char* what;
        core::ModelRecord rec;
        bool ok;
    };
    // Each case states whether CheckLearningLayout should accept the record, that is, return an
    // empty message.
    const Case cases[] = {
        {"fixed keys only", withFixedKeys(oneTab({}), 40), true},
        {"key id 0", oneTab({K{0, ord, false}}), false},
        {"key id 113", oneTab({K{113, ord, false}}), false},
        {"key id twice", oneTab({K{5, ord, false}, K{5, ord, false}}), false},
        {"six pages", withFixedKeys(oneTab({}, 6), 3), false},
        {"every key learnable, 48 .. 65", allLearnable, true},
        {"every key learnable, 66", allLearnableTooHigh, false},
        {"two pages, blocks 0 and 1", oneTab({K{1, ord, false}, K{56, ord, true}, K{13, ord, true}}, 2),
         true},
        {"two pages, block 30", oneTab({K{1, ord, false}, K{30, ord, true}}, 2), false},
        {"two pages, block 1 twice", oneTab({K{2, ord, false}, K{13, ord, true}, K{1, ord, true}}, 2), false},
        {"two pages, fixed after learnable", oneTab({K{56, ord, true}, K{1, ord, false}}, 2), false},
        {"five pages, blocks 1 and 7", oneTab({K{1, ord, false}, K{56, ord, true}, K{63, ord, true}}, 5),
         true},
        {"five pages, key id 55 (block -1)", oneTab({K{1, ord, false}, K{55, ord, true}}, 5), false},
        {"one page, ordinary learnable keys", oneTab({K{1, ord, false}, K{57, ord, true}}), false},
        {"one page, learnable special keys 57 .. 58",
         oneTab({K{1, ord, false}, K{57, spc, true}, K{58, spc, true}}), true},
        {"one page, learnable special key 65", oneTab({K{1, ord, false}, K{65, spc, true}}), false},
        {"macro model", macroModel, true},
        {"macro model of 39 entries", macroShort, false},
        {"macro model of two pages", macroTwoPages, false},
        {"macro model with another learnable key", macroWithOtherLearnable, false},
    };
    // On a mismatch the message is printed as well, naming what the check objects to.
    for (const Case& c : cases)
        EXPECT_EQ(CheckLearningLayout(c.rec).empty(), c.ok) << c.what << ": " << CheckLearningLayout(c.rec);
}

TEST(LearningLayoutCheck, SplitCountDecidesLearnabilityOverTheFlags) {
    // Entries from splitCount on are learnable whatever their flags: key id 30 has no block.
    core::ModelRecord rec = withFixedKeys(oneTab({}, 2), 4);
    // Four fixed keys, ids 1 to 4, on two pages come before this fifth entry, key id 30 with its
    // learnable value 0, which passes as a fixed key.
    rec.Keys[rec.KeyEntryCount++] = {"L", 30, 0, 0, core::kKeyKindOrdinary, 0, 0, {}};
    EXPECT_TRUE(CheckLearningLayout(rec).empty());
    // A split count of 4 makes entry 4 learnable despite its flag, and the check now refuses the
    // record.
    rec.SplitCount = 4;
    EXPECT_FALSE(CheckLearningLayout(rec).empty());
    // Key id 56 is accepted as a learnable key on two pages, as the accepted case with ids 56 and
    // 13 above shows, so the record passes again.
    rec.Keys[4].KeyId = 56;
    EXPECT_TRUE(CheckLearningLayout(rec).empty());
}

} // namespace
} // namespace ir::mkdata

// The slot operations of the current project: KeyIDs under the slot maps, what counts as a key
// with a code, storing, clearing, copying and exporting keys, the name block and the test fills.

#include "CurrentProjectFixture.h"
#include "core/SlotEditing.h"
#include "core/SlotExport.h"
#include "core/SlotQueries.h"

#include <gtest/gtest.h>

using namespace ir::core;
using namespace ir::core::testing;

namespace {

using Slots = CurrentProjectTest;

// The cases show both reads. With true, a slot whose active map exists gets that map's value, or
// -1 when the map holds none for the key; slot 0, and slot 3 (map 8 does not exist), give -1. With
// false, the key's default KeyID comes back unless the active map holds a value for the key. Slots
// or keys out of range give -1 either way.
TEST_F(Slots, ChipKeyCodeFollowsTheSlotsActiveMap) {
    info.KeyIdMap[2] = 3;
    info.Keys[kPower].KeyIdMaps[2][3] = 40;
    info.Keys[kMute].KeyIdMaps[2][3] = -2;  // read as unsigned: 65534
    info.Keys[kVolUp].KeyIdMaps[2][0] = 50; // another map than the active one
    info.KeyIdMap[3] = 8;                   // no such map: default KeyIDs
    info.Keys[kPower].KeyIdMaps[3][0] = 41;
    struct Case {
        std::int64_t slot, key;
        std::int32_t mapped, unmapped;
    };
    // Worked case: slot 2 uses map 3, where kPower holds 40, so the mapped read is 40 and the
    // plain read -1. kVolUp has its 50 only in map 0, so map 3 yields -1 and the plain read falls
    // back to its default KeyID 20.
    const std::vector<Case> cases{
        {0, kPower, -1, 11},   {0, kMenu, -1, 0xFFFF}, {2, kPower, 40, -1},
        {2, kMute, 65534, -1}, {2, kVolUp, -1, 20},    {3, kPower, -1, 11},
        {10, kPower, -1, -1},  {-1, kPower, -1, -1},   {2, kRows, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetChipKeyCode(info, c.slot, c.key, true), c.mapped) << c.slot << "/" << c.key;
        EXPECT_EQ(GetChipKeyCode(info, c.slot, c.key, false), c.unmapped) << c.slot << "/" << c.key;
    }
}

// Lookup goes by the keys' default KeyIDs, 11 for kPower and 30 for kLearnB. 0xFFFF is kMenu's
// KeyID in this fixture, yet like -1 it is never found: both mark a key without a KeyID.
TEST_F(Slots, FindModelKeyNeverFindsAMissingKeyId) {
    EXPECT_EQ(FindModelKey(info, 11), kPower);
    EXPECT_EQ(FindModelKey(info, 30), kLearnB);
    EXPECT_EQ(FindModelKey(info, -1), -1);
    EXPECT_EQ(FindModelKey(info, 0xFFFF), -1);
    EXPECT_EQ(FindModelKey(info, 12), -1);
    EXPECT_EQ(GetModelKeyName(info, kMute), "Mute");
    // kRows is one past the last key row, so it has no name and yields an empty string.
    EXPECT_EQ(GetModelKeyName(info, kRows), "");
}

// A key is assigned when it has a library protocol or a wave of at least two durations. The
// counters count every protocol and every non-empty wave, which is why kMenu's single duration is
// counted but not assigned.
TEST_F(Slots, KeyHasACodeWithAProtocolOrAWaveOfTwoDurations) {
    StoreKeyInSlot(info, 2, kPower, ProtocolKey("p", -1), library);
    StoreKeyInSlot(info, 2, kMute, WaveKey("w", -1, {10, -10}), library);
    // One duration: not a code, but counted by the code counters.
    info.SlotWaves[2][kMenu].durations01us = {10};
    EXPECT_TRUE(IsKeyAssigned(info, 2, kPower));
    EXPECT_TRUE(IsKeyAssigned(info, 2, kMute));
    EXPECT_FALSE(IsKeyAssigned(info, 2, kMenu));
    EXPECT_FALSE(IsKeyAssigned(info, 2, kVolUp));
    EXPECT_FALSE(IsKeyAssigned(info, 2, kRows));
    EXPECT_FALSE(IsKeyAssigned(info, 10, kPower));
    // Power's protocol, Mute's wave and Menu's single duration make 3.
    EXPECT_EQ(CountSlotKeys(info, 2), 3);

    // A key with a protocol and a wave counts twice in its slot, once over the project.
    info.SlotKeys[2][kMute].LibIndex = 0;
    EXPECT_EQ(CountSlotKeys(info, 2), 4);
    EXPECT_EQ(CountAssignedKeys(info), 3);
    // Slots past the model's are not the project's.
    info.SlotKeys[4].resize(1);
    info.SlotKeys[4][0].LibIndex = 0;
    EXPECT_EQ(CountAssignedKeys(info), 3);
}

// The wave list may be shorter than the key list. Entries 0 and 1 exist with two durations each,
// so keys 0 and 1 count as codes. kMute lies past the list's end and must read as having none.
TEST_F(Slots, WavesShorterThanTheKeysAreRead) {
    info.SlotKeys[2][kMute].LibIndex = -1;
    info.SlotWaves[2].resize(2, ir::engine::RawWave{0, {1, 2}});
    EXPECT_TRUE(IsKeyAssigned(info, 2, 1));
    EXPECT_FALSE(IsKeyAssigned(info, 2, kMute));
    EXPECT_EQ(CountAssignedKeys(info), 2);
    StoreKeyInSlot(info, 2, kMute, WaveKey("w", -1, {5, -5}), library);
    ASSERT_EQ(info.SlotWaves[2].size(), kRows);
    EXPECT_FALSE(IsKeyAssigned(info, 2, 1)); // the list was resized and emptied first
    EXPECT_EQ(info.SlotWaves[2][kMute].carrierHz, 38000);
}

// The stored key takes its protocol id and description from library entry 0, not from the key, and
// a protocol key leaves the slot without a wave list.
TEST_F(Slots, StoringAProtocolKey) {
    CodeKey key = ProtocolKey(std::string(40, 'n'), 5, 0);
    // Storing keeps only the low 32 bits of each parameter: 0x100000005 becomes 5, 0xFFFFFFFF
    // becomes -1 and 0x80000000 becomes INT32_MIN.
    key.Params = {0x100000005LL, -1, 0xFFFFFFFFLL, 0x80000000LL, 7, 0, 0, 9};
    StoreKeyInSlot(info, 2, kMute, key, library);
    const SlotKey& stored = info.SlotKeys[2][kMute];
    EXPECT_EQ(stored.LibIndex, 0);
    EXPECT_EQ(stored.ProtocolId, "PID0200");
    EXPECT_EQ(stored.Description, "NEC standard");
    // The 40-character name is cut to 32 bytes.
    EXPECT_EQ(stored.Source, std::string(32, 'n'));
    EXPECT_EQ(stored.Params, (std::array<std::int32_t, 8>{5, -1, -1, INT32_MIN, 7, 0, 0, 9}));
    EXPECT_TRUE(info.SlotWaves[2].empty());
}

TEST_F(Slots, SourceIsCutOnACharacterBoundary) {
    // GB18030 takes two bytes for each of these characters: 1 + 2 x 15 = 31 bytes fit in 32.
    std::string name = "a";
    for (int i = 0; i < 20; ++i)
        name += "电";
    StoreKeyInSlot(info, 2, kMute, ProtocolKey(name, -1, 0), library);
    // A sixteenth character would need 1 + 2 x 16 = 33 bytes, so it is dropped whole instead of
    // keeping half of its bytes.
    std::string expected = "a";
    for (int i = 0; i < 15; ++i)
        expected += "电";
    EXPECT_EQ(info.SlotKeys[2][kMute].Source, expected);
}

TEST_F(Slots, KeysOutsideTheLibraryAreNoProtocol) {
    // Library index 7 is past the fixture's library, so the key is stored with no protocol and,
    // having no wave, is not assigned.
    StoreKeyInSlot(info, 2, kMute, ProtocolKey("far", -1, 7), library);
    EXPECT_FALSE(IsKeyAssigned(info, 2, kMute));
    CodeKey both = WaveKey("both", -1, {1, -1});
    both.LibIndex = 7;
    // The out-of-range index is dropped to -1 but the wave and name are still stored, so the key
    // is assigned through its wave alone.
    StoreKeyInSlot(info, 2, kMute, both, library);
    EXPECT_EQ(info.SlotKeys[2][kMute].LibIndex, -1);
    EXPECT_EQ(info.SlotKeys[2][kMute].Source, "both");
    EXPECT_TRUE(IsKeyAssigned(info, 2, kMute));
    // Key position kRows and slot 11 lie outside the slot tables; both stores do nothing, and the
    // count stays at 1.
    StoreKeyInSlot(info, 2, kRows, ProtocolKey("beyond", -1, 0), library);
    StoreKeyInSlot(info, 11, 0, ProtocolKey("beyond", -1, 0), library);
    EXPECT_EQ(CountAssignedKeys(info), 1);
}

TEST_F(Slots, ClearingKeepsMacroCodesUnlessForced) {
    StoreKeyInSlot(info, 0, kMacro1, ProtocolKey("macro", -1, 0, 3), library);
    info.SlotKeys[0][kMacro1].MacroEnabled = 1;
    info.SlotKeys[0][kMacro1].MacroDelay = 250;
    StoreKeyInSlot(info, 0, kPower, ProtocolKey("power", -1, 0, 4), library);
    // This wave key sits just before kMacro1, to show that only kMacro1 itself is spared.
    StoreKeyInSlot(info, 0, kMacro1 - 1, WaveKey("wave", -1, {1, -1}), library);
    info.Brand[0] = "Sony";
    info.Device[0] = "TV";
    info.CodeSetId[0] = 12;
    info.SlotState[0] = kSlotEdited;

    // Without force, kMacro1 with its macro on keeps its code; the other keys and the slot's wave
    // list are cleared.
    ClearSlotKeys(info, 0, false);
    EXPECT_EQ(info.SlotKeys[0][kMacro1].Source, "macro");
    EXPECT_EQ(info.SlotKeys[0][kMacro1].MacroEnabled, 1);
    EXPECT_EQ(info.SlotKeys[0][kPower].LibIndex, -1);
    EXPECT_EQ(info.SlotKeys[0][kPower].Source, "");
    // What a cleared key keeps: its protocol id, description and parameters.
    EXPECT_EQ(info.SlotKeys[0][kPower].ProtocolId, "PID0200");
    EXPECT_EQ(info.SlotKeys[0][kPower].Params[0], 4);
    EXPECT_TRUE(info.SlotWaves[0].empty());

    // With force, kMacro1 is cleared too and its macro turned off, while its delay survives. The
    // slot's brand, code set and state are reset, but the device text stays.
    ClearSlot(info, 0, true);
    EXPECT_EQ(info.SlotKeys[0][kMacro1].LibIndex, -1);
    EXPECT_EQ(info.SlotKeys[0][kMacro1].MacroEnabled, 0);
    EXPECT_EQ(info.SlotKeys[0][kMacro1].MacroDelay, 250);
    EXPECT_EQ(info.Brand[0], "");
    EXPECT_EQ(info.CodeSetId[0], -1);
    EXPECT_EQ(info.SlotState[0], kSlotFactoryOrEmpty);
    EXPECT_EQ(info.Device[0], "TV");
}

// The model has only two slots, yet ClearAllSlots empties slots 0 to 3, leaves the later ones and
// resets the history mark to -1.
TEST_F(Slots, ClearAllSlotsCoversAtLeastFourSlots) {
    ASSERT_TRUE(FillModelPart(info, WideModel(3, 1))); // one tab: slots 0 and 1
    for (std::size_t s = 0; s < kSlotCount; ++s) {
        info.Brand[s] = "B";
        info.SlotState[s] = kSlotFromFile;
    }
    info.HistoryMark = 0;
    ClearAllSlots(info);
    for (std::size_t s = 0; s < kSlotCount; ++s)
        EXPECT_EQ(info.Brand[s], s < 4 ? "" : "B") << s;
    EXPECT_EQ(info.HistoryMark, -1);
}

// CopySlotKey copies the whole stored key, macro fields included, and makes the target's wave
// match the source's: a wave is copied, and no wave empties the target's.
TEST_F(Slots, CopySlotKeyCarriesTheCodeAndTheWave) {
    StoreKeyInSlot(info, 0, kPower, ProtocolKey("p", -1, 1, 6), library);
    info.SlotKeys[0][kPower].MacroEnabled = 1;
    info.SlotKeys[0][kPower].MacroDelay = 100;
    CopySlotKey(info, 0, kPower, 3, kMute);
    EXPECT_EQ(info.SlotKeys[3][kMute], info.SlotKeys[0][kPower]);
    EXPECT_TRUE(info.SlotWaves[3].empty());

    StoreKeyInSlot(info, 2, kMenu, WaveKey("w", -1, {7, -7, 7}), library);
    StoreKeyInSlot(info, 3, kVolUp, WaveKey("old", -1, {1, -1}), library);
    CopySlotKey(info, 2, kMenu, 3, kVolUp);
    EXPECT_EQ(info.SlotKeys[3][kVolUp].Source, "w");
    EXPECT_EQ(info.SlotWaves[3][kVolUp].durations01us, (std::vector<std::int32_t>{7, -7, 7}));

    // A protocol key copied over a raw-wave key leaves no wave behind.
    CopySlotKey(info, 0, kPower, 3, kVolUp);
    EXPECT_TRUE(info.SlotWaves[3][kVolUp].durations01us.empty());

    // Onto itself: nothing is lost.
    CopySlotKey(info, 2, kMenu, 2, kMenu);
    // Copying a key onto itself keeps its three durations, so the target's wave is not emptied
    // before the source's is read.
    EXPECT_EQ(info.SlotWaves[2][kMenu].durations01us.size(), 3u);

    // kRows as the source or target key, or slot 10 as the target, changes nothing in the project.
    const Project before = info;
    CopySlotKey(info, 2, kRows, 3, 0);
    CopySlotKey(info, 2, 0, 3, kRows);
    CopySlotKey(info, 2, 0, 10, 0);
    EXPECT_TRUE(info == before);
}

// Export walks the slot's keys in order and turns each key position into its default KeyID. It
// widens parameters back to 64 bits and skips keys with neither protocol nor wave.
TEST_F(Slots, ExportGivesKeyIdsAndFiltersHiddenAndMacroKeys) {
    CodeKey power = ProtocolKey("Power", -1, 0);
    // -2 and 0x7FFFFFFF fit in 32 bits, so the export returns them unchanged, sign included.
    power.Params = {-2, 0x7FFFFFFF, 3, 0, 0, 0, 0, 0};
    StoreKeyInSlot(info, 2, kPower, power, library);
    StoreKeyInSlot(info, 2, kInput, ProtocolKey("Input", -1, 0), library); // hidden
    StoreKeyInSlot(info, 2, kMacro1, ProtocolKey("Macro", -1, 0), library);
    StoreKeyInSlot(info, 2, kMenu, WaveKey("Menu", -1, {4, -4}, 36000), library);
    info.SlotWaves[2][kMute].durations01us = {3}; // one duration still exports

    CodeKeys keys;
    // true leaves out the hidden kInput and kMacro1, giving Power, Mute and Menu.
    ExportSlotKeys(info, 2, keys, true);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Name, "Power");
    EXPECT_EQ(keys[0].KeyIndex, 11);
    EXPECT_EQ(keys[0].Params, (std::array<std::int64_t, 8>{-2, 0x7FFFFFFF, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(keys[1].KeyIndex, 22);
    EXPECT_EQ(keys[1].LibIndex, -1);
    EXPECT_EQ(keys[1].Wave.durations01us, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(keys[2].Name, "Menu");
    // kMenu has no KeyID, so it exports 0xFFFF.
    EXPECT_EQ(keys[2].KeyIndex, 0xFFFF);
    EXPECT_EQ(keys[2].Wave.carrierHz, 36000);

    ExportSlotKeys(info, 2, keys, false);
    // With false, the hidden key and the macro key come back in their places among the others.
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[2].Name, "Input");
    EXPECT_EQ(keys[4].Name, "Macro");

    // An out-of-range slot still empties the list, dropping the five keys of the previous export.
    ExportSlotKeys(info, 12, keys, false);
    EXPECT_TRUE(keys.empty());
}

// ExportSlotKeys40 reports key positions instead of KeyIDs and reads only positions 0 to 39, so
// the key at 40 is dropped.
TEST_F(Slots, Export40UsesKeyPositions) {
    ASSERT_TRUE(FillModelPart(info, WideModel(42)));
    StoreKeyInSlot(info, 1, 3, ProtocolKey("three", -1, 0), library);
    StoreKeyInSlot(info, 1, 39, ProtocolKey("last", -1, 0), library);
    StoreKeyInSlot(info, 1, 40, ProtocolKey("beyond", -1, 0), library);
    CodeKeys keys;
    ExportSlotKeys40(info, 1, keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].KeyIndex, 3);
    EXPECT_EQ(keys[1].KeyIndex, 39);
}

// The block holds brand then model for each of the four slots. Each piece is trimmed and ended by
// \r, and empty pieces still add their \r.
TEST_F(Slots, NameBlockOfBrandsAndModels) {
    info.Brand = {" Sony ", "LG"};
    info.Model = {"RM-1", ""};
    EXPECT_EQ(GetSlotBrandModels(info), "Sony\rRM-1\rLG\r\r\r\r\r\r");
    // The result depends on slot 0's code number as well as on the names.
    info.CodeNumber[0] = "zuvr";
    EXPECT_EQ(GetSlotBrandModels(info), "");
    info.CodeNumber[0] = "KXQM";
    EXPECT_NE(GetSlotBrandModels(info), "");

    // Pieces are not trimmed; a missing model ends the reading.
    info.Brand = {"x", "x", "x", "x"};
    info.Model = {"y", "y", "y", "y"};
    // The 20 b's are cut to 16 bytes. The \r after C ends the text with no model piece, so
    // Model[1] and every later slot keep their old text.
    SetSlotBrandModels(info, " A \r" + std::string(20, 'b') + "\rC\r");
    EXPECT_EQ(info.Brand[0], " A ");
    EXPECT_EQ(info.Model[0], std::string(16, 'b'));
    EXPECT_EQ(info.Brand[1], "C");
    EXPECT_EQ(info.Model[1], "y");
    EXPECT_EQ(info.Brand[2], "x");

    // Three \r give three empty pieces: brand 0, model 0 and brand 1 are cleared, and model 1 is
    // again missing and keeps "y".
    SetSlotBrandModels(info, "\r\r\r");
    EXPECT_EQ(info.Model[0], "");
    EXPECT_EQ(info.Brand[1], "");
    EXPECT_EQ(info.Model[1], "y");
}

// The default fill names each key after the model's key, points it at PID0051 and sets its first
// three parameters. It clears the slot's brand, device, code set, state and waves, while each
// key's description and later parameters stay.
TEST_F(Slots, DefaultTestFill) {
    info.Brand[3] = "Sony";
    info.Device[3] = "TV";
    info.CodeSetId[3] = 7;
    info.SlotState[3] = kSlotEdited;
    info.SlotKeys[3][kMute].Description = "kept";
    info.SlotKeys[3][kMute].Params[5] = 55;
    StoreKeyInSlot(info, 3, kMenu, WaveKey("w", -1, {1, -1}), library);
    ResetSlotDefault(info, 3, "zuvr", library);

    EXPECT_EQ(info.CodeNumber[3], "zuvr");
    EXPECT_EQ(info.Brand[3], "");
    EXPECT_EQ(info.Device[3], "");
    EXPECT_EQ(info.CodeSetId[3], -1);
    EXPECT_EQ(info.SlotState[3], kSlotFactoryOrEmpty);
    EXPECT_TRUE(info.SlotWaves[3].empty());
    for (std::size_t k = 0; k < kRows; ++k) {
        const SlotKey& key = info.SlotKeys[3][k];
        EXPECT_EQ(key.LibIndex, 1) << k; // PID0051's place in the library
        EXPECT_EQ(key.ProtocolId, "PID0051");
        EXPECT_EQ(key.Source, info.Keys[k].Name);
        // The third parameter is the key position plus one: key 0 gets {3, 1, 1} and key 4 gets
        // {3, 1, 5}.
        EXPECT_EQ((std::array{key.Params[0], key.Params[1], key.Params[2]}),
                  (std::array<std::int32_t, 3>{3, 1, static_cast<std::int32_t>(k) + 1}));
        // Only kMacro1 gets a 500 delay; every other key's delay is set to 0.
        EXPECT_EQ(key.MacroDelay, k == kMacro1 ? 500 : 0) << k;
    }
    EXPECT_EQ(info.SlotKeys[3][kMute].Description, "kept");
    EXPECT_EQ(info.SlotKeys[3][kMute].Params[5], 55);

    // Without PID0051 in the library the keys carry its id but no protocol.
    ResetSlotDefault(info, 2, "KXQM", {});
    EXPECT_EQ(info.SlotKeys[2][kPower].LibIndex, -1);
    EXPECT_EQ(info.SlotKeys[2][kPower].ProtocolId, "PID0051");
    // The code number is set even when the library lacks the protocol.
    EXPECT_EQ(info.CodeNumber[2], "KXQM");
}

// The matrix fill names position k "m" followed by k / 8 + 1 and k % 8 + 1, so 7 is "m18", 8 is
// "m21" and 39 is "m58". Position 13 ("m26") gets {1, 2, 6}. Only positions 0 to 39 are filled,
// and 40 and 41 keep their sources.
TEST_F(Slots, MatrixTestFillNamesFortyKeys) {
    ASSERT_TRUE(FillModelPart(info, WideModel(42)));
    StoreKeyInSlot(info, 1, 40, ProtocolKey("forty", -1, 0), library);
    StoreKeyInSlot(info, 1, 41, ProtocolKey("forty-one", -1, 0), library);
    ResetSlotMatrix(info, 1, "ZUVR", library);
    const auto& keys = info.SlotKeys[1];
    EXPECT_EQ(keys[0].Source, "m11");
    EXPECT_EQ(keys[7].Source, "m18");
    EXPECT_EQ(keys[8].Source, "m21");
    EXPECT_EQ(keys[39].Source, "m58");
    EXPECT_EQ((std::array{keys[13].Params[0], keys[13].Params[1], keys[13].Params[2]}),
              (std::array<std::int32_t, 3>{1, 2, 6}));
    EXPECT_EQ(keys[39].LibIndex, 1);
    EXPECT_EQ(keys[40].LibIndex, -1);
    EXPECT_EQ(keys[40].Source, "forty");
    EXPECT_EQ(keys[41].Source, "forty-one");
    EXPECT_EQ(keys[41].LibIndex, 0);
    // The model here has two slots and the fill leaves brand and model empty, so the block is four
    // bare \r.
    EXPECT_EQ(GetSlotBrandModels(info), std::string(4, '\r'));
}

// The column depends on SlotCount: raising it to 8 changes the columns the slots map to, and slot
// -1 gives column 0.
TEST_F(Slots, SlotColumnIndexAndShownKeys) {
    EXPECT_EQ(SlotColumnIndex(info, 0), 2); // 4 slots
    EXPECT_EQ(SlotColumnIndex(info, 2), 4);
    info.SlotCount = 8;
    EXPECT_EQ(SlotColumnIndex(info, 1), 1);
    EXPECT_EQ(SlotColumnIndex(info, 4), 3);
    EXPECT_EQ(SlotColumnIndex(info, -1), 0);

    // Hidden keys are not counted, and a key position past the last key or below zero still gives
    // a count, here 2 and 0.
    EXPECT_EQ(CountShownKeys(info, kMenu, false), 5); // Input is hidden
    EXPECT_EQ(CountShownKeys(info, kRows + 50, true), 2);
    EXPECT_EQ(CountShownKeys(info, kPower, true), 0);
    EXPECT_EQ(CountShownKeys(info, -1, false), 0);
}

} // namespace

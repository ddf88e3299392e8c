#pragma once
// A small remote model held in memory, the project made from it, a two-entry protocol library and
// empty key-name tables, for the current-project tests.
//
// Model rows (used key entries; entry 4 is empty and gives no row):
//   0 Power        KeyID 11           5 Menu         no KeyID
//   1 Volume Up    KeyID 20           6 Learn A      KeyID 11, learnable
//   2 Volume Down  KeyID 21           7 Learn B      KeyID 30, learnable
//   3 Mute         KeyID 22           8 Macro 1      key id 57, kind -2, no KeyID
//   4 Input        no KeyID, hidden
// Two pages, "TV" and "DVD": slots 0 .. 3.

#include "core/CodeKey.h"
#include "core/KeyNameStore.h"
#include "core/ModelRecord.h"
#include "core/Project.h"
#include "core/ProjectModel.h"
#include "engine/ProtocolLibrary.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ir::core::testing {

enum Row : std::int32_t { kPower, kVolUp, kVolDown, kMute, kInput, kMenu, kLearnA, kLearnB, kMacro1, kRows };

inline ModelKeyEntry Entry(const char* name, std::uint8_t keyId, std::int32_t defaultKeyId,
                           std::uint8_t learnable = 0, std::int8_t kind = -1, std::uint8_t hidden = 0) {
    ModelKeyEntry e;
    e.Name = name;
    e.KeyId = keyId;
    e.DefaultKeyIdPlus1 = static_cast<std::uint16_t>(defaultKeyId + 1);
    e.Learnable = learnable;
    e.Kind = kind;
    e.Hidden = hidden;
    return e;
}

inline ModelRecord SmallModel() {
    ModelRecord rec;
    rec.ModelName = "Test Remote";
    rec.ModelId = 0x0123;
    rec.PageCount = 2;
    rec.PageNames[0] = "TV";
    rec.PageNames[1] = "DVD";
    const std::vector<ModelKeyEntry> entries{
        Entry("Power", 1, 11),       Entry("Volume Up", 2, 20),
        Entry("Volume Down", 3, 21), Entry("Mute", 4, 22),
        Entry("", kEmptyKeyId, -1),  Entry("Input", 5, -1, 0, -1, 1),
        Entry("Menu", 6, -1),        Entry("Learn A", 7, 11, 1),
        Entry("Learn B", 8, 30, 1),  Entry("Macro 1", 57, -1, 0, kKeyKindMacro),
    };
    std::copy(entries.begin(), entries.end(), rec.Keys.begin());
    rec.KeyEntryCount = static_cast<std::uint8_t>(entries.size());
    return rec;
}

// A record of count keys named K0, K1, ... with KeyIDs 100 + row, none learnable.
inline ModelRecord WideModel(std::size_t count, std::uint8_t pages = 1) {
    ModelRecord rec;
    rec.ModelName = "Wide";
    rec.PageCount = pages;
    for (std::size_t i = 0; i < count; ++i)
        rec.Keys[i] = Entry(("K" + std::to_string(i)).c_str(), static_cast<std::uint8_t>(i + 1),
                            static_cast<std::int32_t>(100 + i));
    rec.KeyEntryCount = static_cast<std::uint8_t>(count);
    return rec;
}

inline CodeKey ProtocolKey(const std::string& name, std::int32_t keyIndex, std::int32_t libIndex = 1,
                           std::int64_t param0 = 0) {
    CodeKey key;
    key.Name = name;
    key.KeyIndex = keyIndex;
    key.LibIndex = libIndex;
    key.Params[0] = param0;
    return key;
}

inline CodeKey WaveKey(const std::string& name, std::int32_t keyIndex,
                       std::vector<std::int32_t> durations01us, std::int32_t carrierHz = 38000) {
    CodeKey key;
    key.Name = name;
    key.KeyIndex = keyIndex;
    key.Wave.carrierHz = carrierHz;
    key.Wave.durations01us = std::move(durations01us);
    return key;
}

inline void AddProtocol(engine::ProtocolList& library, const std::string& id,
                        const std::string& description) {
    engine::LibraryEntry& entry = library.emplace_back();
    entry.format->root().protocol().protocolId = id;
    entry.format->root().protocol().description = description;
}

class CurrentProjectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AddProtocol(library, "PID0200", "NEC standard");
        AddProtocol(library, "PID0051", "Test codes");
        ASSERT_TRUE(FillModelPart(info, SmallModel()));
    }

    // The slot's source texts by row, "" for a key without a code.
    std::vector<std::string> Sources(std::size_t slot) const {
        std::vector<std::string> out;
        for (const SlotKey& key : info.SlotKeys[slot])
            out.push_back(key.LibIndex >= 0 || !key.Source.empty() ? key.Source : "");
        return out;
    }

    // The row holding the code named name in the slot, -1 when none.
    std::int32_t RowOf(std::size_t slot, const std::string& name) const {
        const auto& keys = info.SlotKeys[slot];
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (keys[k].Source == name) return static_cast<std::int32_t>(k);
        return -1;
    }

    Project info;
    KeyNameStore names;
    engine::ProtocolList library;
};

} // namespace ir::core::testing

/*
 * MacroModel builds a model record that FillModelPart turns into the Project used by MacroFixture
 * tests. MacroFixture's SetUp loads the protocol library before filling the project, because lib,
 * protocolKey and putCode resolve protocol ids through that library. protocolKey makes a
 * standalone CodeKey, for example a macro step, while putCode writes a code straight into a slot
 * key.
 */
#pragma once
// A model with forty plain keys (K0 .. K39) and three macro keys (M1 key id 57, M4 key id 60, M8
// key id 64), pages "TV" and "SAT" (slots 0 .. 3), over the shipped protocol library.

#include "core/CodeKey.h"
#include "core/KeyNameStore.h"
#include "core/ModelRecord.h"
#include "core/Project.h"
#include "core/ProjectModel.h"
#include "engine/ProtocolLibrary.h"

#include <gtest/gtest.h>
#include <string>

namespace ir::main::test {

inline constexpr std::int32_t kPlainKeys = 40;
// The macro keys' entries follow the plain ones, so their entry indices are 40, 41 and 42, not
// their key ids.
inline constexpr std::int32_t kM1 = kPlainKeys, kM4 = kPlainKeys + 1, kM8 = kPlainKeys + 2;

inline core::ModelRecord MacroModel(std::uint8_t pages = 2) {
    core::ModelRecord rec;
    rec.ModelName = "Macro Test";
    rec.PageCount = pages;
    rec.PageNames[0] = "TV";
    rec.PageNames[1] = "SAT";
    for (std::int32_t i = 0; i < kPlainKeys; ++i) {
        core::ModelKeyEntry& e = rec.Keys[static_cast<std::size_t>(i)];
        e.Name = "K" + std::to_string(i);
        e.KeyId = static_cast<std::uint8_t>(i + 1);
        // Each plain key's default is 101 plus its index, so K0 gets 101 and K39 gets 140.
        e.DefaultKeyIdPlus1 = static_cast<std::uint16_t>(101 + i);
        e.Kind = -1;
    }
    const std::pair<const char*, std::uint8_t> macros[] = {{"M1", 57}, {"M4", 60}, {"M8", 64}};
    std::size_t at = kPlainKeys;
    for (const auto& [name, keyId] : macros) {
        core::ModelKeyEntry& e = rec.Keys[at++];
        e.Name = name;
        e.KeyId = keyId;
        e.Kind = core::kKeyKindMacro;
        e.Learnable = 1;
    }
    // The count covers the 40 plain keys and the 3 macro keys, so it is 43.
    rec.KeyEntryCount = static_cast<std::uint8_t>(at);
    return rec;
}

class MacroFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(engine::LoadProtocolLibrary(std::string(IR_APP_DIR) + "/data/sys02.lib", library),
                  engine::LibraryLoadResult::Ok);
        ASSERT_TRUE(core::FillModelPart(project, MacroModel()));
        // HistoryMark starts at zero, whatever FillModelPart set.
        project.HistoryMark = 0;
    }
    std::int32_t lib(const char* id) const { return engine::FindProtocolIn(library, id); }
    core::CodeKey protocolKey(const char* name, const char* id, std::int32_t keyIndex,
                              std::initializer_list<std::int64_t> params) const {
        core::CodeKey key;
        key.Name = name;
        key.LibIndex = lib(id);
        key.KeyIndex = keyIndex;
        // Parameters are copied in order from index 0; positions after the last given value keep
        // their defaults.
        std::size_t i = 0;
        for (const std::int64_t p : params)
            key.Params[i++] = p;
        return key;
    }
    // Puts a protocol code on key k of the slot.
    void putCode(std::size_t slot, std::size_t k, const char* id, const char* source, std::int32_t p0 = 1) {
        core::SlotKey& key = project.SlotKeys[slot][k];
        key.LibIndex = lib(id);
        key.ProtocolId = id;
        key.Source = source;
        // The parameters are cleared first, so only p0 is set and a code put earlier leaves
        // nothing behind.
        key.Params = {};
        key.Params[0] = p0;
    }
    core::Project project;
    engine::ProtocolList library;
    core::KeyNameStore names;
};

} // namespace ir::main::test

/*
 * Helpers shared by the macro models: they read macro tabs from the model's key table, turn
 * protocol ids and parameter cells into stored values and back, list the keys of a slot that hold
 * a protocol, and flag hand edits. Every index into the library, a slot or a key vector is checked
 * first. Out-of-range input therefore yields an empty result, nullopt, 0 or false.
 */
#include "main/models/MacroSteps.h"

#include "base/TextCodec.h"
#include "base/TextTrim.h"
#include "core/ModelRecord.h"
#include "core/SlotQueries.h"
#include "engine/DigitHelpers.h"
#include "engine/FormatQueries.h"

#include <algorithm>
#include <cctype>

namespace ir::main {

namespace {

// Returns nullptr for a negative or past-end index; callers turn that into an empty list or 0.
const engine::ProtocolFormat* FormatAt(const engine::ProtocolList& library, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= library.size()) return nullptr;
    return library[static_cast<std::size_t>(index)].format.get();
}

} // namespace

std::vector<MacroKeyTab> macroKeyTabs(const core::Project& project) {
    std::vector<MacroKeyTab> tabs;
    // Example: a macro key with KeyId 60 gets base 3, so its steps are slot keys 3, 11, 19, 27 and
    // 35.
    const std::size_t last = std::min<std::size_t>(project.KeysPerGrid, project.Keys.size());
    for (std::size_t i = 0; i < last; ++i) {
        const core::ModelTableKey& key = project.Keys[i];
        if (key.Kind != core::kKeyKindMacro) continue;
        tabs.push_back({key.Name, static_cast<std::int32_t>(i),
                        static_cast<std::int32_t>(key.KeyId) - kFirstMacroKeyId});
    }
    return tabs;
}

std::string completeProtocolId(std::string_view text) {
    const std::string_view id = base::Trim(text, base::kCWhiteSpace);
    // Only a trimmed length of exactly four gets the prefix, so "abcd" becomes "PIDabcd"; any
    // other length, empty included, is returned trimmed but otherwise unchanged.
    if (id.size() == 4) return "PID" + std::string(id);
    return std::string(id);
}

std::optional<std::int32_t> parseHexParam(std::string_view text) {
    const std::string_view digits = base::Trim(text, base::kCWhiteSpace);
    // Nine or more digits could overflow 32 bits and are refused. No sign or 0x prefix passes the
    // isxdigit test.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : base::upperAscii(c) - 'A' + 10;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    // The bits are kept, so "FFFFFFFF" is stored as -1.
    return static_cast<std::int32_t>(value);
}

std::vector<std::string> paramTexts(const core::SlotKey& key, const engine::ProtocolList& library) {
    std::vector<std::string> texts;
    const engine::ProtocolFormat* format = FormatAt(library, key.LibIndex);
    if (format == nullptr) return texts;
    const engine::UserParameters params = engine::GetTrueParams(*format, false);
    const std::int32_t base = engine::GetDigitBase(*format);
    // Both limits apply: a protocol with more user parameters than kSlotKeyParams shows only the
    // first kSlotKeyParams.
    for (std::size_t i = 0; i < params.size() && i < core::kSlotKeyParams; ++i) {
        // The stored value is 32 bits; shown unsigned so that values of 0x80000000 and up survive.
        const auto value = static_cast<std::int64_t>(static_cast<std::uint32_t>(key.Params[i]));
        std::string text = engine::FieldToHex(params[i].digitCount, base, false, value);
        // A value wider than its field is shown whole rather than cut to the field's digits.
        const std::string whole = engine::IntToBaseStr(16, 0, value);
        if (whole.size() > text.size()) text = whole;
        texts.push_back(text);
    }
    return texts;
}

std::int32_t paramCountOf(const engine::ProtocolList& library, std::int32_t libIndex) {
    const engine::ProtocolFormat* format = FormatAt(library, libIndex);
    if (format == nullptr) return 0;
    // The cap keeps setParamText from indexing past Params.
    return std::min<std::int32_t>(engine::CountTrueParams(*format),
                                  static_cast<std::int32_t>(core::kSlotKeyParams));
}

bool hasRawWave(const core::Project& project, std::int64_t slot, std::int64_t key) {
    if (!core::IsSlotIndex(slot) || key < 0) return false;
    const auto& waves = project.SlotWaves[static_cast<std::size_t>(slot)];
    return static_cast<std::size_t>(key) < waves.size() &&
           waves[static_cast<std::size_t>(key)].durations01us.size() >= 2;
}

void markSlotEdited(core::Project& project, std::int64_t slot) {
    if (core::IsSlotIndex(slot)) project.SlotState[static_cast<std::size_t>(slot)] = core::kSlotEdited;
    // HistoryMark is reset even when the slot index is not valid.
    project.HistoryMark = -1;
}

std::string fitSource(std::string_view text) {
    return core::FitShortString(text, core::kSourceCapacity);
}

std::vector<SourceKeyItem> protocolKeysOfSlot(const core::Project& project, std::int64_t slot) {
    std::vector<SourceKeyItem> items;
    if (!core::IsSlotIndex(slot)) return items;
    const auto& keys = project.SlotKeys[static_cast<std::size_t>(slot)];
    // Model key i is slot key i; a key is listed only when it is shown, exists in the slot and has
    // a protocol index.
    for (std::size_t i = 0; i < project.Keys.size(); ++i)
        if (project.Keys[i].Shown != 0 && i < keys.size() && keys[i].LibIndex >= 0)
            items.push_back({project.Keys[i].Name, static_cast<std::int32_t>(i)});
    if (project.SplitModel != 0) {
        const std::size_t k = project.KeysPerGrid;
        // The range is inclusive: with KeysPerGrid 40, slot keys 40 to 80 are checked, each gated
        // by the Shown flag of model key i - 40, and they are listed by their source texts.
        for (std::size_t i = k; i <= 2 * k; ++i)
            if (i - k < project.Keys.size() && project.Keys[i - k].Shown != 0 && i < keys.size() &&
                keys[i].LibIndex >= 0)
                items.push_back({keys[i].Source, static_cast<std::int32_t>(i)});
    }
    return items;
}

} // namespace ir::main

#pragma once
// The current project: the loaded remote model (key table, tabs, device slots) and, per slot, the
// code set placed on it. Tab t shows slot 2t (code slot, upper grid) and slot 2t + 1 (learning
// slot, lower grid). Texts are UTF-8; a text field holds at most as many GB18030 bytes as the
// capacity its comment names, so it fits the ShortString it is written into.

#include "engine/IrTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kSlotCount = 10; // slot arrays; a model uses 2 x TabCount of them
inline constexpr std::size_t kMaxTabs = kSlotCount / 2;
inline constexpr std::size_t kKeyIdMapsPerSlot = 8;
inline constexpr std::size_t kSlotKeyParams = 8;

inline constexpr std::uint8_t kNoKeyIdMap = 255;    // KeyIdMap: the default KeyIDs are used
inline constexpr std::int16_t kKeyIdNotMapped = -1; // KeyIdMaps entry, 0xFFFF as stored
// A key without a KeyID: -1 as a signed value, 65535 as the unsigned 16-bit one.
inline constexpr std::int32_t kNoKeyId = -1;
inline constexpr std::int32_t kNoKeyIdUnsigned = 0xFFFF;

// SlotState values.
inline constexpr std::uint8_t kSlotFactoryOrEmpty = 0;
inline constexpr std::uint8_t kSlotFixedSet = 1;
inline constexpr std::uint8_t kSlotEdited = 2;
inline constexpr std::uint8_t kSlotFromFile = 3;

// Capacities (GB18030 bytes) of the ShortString fields.
inline constexpr std::size_t kSlotBrandCapacity = 16;
inline constexpr std::size_t kSlotModelCapacity = 16;
inline constexpr std::size_t kSlotDeviceCapacity = 8;
inline constexpr std::size_t kSlotCodeNumberCapacity = 8;
inline constexpr std::size_t kSlotNameCapacity = 16;
inline constexpr std::size_t kNetKeyNameCapacity = 18;
inline constexpr std::size_t kSourceCapacity = 32;
inline constexpr std::size_t kProtocolIdCapacity = 8;
inline constexpr std::size_t kDescriptionCapacity = 32;

using KeyIdMapTable = std::array<std::array<std::int16_t, kKeyIdMapsPerSlot>, kSlotCount>;
KeyIdMapTable NoKeyIdMaps();

// One key of the model's key table.
struct ModelTableKey {
    std::uint8_t KeyId = 0;
    std::int16_t DefaultKeyId = kNoKeyId;
    std::string Name; // capacity 18
    std::uint8_t Shown = 0;
    std::int8_t Kind = -1; // kKeyKind* of ModelRecord.h
    std::uint8_t Learnable = 0;
    // Per slot and map, the KeyID the key sends under that map; kKeyIdNotMapped = not remapped.
    KeyIdMapTable KeyIdMaps = NoKeyIdMaps();

    bool operator==(const ModelTableKey&) const = default;
};
using ModelTableKeys = std::vector<ModelTableKey>;

// The code of one key in one slot.
struct SlotKey {
    std::string Source;         // capacity 32: key name of the code set, learned key, ...
    std::int32_t LibIndex = -1; // protocol in ProtocolLib; -1 = none
    std::string ProtocolId;     // capacity 8, "PID0051"
    std::string Description;    // capacity 32
    std::array<std::int32_t, kSlotKeyParams> Params{};
    std::int16_t MacroDelay = 0;   // ms, a macro step's delay
    std::uint8_t MacroEnabled = 0; // slot 0, macro keys: the macro function is on

    bool operator==(const SlotKey&) const = default;
};
using SlotKeyList = std::vector<SlotKey>;

template <typename T> using PerSlot = std::array<T, kSlotCount>;

struct Project {
    std::uint16_t ModelId = 0;
    std::uint8_t KeysPerGrid = 0;
    std::uint8_t KeyEntryCount = 0;
    PerSlot<std::int16_t> CodeSetId = filled<std::int16_t>(-1);
    PerSlot<std::string> Brand{};      // capacity 16
    PerSlot<std::string> Model{};      // capacity 16
    PerSlot<std::string> Device{};     // capacity 8
    PerSlot<std::string> CodeNumber{}; // capacity 8
    PerSlot<std::uint8_t> SlotState{};
    std::uint8_t SlotCount = 0; // 2 x TabCount
    std::uint8_t TabCount = 0;
    PerSlot<std::string> SlotName{}; // capacity 16
    std::uint8_t SplitCount = 0;
    std::uint8_t LearnableKeyCount = 0;
    ModelTableKeys Keys;
    PerSlot<SlotKeyList> SlotKeys{};       // same index as Keys
    PerSlot<engine::RawWaves> SlotWaves{}; // empty, or exactly as long as the slot's keys
    std::uint8_t DeviceType = 0;
    std::uint8_t SplitModel = 0;
    std::int32_t HistoryMark = 0; // -1 after a load or edit, 0 once the history holds it
    std::uint8_t HasMacroKeys = 0;
    std::uint8_t HasLearnableSpecialKey = 0;
    PerSlot<std::uint8_t> KeyIdMap = filled<std::uint8_t>(kNoKeyIdMap);
    std::string PrintName;
    std::uint8_t ModelType = 0;
    PerSlot<std::vector<std::uint8_t>> SlotPhoto{}; // JPEG bytes of the user's remote
    engine::UInt32List ModelTable1;
    engine::UInt16List ModelTable2;
    std::int32_t FixedCodeCount = 0;
    std::uint8_t DefaultCodePage = 0;

    // Field by field, raw waves by carrier and durations.
    bool operator==(const Project& other) const;

  private:
    template <typename T> static PerSlot<T> filled(T value) {
        PerSlot<T> a;
        a.fill(value);
        return a;
    }
};

inline bool IsSlotIndex(std::int64_t slot) {
    return slot >= 0 && slot < static_cast<std::int64_t>(kSlotCount);
}

// The slot's keys that have a model key (both lists may be out of step in a record filled from
// outside data); 0 for a slot index outside 0 .. 9.
std::size_t PlaceableKeyCount(const Project& info, std::int64_t slot);

// Text cut so that it fits a ShortString of the capacity; ASCII that fits is returned as it is.
std::string FitShortString(std::string_view utf8, std::size_t capacity);

} // namespace ir::core

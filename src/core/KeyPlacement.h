#pragma once
// Placing a code set's key list on the keys of one slot. A list key goes to the model key that
// sends its KeyID (under the slot's KeyID map, then by default KeyID), else to the model key that
// lists its name as an alias, that has its name, whose alias record holds its name, whose
// key-name column holds its name, and finally to the first free key; list keys left over are
// dropped. AssignKeysByName gives the first free key only to keys of unknown function: a key
// whose KeyID names a key-name column, or whose name is a key name or alias, is left out rather
// than put on a key that does something else. A list key without a KeyID (KeyIndex -1 or 65535)
// takes no part in the KeyID passes, and a model key without one is never found by KeyID, so such
// keys never all land on one key.
//
// "Free" means the key has no code in the slot at that moment. The KeyID passes and the pass over
// the model keys' own alias records take any key; the passes after them keep to the slot's kind
// of keys: slot 0 takes only keys that are not learnable, slot 1 only learnable keys, slots
// 2 .. 9 any key.

#include "core/CodeKey.h"
#include "core/KeyNameStore.h"
#include "core/Project.h"
#include "engine/EngineState.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ir::core {

// KeyIndex of the first step of macro number 0 (key id 57); step s of macro t is index t + 8 s.
inline constexpr std::int32_t kFirstMacroKeyId = 57;
inline constexpr std::int32_t kMacroCount = 8;
inline constexpr std::int32_t kMacroSteps = 5;
// MatchKeysToTable: an entry's KeyId while no list key is matched to it.
inline constexpr std::uint8_t kTableEntryFree = 255;

class KeyPlacement {
  public:
    KeyPlacement(Project& info, const KeyNameStore& names, const engine::ProtocolList& library);

    // Clears the slot (macro keys keep their codes) and places the list by KeyID, then by name.
    // Sets each list key's Placed flag; keys of a known function the model lacks stay unplaced.
    // On a learning slot a list key that lands on a key that is not learnable stays unplaced too
    // (no Program writes it from there); the names of those keys are returned, each once.
    std::vector<std::string> AssignKeysByName(CodeKeys& keys, std::int64_t slot);
    // The same without the KeyID passes; the alias pass visits only the slot parity's keys (not
    // learnable on even slots, learnable on odd ones).
    void ArrangeSlotKeys(CodeKeys& keys, std::int64_t slot);
    // Clears the slot and stores each list key at the model key its KeyIndex names; a later key
    // with the same index wins.
    void AssignKeysByIndex(const CodeKeys& keys, std::int64_t slot);
    // Without clearing: every list key whose KeyIndex is a step of one of the model's macro keys
    // (kind -2, key id 57 .. 64) is stored at that index of the slot.
    void AssignMacroKeys(const CodeKeys& keys, std::int64_t slot);
    // Table holds copies of model keys with KeyId 255 and Kind = the model-key index each stands
    // for. The passes of AssignKeysByName match list keys to entries instead of storing them: an
    // entry's KeyId becomes the index of its list key. Only the first 255 list keys take part.
    void MatchKeysToTable(CodeKeys& keys, std::int64_t slot, ModelTableKeys& table);

    // The model key that sends KeyIndex in the slot (Mapped: under the slot's map only; not
    // Mapped: by default KeyID, keys remapped in the slot left out); on an odd slot of a model
    // with learnable or split keys the last such key, else the first; -1 when none.
    std::int32_t FindKeyByKeyId(std::int64_t keyIndex, bool mapped, std::int64_t slot) const;
    // The first list key not yet placed whose trimmed name is one of model key K's alias-record
    // names; -1 when none.
    std::int32_t FindKeyForModelKey(const CodeKeys& keys, std::int64_t k) const;

  private:
    Project& info_;
    const KeyNameStore& names_;
    const engine::ProtocolList& library_;
};

} // namespace ir::core

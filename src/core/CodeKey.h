#pragma once
// One key of a code set as it travels between the databases, files, the code chooser and the key
// placement. Keys are copied by value; the raw wave's durations go with the copy.

#include "engine/IrTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kKeyNameCapacity = 64; // ShortString[64] wherever a key is stored
inline constexpr std::size_t kKeyParamCount = 8;

struct CodeKey {
    std::string Name; // UTF-8; at most 64 bytes once encoded
    // Index of the key's protocol in the protocol library; -1 = the key is a raw wave.
    std::int32_t LibIndex = -1;
    // KeyID column (databases), the number of a device-text key line, or the model key's default
    // KeyID for keys exported from a slot; -1 when the source gives none.
    std::int32_t KeyIndex = -1;
    std::array<std::int64_t, kKeyParamCount> Params{}; // 0 beyond the protocol's parameters
    engine::RawWave Wave;                              // empty durations unless LibIndex is -1
    std::uint8_t Placed = 0;                           // scratch flag of the placement passes
};
using CodeKeys = std::vector<CodeKey>;

} // namespace ir::core

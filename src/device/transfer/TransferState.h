#pragma once
// What a transfer leaves behind for the main window: the block-mode bytes (device address 8 on
// chips of type 3, one per learning group), the chip type, the learning blocks read and where
// the key records begin in the bytes read. Written by the programming thread, read after the
// transfer dialog has closed.

#include "engine/IrTypes.h"

#include <array>
#include <cstdint>
#include <string>

namespace ir::device {

using engine::ByteArray;

inline constexpr std::uint8_t kModeFixedProgram = 0xB4;
inline constexpr std::uint8_t kModeProgramLearn = 0xC3;
inline constexpr std::uint8_t kModeProgramProgram = 0xD2;
inline constexpr std::uint8_t kModeFixedLearn = 0xE1;

struct TransferState {
    std::int32_t ExtKeyAreaPos = 0;
    bool IgnoreExtKeys = false;
    std::array<std::uint8_t, 4> BlockModes{};
    std::array<std::uint8_t, 4> DeviceBlockModes{};
    std::int32_t WorkModeIndex = 0;
    std::int32_t ChipType = 0;
    ByteArray LearnMemory;
};

// "Fixed+Program" and the others, as the device information shows them.
std::string BlockModeName(std::uint8_t mode);
// Chip type from identification bytes 0 and 1; 0 when unknown or too short.
std::int32_t ChipTypeFromInfo(const ByteArray& info);

} // namespace ir::device

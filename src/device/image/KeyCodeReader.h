#pragma once
// Reading a key code template back: one key's carrier and waveform from the compiled template
// and the key's bytes, as the read-back of a short image and the check of a test send need it.

#include "engine/IrTypes.h"

#include <cstdint>
#include <span>

namespace ir::device {

struct KeyCodeWave {
    std::int32_t carrierHz = 0;
    engine::Int32List waveUs; // spaces negative, not merged; empty when unreadable
};

// compiled: the template's compiled bytes (without the CompiledEntry length byte). The wave is empty
// when a block, the stream or a key value lies beyond the bytes given, or a digit has no symbol.
KeyCodeWave KeyCodeToWave(std::span<const std::uint8_t> keyBytes, std::span<const std::uint8_t> compiled);

} // namespace ir::device

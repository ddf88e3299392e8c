#pragma once
// What the read-back of an image (ChipImageDecoder, ShortImageDecoder) does with each key: the
// protocol number the image names becomes a library id, a waveform read back becomes the
// recognition input, and a recognised result becomes the key's code.

#include "core/Project.h"
#include "engine/IrTypes.h"

#include <cstdint>
#include <string>

namespace ir::device {

inline constexpr const char* kReadBackCodeNumber = "null";

// "PID" and the number in four digits: 51 gives "PID0051".
std::string ProtocolIdOfNumber(std::uint16_t number);

// Same-sign durations merged (a leading space and the last space dropped), in 0.1 us.
engine::Int32List RecognitionWave(const engine::Int32List& waveUs);

// The key takes the protocol, its id and description, and parameters 0..7 (the rest 0).
void SetKeyCode(core::SlotKey& key, std::int32_t libIndex, const std::string& protocolId,
                const std::string& description, const engine::Int32List& params);
// The same from a recognition result: its parameters that are not toggles.
void SetKeyCode(core::SlotKey& key, const engine::RecognitionResult& result);

} // namespace ir::device

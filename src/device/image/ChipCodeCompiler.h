#pragma once
// Compiling one used protocol of an image: a working copy of its format is prepared for the
// chip, compiled into the chip protocol code, and the key bytes of its keys are made.

#include "device/image/ChipProtocolCode.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>

namespace ir::device {

// Carrier the chip sends unmodulated formats on, with marks of kUnmodulatedMarkUs.
inline constexpr std::int32_t kUnmodulatedCarrierHz = 33623;
inline constexpr std::int32_t kUnmodulatedMarkUs = 13;

// Makes `format` (a copy) ready for the chip. Alternating ones (symbol list 2 blank, list 3
// filled) get list 3 copied into list 2; the result says whether that happened. An unmodulated
// format is moved onto kUnmodulatedCarrierHz: every mark becomes 13 us and the spaces take over
// the time the first mark of their symbol lost (the multiplier is folded into the symbols).
bool PrepareChipFormat(engine::ProtocolFormat& format);

// A duration list as the chip sends it unmodulated: marks of kUnmodulatedMarkUs, spaces moved by
// the time the list's first mark lost. For the frames' own digit lists, which PrepareChipFormat
// leaves as they are; blank and unreadable texts stay.
std::string UnmodulatedList(const std::string& text);

// Compiles used.workIndex of the working list: the chip protocol code into used.chipCode and the
// key bytes of every key. False when the entry is missing or the format cannot be compiled.
bool CompileUsedProtocol(engine::FormatDecoder& decoder, engine::ProtocolList& workList, UsedProtocol& used,
                         std::int32_t modelType, std::int32_t modelId);

} // namespace ir::device

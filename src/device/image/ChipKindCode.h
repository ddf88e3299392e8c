#pragma once
// The kind byte of a chip protocol code and the rule that says whether a format can be compiled
// into one at all. The kind byte is the frame code followed by the symbol code, eight characters
// of 0 and 1 read as a base-2 number.

#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"

#include <cstdint>
#include <string>

namespace ir::device {

// Symbol lists counted from list 0 up to the first blank one.
std::int32_t ConsecutiveSymbolCount(const engine::ProtocolFormat& format);
// The first `count` symbol lists parsed (a list that does not parse gives an empty symbol).
engine::DurationGroups ParseSymbols(const engine::ProtocolFormat& format, std::int32_t count);

// "0000" no repeat frame, "1001" a plain frame after a repeat frame, "0010" some frames repeat,
// "0001" all frames repeat.
std::string GetFrameKindCode(const engine::ProtocolFormat& format);

struct SymbolKindCode {
    std::string code; // four characters, or empty when the symbols fit no code
    std::int32_t kind = 0;
};
SymbolKindCode GetSymbolKindCode(const engine::ProtocolFormat& format);

bool IsChipCodable(const engine::ProtocolFormat& format);

} // namespace ir::device

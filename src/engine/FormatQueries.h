#pragma once
// Questions about a protocol format that the decoder, encoder and views share: user parameters,
// symbol counts and digit bases, and how frames and fields resolve their references.

#include "engine/internal/FieldQueries.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"

#include <cstdint>
#include <string_view>

namespace ir::engine {

// User parameters in tree order (toggle fields only when withToggle).
UserParameters GetTrueParams(const ProtocolFormat& format, bool withToggle);
std::int32_t CountTrueParams(const ProtocolFormat& format);
// Non-blank symbol lists among the 16.
std::int32_t SymbolCount(const ProtocolFormat& format);
std::int32_t GetBitsPerDigit(const ProtocolFormat& format);
std::int32_t GetDigitBase(const ProtocolFormat& format);
// The same with SymbolCount(format) already counted.
std::int32_t GetDigitBase(const ProtocolFormat& format, std::int32_t symbolCount);
bool HasSingleDurationSymbol(const ProtocolFormat& format);
std::uint8_t GetDigitOrder(const ProtocolFormat& format);
// ResolveFrame and ResolveField through the format's own search (FieldQueries.h has the indexed ones).
ResolvedFrame ResolveFrame(const ProtocolFormat& format, const FormatNode& frame);
ResolvedField ResolveField(const ProtocolFormat& format, const FormatNode& field);

} // namespace ir::engine

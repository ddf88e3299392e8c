#pragma once
// The field list a chip protocol code is compiled from, and the value bytes of its data fields,
// shared by the protocol code (constant values) and the key bytes (varying values).
//
// Value bytes of a data field: the sent digits, complemented when the format's two symbols are
// stored swapped, reversed unless the format sends the least significant digit first, then for
// alternating ones the base-4 mapping, for 5 to 15 symbols one hexadecimal digit per digit; then
// the low ceil(digits x bits per digit / 8) bytes, least significant first.

#include "device/image/FormatWalk.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ir::device {

// How the digits of one compiled protocol are stored.
struct ChipDigitLayout {
    std::int32_t symbolCount = 2;  // symbol lists counted from list 0 to the first blank one
    std::int32_t bitsPerDigit = 1; // 1 (2 symbols), 2 (4 symbols), 4 (5 to 16 symbols)
    std::int32_t valueBase = 2;    // base the values are written in: 2, 4, 8 or 16
    bool lsbFirst = false;         // the format sends the least significant digit first
    bool inverted = false;         // the two symbols are stored swapped, so digits are complemented
    bool alternating = false;      // binary values whose ones alternate between symbols 1 and 3
};

// Base of the values of a format whose symbol lists run from 0 to symbolCount - 1 (the engine's
// digit base); alternating ones are binary.
std::int32_t ChipValueBase(std::int32_t symbolCount, bool alternating);

namespace chipcode {

// One walked field of the protocol.
struct ChipField {
    bool data = false;
    bool toggle = false;       // data: the source is a toggle field
    bool alternatives = false; // fixed: the text holds "|"
    bool repeat = false;       // the frame's repeat flag
    std::uint8_t frameIndex = 0;
    bool constant = false; // data: the value is the same in every key
    std::int32_t digitCount = 0;
    std::int32_t periodUs = 0; // fixed: the frame period
    std::string fixedText;     // fixed: the waveform text
    std::int32_t fieldCounter = 0;
    std::uint64_t value = 0;       // data: the digits sent
    std::int32_t digitsBefore = 0; // data: digits of the frame's earlier data fields
};

// The walk of a format and the position of each user parameter (toggles left out), which stay
// as they are while only the field values change, key after key.
struct ChipFieldWalk {
    std::vector<WalkedField> walk;
    std::unordered_map<const engine::FormatNode*, std::size_t> parameters;
};
ChipFieldWalk PrepareChipFieldWalk(const engine::ProtocolFormat& format);

// Walks the format (whose field records hold one key's values) in tree order. constantParams
// holds one flag per user parameter (toggles left out), in tree order.
std::vector<ChipField> BuildChipFieldList(const engine::ProtocolFormat& format,
                                          const std::vector<bool>& constantParams,
                                          const ChipDigitLayout& layout);
// The same over a prepared walk of the format.
std::vector<ChipField> BuildChipFieldList(const ChipFieldWalk& walk, const std::vector<bool>& constantParams,
                                          const ChipDigitLayout& layout);

// The bytes one key carries: those of the list's data entries that are neither toggles nor
// constant, in order, without building the list (an image build does this for every key).
void AppendKeyValueBytes(engine::ByteArray& out, const ChipFieldWalk& walk,
                         const std::vector<bool>& constantParams, const ChipDigitLayout& layout);
// Bytes of a data entry's value; false when they would need more than 64 bits.
bool AppendChipValueBytes(engine::ByteArray& out, const ChipField& entry, const ChipDigitLayout& layout);

} // namespace chipcode

} // namespace ir::device

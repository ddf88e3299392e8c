#pragma once
// Which of our protocols legitimately decode a signal of a public collection, and the parameter
// values each must give back, worked out from the collection's own numbering. This is the one
// table the recognition tests compare with; every protocol name the collections use has a row.
//
// A row maps (collection, protocol name) to our protocol ids. Each id comes with the values its
// format's user parameters must hold, in the format's parameter order, toggle fields left out.
// A value is a partly known bit pattern: bits outside its mask were not stated (a toggle the
// Flipper file does not give, a command a raw signal does not state) and match anything.
//
// Numberings, in short (the .cpp has the details):
//   NEC family      the four bytes in the order sent; Flipper NEC address A = (A, ~A), NECext =
//                   low byte, high byte; commands likewise. IRremote prints an 8-bit address when
//                   the second byte is its inverse (NEC) or its copy (Samsung), else 16 bits.
//   Samsung32       4.5 ms leader: only the NECx/Samsung formats (PID0200-0204) count.
//   RC5 / RC5X      our first parameter is field bit * 2 + toggle; Flipper RC5X and IRremote
//                   commands 64-127 have the field bit 0.
//   Sony            widths by the collection's bit count; 20-bit device = D (5 bits) + 32 * S.
//   Kaseikyo        the six bytes: vendor (2), parity nibble + genre/address nibble, ...
//                   Panasonic (vendor 0x2002) reads as PID0224 with D, S, F = bytes 2, 3, 4.
//   Denon / Sharp   D = address, F = command, told apart by the two extension bits.
//   BoseWave        IRremote sends the command least significant bit first, the published Bose
//                   format reads it most significant bit first: our F is the bit-reversed command.

#include "engine/IrTypes.h"
#include "support/Capture.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ir::testsupport {

// (actual & mask) == (value & mask); mask 0: not stated, anything matches.
struct ExpectedValue {
    std::int64_t value = 0;
    std::uint64_t mask = ~std::uint64_t{0};
};

// One protocol of ours that decodes the signal as the collection states it.
struct ExpectedDecode {
    std::string protocolId;
    // The format's user parameters in order, toggle fields left out; empty when the collection
    // states no values at all.
    std::vector<ExpectedValue> values;
};

// The public face of one row of the table.
struct ProtocolRow {
    std::string source;                   // Capture::source
    std::string protocol;                 // the collection's name for it
    std::vector<std::string> protocolIds; // every id the row can name, in the row's order
    std::string note;                     // why no id fits, or what to know about the mapping
};

// Every row of the table.
const std::vector<ProtocolRow>& protocolRows();
// The row of a collection's protocol name; nullptr when the table has none.
const ProtocolRow* findProtocolRow(const std::string& source, const std::string& protocol);

// The ids that legitimately decode a signal of the collection with these stated values (Capture's
// lower-case names: address, command, extra, toggle, raw-data, bits, mode), best first: the first
// is the format a Flipper parsed signal is encoded with. Empty when the row has no format or none
// of its formats can carry these values (and when there is no row).
std::vector<ExpectedDecode> expectedDecodes(const std::string& source, const std::string& protocol,
                                            const std::map<std::string, std::int64_t>& stated);
std::vector<ExpectedDecode> expectedDecodes(const Capture& capture);
std::vector<ExpectedDecode> expectedDecodes(const ParsedSignal& signal);

// The values of a result's user parameters, toggle fields left out.
std::vector<std::int64_t> resultValues(const engine::RecognitionResult& result);
// The values to encode an expected decode with: stated bits, the rest 0.
engine::Int32List encodeValues(const ExpectedDecode& expected);

// True when the result is one of the expected decodes with the expected values.
bool matchesExpected(const std::vector<ExpectedDecode>& expected, const engine::RecognitionResult& result);
bool matchesExpected(const ExpectedDecode& expected, const engine::RecognitionResult& result);

} // namespace ir::testsupport

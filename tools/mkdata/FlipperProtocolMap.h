#pragma once
// How a collection signal's protocol, address and command become one of our protocols and its
// parameter values: data-src/factory/protocols.txt.
//
//   [flipper NECext]                       one section per protocol name of the collection
//   PID0051  a0:8  a8:8  c0:8  c8:8=~c0:8  a row: our protocol id, one value per user parameter
//   PID0295  a0:8  a8:8  c0:8  c8:8        of that format (toggle fields left out), in order,
//                                          then conditions (cells holding "=")
//
// A value is bit pieces joined by ",", the least significant piece first:
//   aLO:W   W bits of the address from bit LO      cLO:W   the same of the command
//   N:W     the number N (decimal, or hex with 0x) in W bits
// A "~" before a piece inverts its W bits. A value is at most 32 bits wide. A condition
// "VALUE=VALUE" compares two values of the same width.
// A row applies to a signal when its conditions hold and every address and command bit that no
// piece of the row reads is 0, so a row never drops a bit the signal states. Rows are tried in
// the order given.

#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::mkdata {

struct BitPiece {
    enum class Source : std::uint8_t { Address, Command, Number };
    Source source = Source::Number;
    std::uint32_t low = 0; // first bit read (address and command)
    std::uint32_t width = 0;
    std::uint64_t number = 0; // Number
    bool inverted = false;
};

struct BitValue {
    std::vector<BitPiece> pieces; // least significant first
    std::uint32_t width() const;
    std::uint64_t evaluate(std::uint32_t address, std::uint32_t command) const;
    // The address or command bits the value reads.
    std::uint64_t readMask(BitPiece::Source source) const;
};

struct BitCondition {
    BitValue left;
    BitValue right;
};

struct ProtocolRow {
    std::string protocolId;
    std::vector<BitValue> params;
    std::vector<BitCondition> conditions;
    std::int32_t line = 0;
    // The parameter values for the signal; nullopt when the row does not apply to it.
    std::optional<std::vector<std::uint32_t>> valuesFor(std::uint32_t address, std::uint32_t command) const;
};

struct FlipperProtocolMap {
    std::string file;
    std::map<std::string, std::vector<ProtocolRow>> rows; // by the collection's protocol name
    // The rows of a protocol name (compared exactly); nullptr when the table has none.
    const std::vector<ProtocolRow>* find(std::string_view protocol) const;
};

// Throws DataSourceError (file and line) for a malformed section, row, value or condition.
FlipperProtocolMap ReadFlipperProtocolMap(std::string_view text, const std::string& file);
// Throws DataSourceError unless every row names a protocol of the library with exactly as many
// user parameters (toggle fields left out) as the row gives values, at most eight, and no value
// is wider than its parameter's digits hold.
void CheckFlipperProtocolMap(const FlipperProtocolMap& map, const engine::ProtocolList& library);

} // namespace ir::mkdata

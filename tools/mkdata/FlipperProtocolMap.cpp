/*
 * Reads protocols.txt into a map from a collection protocol name to its rows in file order, and
 * evaluates those rows against a signal's address and command. Parsing runs section, row, value,
 * piece; widths and ranges are checked as each part is read, and each fault becomes a
 * DataSourceError with file and line. valuesFor uses evaluate to test conditions and build the
 * parameter values, and readMask to refuse a signal with a set bit that no piece reads.
 * CheckFlipperProtocolMap is a separate pass, run against the protocol library.
 */
#include "FlipperProtocolMap.h"

#include "DataSourceError.h"
#include "SourceDocument.h"
#include "core/KeysDataFile.h"
#include "engine/FormatQueries.h"

#include <algorithm>
#include <charconv>

namespace ir::mkdata {

namespace {

// Address and command are 32-bit words, and a value must fit a 32-bit parameter.
constexpr std::uint32_t kSignalBits = 32;
constexpr std::uint32_t kValueBits = 32;
constexpr std::string_view kSectionPrefix = "flipper ";

// Shifting a 64-bit one by 64 is undefined, so that width is handled apart; widthMask(8) is 0xFF.
std::uint64_t widthMask(std::uint32_t width) {
    return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
}

// "0x1F" gives 31 and "31" gives 31. "0x" alone is too short for the prefix test, so it is read as
// decimal and fails at 'x'. Empty text, signs, trailing characters and numbers beyond 64 bits all
// fail.
std::optional<std::uint64_t> parseNumber(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "~a8:8", "c0:10", "0x2:4".
std::optional<BitPiece> parsePiece(std::string_view text, std::string& error) {
    // "~a8:8" gives an inverted 8-bit address piece from bit 8, and "0x2:4" gives the number 2 in
    // 4 bits. Rejecting a colon at position 0 guarantees that head is non-empty, which the front()
    // calls below rely on.
    BitPiece piece;
    if (!text.empty() && text.front() == '~') {
        piece.inverted = true;
        text.remove_prefix(1);
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        error = "a piece is aLOW:WIDTH, cLOW:WIDTH or NUMBER:WIDTH";
        return std::nullopt;
    }
    const auto width = parseNumber(text.substr(colon + 1));
    if (!width || *width == 0 || *width > kValueBits) {
        error = "a piece is 1 .. 32 bits wide";
        return std::nullopt;
    }
    piece.width = static_cast<std::uint32_t>(*width);
    const std::string_view head = text.substr(0, colon);
    if (head.front() == 'a' || head.front() == 'c') {
        piece.source = head.front() == 'a' ? BitPiece::Source::Address : BitPiece::Source::Command;
        const auto low = parseNumber(head.substr(1));
        // The piece must end within bit 31: "a28:8" fails because 28 + 8 = 36.
        if (!low || *low + piece.width > kSignalBits) {
            error = "address and command pieces lie within bits 0 .. 31";
            return std::nullopt;
        }
        piece.low = static_cast<std::uint32_t>(*low);
        return piece;
    }
    const auto number = parseNumber(head);
    // The number must fit its width: "5:2" fails, since 5 is 0b101 and the mask is 0b11.
    if (!number || (*number & ~widthMask(piece.width)) != 0) {
        error = "'" + std::string(head) + "' is no number of " + std::to_string(piece.width) + " bits";
        return std::nullopt;
    }
    piece.number = *number;
    return piece;
}

// Splits at commas, least significant piece first; an empty piece from ",," fails in parsePiece.
// Because each piece may be 32 bits wide, the sum is checked afterwards: "a0:24,c0:16" is 40 bits
// and fails.
BitValue parseValue(std::string_view text, const std::string& file, std::int32_t line) {
    BitValue value;
    while (true) {
        const std::size_t comma = text.find(',');
        std::string error;
        const auto piece = parsePiece(text.substr(0, comma), error);
        if (!piece)
            throw DataSourceError(file, line, "'" + std::string(text.substr(0, comma)) + "': " + error);
        value.pieces.push_back(*piece);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (value.width() > kValueBits) throw DataSourceError(file, line, "a value is at most 32 bits wide");
    return value;
}

// The first cell is the protocol id, then plain values, then cells holding "=". A condition splits
// at its first "=", and both of its sides must have the same width.
ProtocolRow parseRow(const SourceRow& source, const std::string& file) {
    ProtocolRow row;
    row.line = source.line;
    if (source.cells.size() < 2)
        throw DataSourceError(file, source.line, "a row is a protocol id and its values");
    row.protocolId = source.cells[0];
    for (std::size_t i = 1; i < source.cells.size(); ++i) {
        const std::string& cell = source.cells[i];
        const std::size_t equals = cell.find('=');
        if (equals == std::string::npos) {
            if (!row.conditions.empty())
                throw DataSourceError(file, source.line, "the values come before the conditions");
            row.params.push_back(parseValue(cell, file, source.line));
            continue;
        }
        BitCondition condition{parseValue(std::string_view(cell).substr(0, equals), file, source.line),
                               parseValue(std::string_view(cell).substr(equals + 1), file, source.line)};
        if (condition.left.width() != condition.right.width())
            throw DataSourceError(file, source.line, "'" + cell + "' compares values of different widths");
        row.conditions.push_back(std::move(condition));
    }
    if (row.params.empty()) throw DataSourceError(file, source.line, "a row gives at least one value");
    return row;
}

} // namespace

std::uint32_t BitValue::width() const {
    std::uint32_t width = 0;
    for (const BitPiece& piece : pieces)
        width += piece.width;
    return width;
}

// Each piece's bits go above those of the pieces before it. "a0:8,c0:8" with address 0x07 and
// command 0x1A gives 0x1A07. Masking after the inversion keeps only W bits, so "~c0:8" with
// command 0x1A gives 0xE5.
std::uint64_t BitValue::evaluate(std::uint32_t address, std::uint32_t command) const {
    std::uint64_t value = 0;
    std::uint32_t shift = 0;
    for (const BitPiece& piece : pieces) {
        std::uint64_t bits = piece.number;
        if (piece.source == BitPiece::Source::Address) bits = address >> piece.low;
        if (piece.source == BitPiece::Source::Command) bits = command >> piece.low;
        if (piece.inverted) bits = ~bits;
        value |= (bits & widthMask(piece.width)) << shift;
        shift += piece.width;
    }
    return value;
}

// The mask lies at the bits read in the address or command, not at their place in the value:
// "a8:8" gives 0xFF00.
std::uint64_t BitValue::readMask(BitPiece::Source source) const {
    std::uint64_t mask = 0;
    for (const BitPiece& piece : pieces)
        if (piece.source == source) mask |= widthMask(piece.width) << piece.low;
    return mask;
}

// Bits read by conditions count as read, and the first false condition ends the call. With the row
// "a0:8 a8:8 c0:8 c8:8=~c0:8", address 0x07 and command 0xE51A, c8:8 is 0xE5 = ~0x1A, giving (7,
// 0, 0x1A). Command 0x1E51A fails instead, because bit 16 is read by no piece.
std::optional<std::vector<std::uint32_t>> ProtocolRow::valuesFor(std::uint32_t address,
                                                                 std::uint32_t command) const {
    std::uint64_t addressRead = 0;
    std::uint64_t commandRead = 0;
    const auto reads = [&](const BitValue& value) {
        addressRead |= value.readMask(BitPiece::Source::Address);
        commandRead |= value.readMask(BitPiece::Source::Command);
    };
    for (const BitValue& value : params)
        reads(value);
    for (const BitCondition& condition : conditions) {
        reads(condition.left);
        reads(condition.right);
        if (condition.left.evaluate(address, command) != condition.right.evaluate(address, command))
            return std::nullopt;
    }
    if ((address & ~addressRead) != 0 || (command & ~commandRead) != 0) return std::nullopt;
    std::vector<std::uint32_t> values;
    for (const BitValue& value : params)
        values.push_back(static_cast<std::uint32_t>(value.evaluate(address, command)));
    return values;
}

const std::vector<ProtocolRow>* FlipperProtocolMap::find(std::string_view protocol) const {
    const auto it = rows.find(std::string(protocol));
    return it == rows.end() ? nullptr : &it->second;
}

FlipperProtocolMap ReadFlipperProtocolMap(std::string_view text, const std::string& file) {
    // The callback answers true for every section, since each [flipper ...] section holds only
    // rows.
    const SourceDocument doc = ReadSourceDocument(text, file, [](std::string_view) { return true; });
    FlipperProtocolMap map;
    map.file = file;
    for (const SourceSection& section : doc.sections) {
        // The name must be "flipper " followed by at least one character; the rest is the protocol
        // name, compared exactly.
        if (section.name.substr(0, kSectionPrefix.size()) != kSectionPrefix ||
            section.name.size() == kSectionPrefix.size())
            throw DataSourceError(file, section.line, "expected [flipper PROTOCOL]");
        const std::string protocol = section.name.substr(kSectionPrefix.size());
        // count is checked before operator[], which would otherwise create the entry. A section
        // without rows still yields a protocol with an empty row list.
        if (map.rows.count(protocol) != 0)
            throw DataSourceError(file, section.line, "protocol " + protocol + " is given twice");
        std::vector<ProtocolRow>& rows = map.rows[protocol];
        for (const SourceRow& row : section.rows)
            rows.push_back(parseRow(row, file));
    }
    return map;
}

void CheckFlipperProtocolMap(const FlipperProtocolMap& map, const engine::ProtocolList& library) {
    for (const auto& [protocol, rows] : map.rows)
        for (const ProtocolRow& row : rows) {
            const std::int32_t index = engine::FindProtocolIn(library, row.protocolId);
            if (index < 0)
                throw DataSourceError(map.file, row.line, "the protocol library has no " + row.protocolId);
            const engine::ProtocolFormat& format = *library[static_cast<std::size_t>(index)].format;
            const engine::UserParameters params = engine::GetTrueParams(format, false);
            const std::size_t count = params.size();
            if (count > core::kKeyItemParamCount)
                throw DataSourceError(map.file, row.line,
                                      row.protocolId + " has more parameters than a code record holds");
            if (count != row.params.size())
                throw DataSourceError(map.file, row.line,
                                      row.protocolId + " takes " + std::to_string(count) + " values, not " +
                                          std::to_string(row.params.size()));
            // A value wider than its parameter would be cut when sent.
            const std::uint64_t base = static_cast<std::uint64_t>(std::max(engine::GetDigitBase(format), 2));
            // largest becomes base^digitCount, and the loop stops once it passes 2^32 - 1, so it
            // cannot overflow. Base 10 with 3 digits gives 1000: an 8-bit value (mask 255) passes
            // and a 10-bit one (1023) fails. Base 16 with 2 digits gives 256, which holds 8 bits.
            // The test uses the largest number the value's width allows, not any value actually
            // produced.
            for (std::size_t i = 0; i < count; ++i) {
                std::uint64_t largest = 1;
                for (std::int32_t d = 0; d < params[i].digitCount && largest <= 0xFFFFFFFFull; ++d)
                    largest *= base;
                if (widthMask(row.params[i].width()) > largest - 1)
                    throw DataSourceError(map.file, row.line,
                                          "value " + std::to_string(i + 1) + " has " +
                                              std::to_string(row.params[i].width()) + " bits, more than " +
                                              row.protocolId + "'s parameter holds");
            }
        }
}

} // namespace ir::mkdata

/*
 * Turns one key's bytes and a compiled key code template back into the carrier and the microsecond
 * waveform the template would send. KeyCodeToWave checks the header. It lets readRegular or
 * readIrregular cut the symbol and sequence blocks into duration lists through a BlockReader. It
 * then walks the stream twice: the first pass finds where the open-length values start, and the
 * second emits symbols for data digits, sequences for fixed entries and spaces for open lengths. A
 * read past the bytes, or a digit without a symbol, returns a result whose wave is empty and whose
 * carrier may already be set.
 */
#include "device/image/KeyCodeReader.h"

#include "device/image/KeyCodeTemplate.h"
#include "device/image/KeyCodeTiming.h"

#include <optional>

namespace ir::device {

using namespace ir::engine;

namespace {

// Low nibble of byte 1 that selects the regular layout; any other shape, including 1, is read as
// irregular.
constexpr std::uint8_t kRegularShape = 2;
// Four bits per digit can address at most 16 symbols, so no more are read.
constexpr std::size_t kMaxSymbols = 16;

class BlockReader {
  public:
    BlockReader(std::span<const std::uint8_t> bytes, bool irregular) : bytes_(bytes), irregular_(irregular) {}

    // count durations from offset, mark first; a zero mark word is the place holder in front of a
    // list that starts with a space. Nothing when the list runs past the bytes.
    std::optional<Int32List> List(std::size_t offset, std::size_t count, std::size_t* end = nullptr) const {
        Int32List list;
        bool mark = true;
        std::size_t at = offset;
        while (list.size() < count) {
            if (mark) {
                if (at + 2 > bytes_.size()) return std::nullopt;
                // Little-endian 16-bit word, as AppendMarkValue writes it.
                const auto word = static_cast<std::uint16_t>(bytes_[at] | (bytes_[at + 1] << 8));
                at += 2;
                mark = false;
                // Only the very first word of the list can be the placeholder; a zero word later
                // on is decoded as a mark. Skipping it still flips to a space, so the next read
                // takes three bytes.
                if (word == 0 && list.empty() && at == offset + 2) continue;
                list.push_back(MarkUsFromWord(word, irregular_));
            } else {
                if (at + 3 > bytes_.size()) return std::nullopt;
                // The space value is turned back into microseconds and stored negative, the sign
                // convention for spaces in every list.
                const std::int64_t us = SpaceUsFromValue(SpaceValueOf(bytes_.subspan(at).first<3>()));
                at += 3;
                mark = true;
                list.push_back(static_cast<std::int32_t>(-us));
            }
        }
        // The regular reader continues right after this list through end.
        if (end != nullptr) *end = at;
        return list;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    bool irregular_;
};

// Returns the i-th 4-bit count from byte at on, low nibble first; for example, i = 3 reads the
// high nibble of byte at + 1. A nibble past the bytes reads as 0, which yields an empty list.
std::size_t nibble(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t i) {
    const std::size_t byte = at + i / 2;
    if (byte >= bytes.size()) return 0;
    return i % 2 == 0 ? bytes[byte] & 0x0F : bytes[byte] >> 4;
}

struct Blocks {
    DurationGroups symbols;
    DurationGroups sequences;
};

// All symbols have c[11] durations and all sequences have c[12]. They are packed back to back,
// from the header to c[10] and from c[10] to the stream at c[9], so the number of lists follows
// from the region sizes, not from a header byte.
std::optional<Blocks> readRegular(std::span<const std::uint8_t> c, const BlockReader& reader) {
    Blocks blocks;
    const std::size_t sequencesAt = c[10];
    const std::size_t streamAt = c[9];
    const std::size_t symbolCount = c[11];
    const std::size_t sequenceLength = c[12];
    std::size_t at = kKeyCodeHeaderSize;
    // A count of 0 would read empty lists without moving at, so it ends the loop instead.
    while (at < sequencesAt && symbolCount > 0 && blocks.symbols.size() < kMaxSymbols) {
        auto list = reader.List(at, symbolCount, &at);
        if (!list) return std::nullopt;
        blocks.symbols.push_back(std::move(*list));
    }
    at = sequencesAt;
    while (at < streamAt && sequenceLength > 0 && blocks.sequences.size() < kMaxSequences) {
        auto list = reader.List(at, sequenceLength, &at);
        if (!list) return std::nullopt;
        blocks.sequences.push_back(std::move(*list));
    }
    return blocks;
}

// Byte 12 is 13 plus the symbol count. The symbol offset table therefore runs from 13 to c[12],
// and the sequence offset table from c[12] to c[10], where the symbol length nibbles begin. Each
// list is read at its own offset with its own nibble count.
std::optional<Blocks> readIrregular(std::span<const std::uint8_t> c, const BlockReader& reader) {
    Blocks blocks;
    const std::size_t sequenceTableAt = c[12];
    const std::size_t symbolNibblesAt = c[10];
    const std::size_t sequenceNibblesAt = c[11];
    // Offsets that run backwards would make the unsigned counts below wrap around.
    if (sequenceTableAt < kKeyCodeHeaderSize || symbolNibblesAt < sequenceTableAt) return std::nullopt;
    const std::size_t symbolCount = sequenceTableAt - kKeyCodeHeaderSize;
    const std::size_t sequenceCount = symbolNibblesAt - sequenceTableAt;
    // symbolNibblesAt within c also keeps every offset-table read, c[13 + i] and c[sequenceTableAt
    // + j], inside the bytes.
    if (symbolCount > kMaxSymbols || sequenceCount > kMaxSequences || symbolNibblesAt > c.size())
        return std::nullopt;
    for (std::size_t i = 0; i < symbolCount; ++i) {
        auto list = reader.List(c[kKeyCodeHeaderSize + i], nibble(c, symbolNibblesAt, i));
        if (!list) return std::nullopt;
        blocks.symbols.push_back(std::move(*list));
    }
    for (std::size_t j = 0; j < sequenceCount; ++j) {
        auto list = reader.List(c[sequenceTableAt + j], nibble(c, sequenceNibblesAt, j));
        if (!list) return std::nullopt;
        blocks.sequences.push_back(std::move(*list));
    }
    return blocks;
}

// Bytes a field's digits fill when packed, rounded up; for example, 5 digits of 3 bits are 15
// bits, which is 2 bytes.
std::size_t dataBytesOf(std::int32_t digits, std::int32_t bitsPerDigit) {
    return static_cast<std::size_t>((digits * bitsPerDigit + 7) / 8);
}

} // namespace

KeyCodeWave KeyCodeToWave(std::span<const std::uint8_t> keyBytes, std::span<const std::uint8_t> compiled) {
    KeyCodeWave result;
    // The header must be complete before bytes 1 to 12 are indexed.
    if (compiled.size() < kKeyCodeHeaderSize) return result;
    result.carrierHz = CarrierFromByte2(compiled[2]);
    const std::int32_t bitsPerDigit = compiled[4];
    // The digit mask and shifts below assume 1 to 4 bits, the range bitsPerDigitOf produces.
    if (bitsPerDigit < 1 || bitsPerDigit > 4) return result;
    const bool regular = (compiled[1] & 0x0F) == kRegularShape;
    // Non-regular templates read a mark value at or below kMinMarkValue as kShortestMarkUs.
    const BlockReader reader(compiled, !regular);
    const std::optional<Blocks> blocks =
        regular ? readRegular(compiled, reader) : readIrregular(compiled, reader);
    if (!blocks) return result;

    const std::size_t streamAt = compiled[9];
    const std::size_t streamLength = compiled[5];
    if (streamAt + streamLength > compiled.size()) return result;
    const std::span<const std::uint8_t> stream = compiled.subspan(streamAt, streamLength);
    // Open-length values sit in the key bytes after all data-field bytes, so this pass sums the
    // bytes of every data entry (110k kkkk) to find where they start. Toggle entries (111k kkkk)
    // take no key bytes.
    std::size_t openAt = 0;
    for (const std::uint8_t b : stream)
        if ((b & 0xE0) == 0xC0) openAt += dataBytesOf((b & 0x1F) + 1, bitsPerDigit);

    // For example, 3 bits per digit gives 0b111.
    const std::uint64_t digitMask = (std::uint64_t{1} << bitsPerDigit) - 1;
    std::size_t dataAt = 0;
    Int32List wave;
    // Durations of zero are left out of the wave.
    const auto appendList = [&wave](const Int32List& list) {
        for (const std::int32_t d : list)
            if (d != 0) wave.push_back(d);
    };
    for (const std::uint8_t b : stream) {
        // Data and toggle entries keep digits - 1 in the low five bits, so 0xC4 is a five-digit
        // field.
        if ((b & 0xC0) == 0xC0) {
            const std::int32_t digits = (b & 0x1F) + 1;
            std::uint64_t value = 0;
            // Only data entries consume key bytes; a toggle entry keeps value 0 and so sends
            // symbol 0 for every digit.
            if ((b & 0xE0) == 0xC0) {
                const std::size_t count = dataBytesOf(digits, bitsPerDigit);
                if (dataAt + count > keyBytes.size()) return result;
                // Digits come least significant first from a little-endian value. Only eight bytes
                // fit in 64 bits, so a digit whose shift reaches 64 reads as 0.
                for (std::size_t i = 0; i < count && i < 8; ++i)
                    value |= std::uint64_t{keyBytes[dataAt + i]} << (8 * i);
                dataAt += count;
            }
            for (std::int32_t d = 0; d < digits; ++d) {
                const std::int32_t shift = d * bitsPerDigit;
                const std::size_t digit = shift < 64 ? (value >> shift) & digitMask : 0;
                // For example, with 3 symbols and 2 bits per digit, a digit of 3 has no symbol and
                // ends the read.
                if (digit >= blocks->symbols.size()) return result;
                appendList(blocks->symbols[digit]);
            }
        } else if ((b & 0xC0) == 0x40) {
            // Entries 0x40 to 0x7F each take the next three key bytes, in stream order. The value
            // in thirds of a microsecond is divided by three, and a result of 0 adds nothing.
            if (openAt + 3 > keyBytes.size()) return result;
            const std::int64_t value = SpaceValueOf(keyBytes.subspan(openAt).first<3>());
            openAt += 3;
            if (value / 3 != 0) wave.push_back(static_cast<std::int32_t>(-(value / 3)));
        } else if ((b & 0x80) == 0) {
            // A "|" field sends its first alternative, which the template holds as sequence 0.
            const std::size_t index = b == kEntryAlternatives ? 0 : b % 32;
            if (index >= blocks->sequences.size()) return result;
            appendList(blocks->sequences[index]);
        } else {
            // Bytes 0x80 to 0xBF match no entry kind and end the read.
            return result;
        }
    }
    result.waveUs = std::move(wave);
    return result;
}

} // namespace ir::device

// Offsets below are those of the code without its length byte: one less than in the layout of
// ChipProtocolCode.h (kind at 0, carrier at 1, repeat start at 2, repeat end at 3, second-frame
// start at 4, timing words at 5..20, stream length at 21, stream from 22).

#include "device/image/ChipCodeReader.h"

#include "device/image/ChipKindCode.h"
#include "device/image/ChipPairs.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ir::device {

using namespace ir::engine;

namespace {

constexpr std::size_t kKind = 0;
constexpr std::size_t kRepeatStart = 2;
constexpr std::size_t kRepeatEnd = 3;
constexpr std::size_t kSecondFrameStart = 4;
constexpr std::size_t kStreamLength = 21;
constexpr std::size_t kStream = 22;

// Chooses where the symbols come from: Two and Four use the code's own timing words, Many uses the
// library format, and None rejects the code.
enum class Decoder : std::uint8_t { None, Two, Four, Many };

// Holds both sources a data chunk can take its byte from: key bytes from the record after its byte
// 0, and constants from the code after the pair table. Each cursor only moves forward, so chunks
// must be read in stream order.
class Reader {
  public:
    Reader(std::span<const std::uint8_t> record, std::span<const std::uint8_t> code, double tickUs)
        : record_(record), code_(code), tickUs_(tickUs) {}

    std::int32_t Us(std::int64_t ticks) const {
        // Rounds to the nearest microsecond; for example, 3 ticks of 8.68 us make 26.04, which
        // rounds to 26.
        return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(ticks) * tickUs_));
    }
    // Word at an offset of the full code (6..20), less lessTicks.
    std::int32_t WordUs(std::size_t fullOffset, std::int32_t lessTicks = 0) const {
        // Words are little-endian. The result is floored at 0, so a mark shorter than lessTicks
        // becomes 0 and append later drops it.
        const std::size_t i = fullOffset - 1;
        return Us(std::max<std::int64_t>((code_[i] | (code_[i + 1] << 8)) - std::int64_t{lessTicks}, 0));
    }
    std::optional<std::uint8_t> NextKeyByte() {
        // Running past the record's end gives nullopt, and ChipCodeToWave then returns an empty
        // wave.
        if (1 + keyNext_ >= record_.size()) return std::nullopt;
        return record_[1 + keyNext_++];
    }
    std::optional<std::uint8_t> NextConstant() {
        if (constantsNext_ >= code_.size()) return std::nullopt;
        return code_[constantsNext_++];
    }
    void StartConstants(std::size_t offset) { constantsNext_ = offset; }

  private:
    std::span<const std::uint8_t> record_;
    std::span<const std::uint8_t> code_;
    double tickUs_;
    std::size_t keyNext_ = 0;
    std::size_t constantsNext_ = 0;
};

// A zero duration is left out, so a part that comes to 0 adds nothing; other durations are limited
// to plus or minus kOpenLength.
void append(Int32List& wave, std::int64_t d) {
    if (d != 0)
        wave.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(d, -kOpenLength, kOpenLength)));
}

// Adds up the lengths of everything appended since start, marks and spaces alike, so that an open
// pair's stored frame length can be turned into the gap that is left.
std::int64_t sumSince(const Int32List& wave, std::size_t start) {
    std::int64_t sum = 0;
    for (std::size_t i = start; i < wave.size(); ++i)
        sum += std::abs(static_cast<std::int64_t>(wave[i]));
    return sum;
}

DurationGroups readSymbols(Decoder decoder, std::uint8_t symbolCode, const Reader& r,
                           const ProtocolFormat* format, std::int32_t markExtraTicks) {
    // Each returned list is one digit value's durations, with marks positive and spaces negative;
    // only marks taken from code words lose markExtraTicks.
    const auto w = [&r](std::size_t offset) { return r.WordUs(offset); };
    const auto m = [&r, markExtraTicks](std::size_t offset) { return r.WordUs(offset, markExtraTicks); };
    switch (decoder) {
    case Decoder::Two:
        // Symbol code 1: digit 0 is a mark then a space, and digit 1 is a space then a mark.
        if (symbolCode == 1) return {{m(6), -w(8)}, {-w(14), m(16)}};
        // Symbol code 2: each digit is a single duration, a space for 0 and a mark for 1.
        if (symbolCode == 2) return {{-w(6)}, {m(14)}};
        // Symbol code 4, and 8 mapped onto it: two mark-space pairs per digit.
        if (symbolCode == 4) return {{m(6), -w(8), m(10), -w(12)}, {m(14), -w(16), m(18), -w(20)}};
        return {{m(6), -w(8)}, {m(14), -w(16)}};
    case Decoder::Four: {
        DurationGroups symbols = {{w(6), -w(8)}, {w(10), -w(12)}, {w(14), -w(16)}, {w(18), -w(20)}};
        // Symbol code 9 stores two words per symbol as well, but a symbol may start with a
        // space; the library's symbols tell which do.
        if (symbolCode == 9 && format != nullptr) {
            const DurationGroups library = ParseSymbols(*format, 4);
            for (std::size_t k = 0; k < library.size() && k < symbols.size(); ++k)
                if (!library[k].empty() && library[k].front() < 0)
                    for (std::int32_t& d : symbols[k])
                        d = -d;
        }
        return symbols;
    }
    case Decoder::Many: {
        if (format == nullptr) return {};
        // The library's symbols as the chip was given them: multiplied.
        DurationGroups symbols = ParseSymbols(*format, ConsecutiveSymbolCount(*format));
        // A multiplier of 0 or less is taken as 1; products are clamped in the same way as
        // appended durations.
        const std::int64_t multiplier = std::max<std::int64_t>(format->root().protocol().multiplier, 1);
        for (Int32List& symbol : symbols)
            for (std::int32_t& d : symbol)
                d = static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(d * multiplier, -kOpenLength, kOpenLength));
        return symbols;
    }
    case Decoder::None:
        break;
    }
    return {};
}

} // namespace

Int32List ChipCodeToWave(std::span<const std::uint8_t> keyRecord, std::span<const std::uint8_t> code,
                         const ProtocolFormat* format, double tickUs, std::int32_t markExtraTicks) {
    // The code must at least reach the stream-length byte.
    if (code.size() <= kStreamLength) return {};
    std::uint8_t symbolCode = code[kKind] & 0x0F;
    // The kind byte's low nibble is the symbol code; 8 and 10 share the layouts of 4 and 2.
    if (symbolCode == 8) symbolCode = 4;
    if (symbolCode == 10) symbolCode = 2;
    Decoder decoder = Decoder::None;
    // Bits per digit is the width one symbol index takes in a value byte.
    std::int32_t bitsPerDigit = 1;
    if (symbolCode == 0 || symbolCode == 1 || symbolCode == 2 || symbolCode == 4) {
        decoder = Decoder::Two;
    } else if (symbolCode == 5 || symbolCode == 9) {
        decoder = Decoder::Four;
        bitsPerDigit = 2;
    } else if (symbolCode == 3) {
        decoder = Decoder::Many;
        bitsPerDigit = 4;
    } else {
        return {};
    }

    Reader r(keyRecord, code, tickUs);
    const DurationGroups symbols = readSymbols(decoder, symbolCode, r, format, markExtraTicks);
    const std::size_t streamLength = code[kStreamLength];
    if (kStream + streamLength > code.size()) return {};
    const std::span<const std::uint8_t> stream = code.subspan(kStream, streamLength);
    // Pair bytes (bit 7 clear) index the table with their low 6 bits. The table holds the highest
    // index used plus one, so indices 0 and 3 give four pairs, and the constants start right after
    // it.
    std::size_t pairCount = 0;
    for (const std::uint8_t b : stream)
        if ((b & 0x80) == 0) pairCount = std::max<std::size_t>(pairCount, (b & 0x3Fu) + 1);
    const std::size_t pairsAt = kStream + streamLength;
    if (pairsAt + kChipPairBytes * pairCount > code.size()) return {};
    r.StartConstants(pairsAt + kChipPairBytes * pairCount);

    const std::int32_t repeatStart = code[kRepeatStart];
    const std::int32_t repeatEnd = code[kRepeatEnd];
    const std::int32_t secondFrameStart = code[kSecondFrameStart];
    const std::uint32_t digitMask = (1u << bitsPerDigit) - 1;
    Int32List wave;
    std::size_t frameStart = 0;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const std::uint8_t b = stream[i];
        // Bytes of the form 100xxxxx take a byte from the record, or from the constants when bit 4
        // is set. Bytes of the form 1010xxxx take no byte and send all-zero digits. The low nibble
        // plus 1 is the digit count.
        if ((b & 0xE0) == 0x80 || (b & 0xF0) == 0xA0) {
            const std::int32_t digits = (b & 0x0F) + 1;
            std::uint32_t value = 0;
            if ((b & 0xF0) != 0xA0) {
                const auto byte = (b & 0x10) != 0 ? r.NextConstant() : r.NextKeyByte();
                if (!byte) return {};
                value = *byte;
            }
            for (std::int32_t d = 0; d < digits; ++d) {
                const std::int32_t shift = d * bitsPerDigit;
                // Digits are taken least significant first, and any digit beyond the byte's 8 bits
                // is 0. For example, at 2 bits per digit the value 0xB4 gives the digits 0, 1, 3,
                // 2.
                const std::size_t digit = shift < 8 ? (value >> shift) & digitMask : 0;
                // A digit that has no symbol makes the whole code unreadable.
                if (digit >= symbols.size()) return {};
                for (const std::int32_t duration : symbols[digit])
                    append(wave, duration);
            }
        } else if ((b & 0x80) == 0) {
            const std::size_t at = pairsAt + kChipPairBytes * (b & 0x3Fu);
            // A pair is a 16-bit mark word followed by a 24-bit field: its low 20 bits are the
            // space, and its high 4 bits are the tag that picks which parts are sent and in what
            // order. Pair marks keep their full length, without markExtraTicks.
            const std::int64_t markUs = r.Us(code[at] | (code[at + 1] << 8));
            const std::uint32_t spaceWord =
                code[at + 2] | (code[at + 3] << 8) | (std::uint32_t{code[at + 4]} << 16);
            std::int64_t spaceUs = r.Us(spaceWord & 0xFFFFF);
            const std::uint32_t tag = spaceWord >> 20;
            // Bit 6 marks an open pair: its stored duration is the frame's whole length, so
            // whatever the frame already holds is subtracted, floored at 0. For example, a 108000
            // us frame that holds 67500 us leaves a 40500 us gap.
            const bool open = (b & 0x40) != 0;
            if (tag == kTagSpaceOnly) {
                if (open) spaceUs = std::max<std::int64_t>(spaceUs - sumSince(wave, frameStart), 0);
                append(wave, -spaceUs);
            } else if (tag == kTagNoSpace) {
                append(wave, open ? std::max<std::int64_t>(markUs - sumSince(wave, frameStart), 0) : markUs);
            } else if (tag == kTagSpaceFirst) {
                // When the space comes first, the pair's own mark also falls inside the frame, so
                // it is taken off as well.
                if (open) spaceUs = std::max<std::int64_t>(spaceUs - sumSince(wave, frameStart) - markUs, 0);
                append(wave, -spaceUs);
                append(wave, markUs);
            } else {
                append(wave, markUs);
                if (open) spaceUs = std::max<std::int64_t>(spaceUs - sumSince(wave, frameStart), 0);
                append(wave, -spaceUs);
            }
            // An open pair closes its frame, so the next open pair measures from here.
            if (open) frameStart = wave.size();
        } else {
            return {};
        }
        const auto position = static_cast<std::int32_t>(i);
        // Stored positions count from 1, so a value v matches stream byte v-1 and 0 never matches.
        // The second frame's start resets frame measurement only when it lies before the repeat
        // start.
        if (position == secondFrameStart - 1 && secondFrameStart - 1 < repeatStart) frameStart = wave.size();
        // In two-symbol codes, a repeat part that ends before the stream's last byte also starts a
        // new frame for open pairs.
        if (decoder == Decoder::Two && position == repeatEnd - 1 &&
            repeatEnd < static_cast<std::int32_t>(streamLength))
            frameStart = wave.size();
    }
    return wave;
}

} // namespace ir::device

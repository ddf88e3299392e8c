/*
 * Compiles a protocol format into the chip protocol code laid out in the header, and builds each
 * key's value bytes. BuildChipProtocolCode loads the first key's values, derives the kind byte,
 * records the digit layout and fills the 16-byte timing table. It then turns the field list into a
 * stream of one-byte entries while collecting distinct pairs and constant bytes. Finally it joins
 * header, stream, pair table and constants and checks the 255-byte limit. The layout it fills must
 * be passed to BuildChipKeyData, which walks the same format for each key and appends only the
 * varying values.
 */
#include "device/image/ChipProtocolCode.h"

#include "base/TextCodec.h"
#include "device/image/ChipKindCode.h"
#include "device/image/ChipPairs.h"
#include "device/image/ChipUnits.h"
#include "device/image/FormatWalk.h"
#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace ir::device {

using namespace ir::engine;
using chipcode::ChipField;

namespace {

constexpr std::string_view kPid6667 = "PID6667";
// The timing table covers code offsets 6 to 21; Put refuses offset 22, which holds the stream
// length.
constexpr std::size_t kTimingEnd = kChipStreamLengthOffset; // the table ends before the stream length
constexpr std::size_t kMaxStepBytes = 12;
constexpr std::int32_t kMaxToggleDigits = 16;
constexpr std::size_t kMaxCodeBytes = 255;

// The 16 bytes at offset 6.
class TimingTable {
  public:
    explicit TimingTable(double tickUs) : tickUs_(tickUs) {}

    // A duration word at the next free offset; false when it does not fit or the table is full.
    bool Word(double us, std::int64_t extraTicks = 0) {
        // The extra ticks are added after rounding; a result above 0xFFFF fails instead of
        // wrapping.
        const std::int64_t ticks = UsToTicks(us, tickUs_) + extraTicks;
        if (ticks > 0xFFFF) return false;
        const auto low = static_cast<std::uint8_t>(ticks & 0xFF);
        return Put(low == 0 ? 1 : low) && Put(static_cast<std::uint8_t>(ticks >> 8));
    }
    // A step word, written as it comes.
    bool StepWord(double us) {
        // UsToTicks drops the sign, so a negative difference is stored as its magnitude; the mask
        // keeps the low 16 bits rather than refusing.
        const std::int64_t ticks = UsToTicks(us, tickUs_) & 0xFFFF;
        return Put(static_cast<std::uint8_t>(ticks & 0xFF)) && Put(static_cast<std::uint8_t>(ticks >> 8));
    }
    // next_ is an absolute code offset; bytes_ starts at offset 6, so offset 6 is bytes_[0].
    bool Put(std::uint8_t b) {
        if (next_ >= kTimingEnd) return false;
        bytes_[next_++ - kChipTimingOffset] = b;
        return true;
    }
    void MoveTo(std::size_t offset) { next_ = offset; }
    // True when fewer than two bytes remain, so the loops that check it never start a word they
    // cannot finish.
    bool Full() const { return next_ + 2 > kTimingEnd; }
    double TickUs() const { return tickUs_; }
    const std::array<std::uint8_t, kTimingEnd - kChipTimingOffset>& Bytes() const { return bytes_; }

  private:
    double tickUs_;
    std::size_t next_ = kChipTimingOffset;
    std::array<std::uint8_t, kTimingEnd - kChipTimingOffset> bytes_{};
};

// n is at least 2 here: 2 symbols give 1 bit, 3 or 4 give 2 bits, more give 4 bits.
std::int32_t bitsPerDigitOf(std::int32_t symbolCount) {
    if (symbolCount == 2) return 1;
    if (symbolCount <= 4) return 2;
    return 4;
}

bool isMark(std::int32_t d) {
    return d > 0;
}

bool writeTiming(TimingTable& table, DurationGroups symbols, const ChipDigitLayout& layout,
                 std::int32_t multiplier, std::int32_t modelType, bool pid6667) {
    const auto scaled = [multiplier](std::int32_t d) { return static_cast<double>(d) * multiplier; };
    const std::int32_t n = layout.symbolCount;
    if (n == 2) {
        // Model type 1 lengthens each mark by one tick after rounding; spaces keep their length.
        const std::int64_t markExtra = modelType == 1 ? 1 : 0;
        // When inverted, symbol 1 takes the slot at offset 6 and symbol 0 the slot at 14, each up
        // to four words.
        const Int32List& first = layout.inverted ? symbols[1] : symbols[0];
        const Int32List& other = layout.inverted ? symbols[0] : symbols[1];
        for (const auto& [symbol, offset] :
             {std::pair{&first, std::size_t{6}}, std::pair{&other, std::size_t{14}}}) {
            table.MoveTo(offset);
            for (std::size_t k = 0; k < symbol->size() && k < 4; ++k)
                if (!table.Word(scaled((*symbol)[k]), isMark((*symbol)[k]) ? markExtra : 0)) return false;
        }
        return true;
    }
    if (n == 4) {
        // For PID6667 each symbol is cut or padded to two durations; a padded 0 is written as word
        // 01 00.
        if (pid6667)
            for (Int32List& symbol : symbols)
                symbol.resize(2, 0);
        // Each symbol's first one or two durations follow one another; four two-duration symbols
        // fill all 16 bytes exactly.
        for (const Int32List& symbol : symbols)
            for (std::size_t k = 0; k < symbol.size() && k < 2 && !table.Full(); ++k)
                if (!table.Word(scaled(symbol[k]))) return false;
        return true;
    }
    // Counts other than two or four write symbol 0 in full while room remains, then steps from the
    // second durations.
    for (std::size_t k = 0; k < symbols[0].size() && !table.Full(); ++k)
        if (!table.Word(scaled(symbols[0][k]))) return false;
    // Second duration of symbol i, or 0 when the symbol is missing or has fewer than two
    // durations.
    const auto second = [&](std::size_t i) -> std::int64_t {
        return i < symbols.size() && symbols[i].size() >= 2 ? symbols[i][1] : 0;
    };
    // Model type 10 writes one byte per two-duration symbol 1 to 15, at most 12. Each byte is the
    // tick difference from the previous symbol's second duration, cut to its low byte: ticks 56
    // then 112 give 56. A full table ends the loop without failing.
    if (modelType == 10) {
        std::size_t steps = 0;
        for (std::size_t i = 1; i < symbols.size() && i < 16 && steps < kMaxStepBytes; ++i) {
            if (symbols[i].size() != 2) continue;
            const std::int64_t step =
                UsToTicks(static_cast<double>(second(i)) * multiplier, table.TickUs()) -
                UsToTicks(static_cast<double>(second(i - 1)) * multiplier, table.TickUs());
            if (!table.Put(static_cast<std::uint8_t>(static_cast<std::uint64_t>(step) & 0xFF))) break;
            ++steps;
        }
        return true;
    }
    // Other models store one step word, from symbol 0's second duration to symbol 1's; a full
    // table skips it.
    if (!table.Full()) table.StepWord(static_cast<double>(second(1) - second(0)) * multiplier);
    return true;
}

struct StreamState {
    ByteArray stream;
    ByteArray constants;
    ChipPairTable pairs;
    // Stream offset plus 1 of the first repeat field, so code byte 3 can use 0 for none; -1 until
    // one is seen.
    std::int32_t repeatStart = -1;
    // Stream length after the latest repeat field written.
    std::int32_t repeatEnd = -1;
    // Stream offset of the first field of frame 1 or later.
    std::int32_t secondFrameStart = -1;
};

bool writeFixed(StreamState& s, const ChipField& entry) {
    // A "|" field needs exactly two alternatives, the first with exactly two durations. Only that
    // first one enters the pair table, tagged alternative, as a single stream byte.
    if (entry.alternatives) {
        const StringList parts = SplitTrim(entry.fixedText, '|');
        if (parts.size() != 2) return false;
        const Int32List first = StrToIntList(parts[0], ',');
        if (first.size() != 2) return false;
        const auto magnitude = [](std::int32_t d) { return d < 0 ? -std::int64_t{d} : std::int64_t{d}; };
        const std::size_t index = s.pairs.Add({magnitude(first[0]), magnitude(first[1]), kTagAlternative});
        s.stream.push_back(static_cast<std::uint8_t>(index & 0x3F));
        return true;
    }
    // Any x or X marks the field as open; each of its pairs whose space equals the period gets bit
    // 0x40.
    const bool open = entry.fixedText.find_first_of("xX") != std::string::npos;
    for (const ChipPair& pair : SplitFixedWave(entry.fixedText, entry.periodUs)) {
        const std::size_t index = s.pairs.Add(pair);
        const bool openSpace = open && (pair.spaceUs & 0xFFFFF) == entry.periodUs;
        s.stream.push_back(static_cast<std::uint8_t>((index & 0x3F) | (openSpace ? 0x40 : 0)));
    }
    return true;
}

bool writeData(StreamState& s, const ChipField& entry, const ChipDigitLayout& layout) {
    // A toggle is one byte, 0xA0 plus digits minus one, so 1 to 16 digits fit the low four bits.
    if (entry.toggle) {
        if (entry.digitCount < 1 || entry.digitCount > kMaxToggleDigits) return false;
        s.stream.push_back(static_cast<std::uint8_t>(0xA0 | (entry.digitCount - 1)));
        return true;
    }
    const std::int32_t bpd = layout.bitsPerDigit;
    // Traced: 10 digits at 2 bits give 20 bits in three chunks of 4, 4 and (20 - 16) / 2 = 2
    // digits, written 0x83, 0x83, 0x81 (0x93, 0x93, 0x91 when constant).
    const std::int32_t total = entry.digitCount * bpd;
    if (total > 64) return false;
    const std::int32_t chunks = (total + 7) / 8;
    for (std::int32_t c = 0; c < chunks; ++c) {
        const std::int32_t digits = c + 1 < chunks ? 8 / bpd : (total - 8 * (chunks - 1)) / bpd;
        s.stream.push_back(
            static_cast<std::uint8_t>(0x80 | (entry.constant ? 0x10 : 0) | ((digits - 1) & 0x0F)));
    }
    // Only constant values go into the code; varying values are written per key by
    // BuildChipKeyData.
    if (entry.constant) return chipcode::AppendChipValueBytes(s.constants, entry, layout);
    return true;
}

bool writeStream(StreamState& s, const std::vector<ChipField>& fields, const ChipDigitLayout& layout) {
    for (const ChipField& entry : fields) {
        const auto n = static_cast<std::int32_t>(s.stream.size());
        // Offsets are taken before the entry's bytes are written, so they point at its first
        // stream byte.
        if (s.secondFrameStart < 0 && entry.frameIndex > 0) s.secondFrameStart = n;
        if (s.repeatStart < 0 && entry.repeat) s.repeatStart = n + 1;
        const bool ok = entry.data ? writeData(s, entry, layout) : writeFixed(s, entry);
        if (!ok) return false;
        // Updated after each repeat field, so it ends after the last one.
        if (s.repeatStart >= 0 && entry.repeat) s.repeatEnd = static_cast<std::int32_t>(s.stream.size());
    }
    return true;
}

} // namespace

std::int32_t BuildChipProtocolCode(FormatDecoder& decoder, ProtocolFormat& format, const UsedProtocol& used,
                                   ByteArray& code, std::int32_t modelId, std::int32_t modelType,
                                   bool alternating, ChipDigitLayout& layout) {
    code.clear();
    // Model type 8 is handled as 100 for ticks, carrier and timing.
    modelType = ChipModelType(modelType);
    const double tickUs = ChipTickUs(modelType, modelId);
    // The code is compiled with the first key's values; with no keys, an empty value list is
    // loaded.
    const Int32List firstValues = used.keys.empty() ? Int32List{} : used.keys.front().params;
    if (!LoadKeyValues(decoder, format, firstValues)) return kChipCodeFailed;

    const ProtocolRecord& protocol = format.root().protocol();
    const std::string id = base::toUpperAscii(TrimAscii(protocol.protocolId));
    const bool pid6667 = id == kPid6667;
    SymbolKindCode symbolKind = GetSymbolKindCode(format);
    // PID6667, matched after trimming and upper-casing, is always given symbol code "1001" and
    // kind 0.
    if (pid6667) symbolKind = {"1001", 0};
    const std::string kindText = GetFrameKindCode(format) + symbolKind.code;
    if (kindText.size() != 8) return kChipCodeFailed;
    // Traced: "0010" followed by "0101" reads as binary 00100101, kind byte 37.
    const auto kindByte = static_cast<std::uint8_t>(std::stoul(kindText, nullptr, 2));

    if (IsBlankText(protocol.symbolLists[3]) && !IsBlankText(protocol.symbolLists[2])) return kChipCodeFailed;
    const std::int32_t n = ConsecutiveSymbolCount(format);
    // A separate result lets callers tell too few symbols from other failures.
    if (n < 2) return kChipCodeTooFewSymbols;
    const DurationGroups symbols = ParseSymbols(format, n);

    layout = ChipDigitLayout{};
    layout.symbolCount = n;
    layout.bitsPerDigit = bitsPerDigitOf(n);
    layout.alternating = alternating;
    layout.valueBase = ChipValueBase(n, alternating);
    layout.lsbFirst = GetDigitOrder(format) == 1;
    const bool symbol0Mark = !symbols[0].empty() && symbols[0][0] > 0;
    const bool symbol0Space = !symbols[0].empty() && symbols[0][0] < 0;
    // Inverted when a kind-1 pair starts symbol 0 with a space, or a kind-4 set starts it with a
    // mark; the timing table then stores symbol 1 first.
    layout.inverted = (symbolKind.kind == 1 && symbol0Space) || (symbolKind.kind == 4 && symbol0Mark);

    TimingTable timing(tickUs);
    // A multiplier below 1 counts as 1; durations are multiplied before conversion to ticks.
    const std::int32_t multiplier = std::max<std::int32_t>(protocol.multiplier, 1);
    if (!writeTiming(timing, symbols, layout, multiplier, modelType, pid6667)) return kChipCodeFailed;

    StreamState s;
    const std::vector<ChipField> fields = chipcode::BuildChipFieldList(format, used.constantParams, layout);
    if (!writeStream(s, fields, layout)) return kChipCodeFailed;
    const std::size_t streamLength = s.stream.size();
    // The length must fit byte 22, and at most 64 pairs fit the six-bit index.
    if (streamLength > 0xFF || s.pairs.size() > kMaxChipPairs) return kChipCodeFailed;

    // Bytes 0 to 22 start as zero, so unused timing bytes stay 0.
    code.assign(kChipStreamOffset, 0);
    code[1] = kindByte;
    code[2] = ChipCarrierCode(protocol.carrierHz, modelType, modelId);
    // repeatStart already holds offset plus 1; bytes 4 and 5 default to the stream length N.
    code[3] = static_cast<std::uint8_t>(s.repeatStart < 0 ? 0 : s.repeatStart);
    code[4] =
        static_cast<std::uint8_t>(s.repeatEnd < 0 ? streamLength : static_cast<std::size_t>(s.repeatEnd));
    code[5] = static_cast<std::uint8_t>(
        s.secondFrameStart < 0 ? streamLength : static_cast<std::size_t>(s.secondFrameStart));
    std::copy(timing.Bytes().begin(), timing.Bytes().end(), code.begin() + kChipTimingOffset);
    code[kChipStreamLengthOffset] = static_cast<std::uint8_t>(streamLength);
    code.insert(code.end(), s.stream.begin(), s.stream.end());
    // The pair table follows the stream directly; on failure the code is cleared, so no partial
    // code is returned.
    if (!s.pairs.Write(code, tickUs)) {
        code.clear();
        return kChipCodeFailed;
    }
    code.insert(code.end(), s.constants.begin(), s.constants.end());
    // The limit is checked with constants included; byte 0 is set last because it holds the total
    // length.
    if (code.size() > kMaxCodeBytes) {
        code.clear();
        return kChipCodeFailed;
    }
    code[0] = static_cast<std::uint8_t>(code.size());
    return static_cast<std::int32_t>(code.size());
}

bool BuildChipKeyData(FormatDecoder& decoder, ProtocolFormat& format, const ChipDigitLayout& layout,
                      UsedProtocol& used) {
    // The walk stays the same from key to key; only the values it reads change.
    const chipcode::ChipFieldWalk walk = chipcode::PrepareChipFieldWalk(format);
    // The first key binds the format with LoadKeyValues; later keys only load new values. On
    // failure, earlier keys keep their bytes and this key's are empty.
    bool bound = false;
    for (UsedProtocolKey& key : used.keys) {
        key.keyBytes.clear();
        if (!(bound ? LoadNextKeyValues(decoder, key.params) : LoadKeyValues(decoder, format, key.params)))
            return false;
        bound = true;
        chipcode::AppendKeyValueBytes(key.keyBytes, walk, used.constantParams, layout);
    }
    return true;
}

} // namespace ir::device

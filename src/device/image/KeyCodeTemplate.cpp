/*
 * Compiles a protocol format into the byte template its header describes. Symbol lists become one
 * timing block, fixed field texts become a table of distinct sequences, and the walked fields
 * become a stream of one-byte entries. CompileCodeData encodes the symbols first, then walks the
 * fields once, filling the stream, the sequence table, the repeat-frame header bytes and the
 * open-length groups. It then encodes the sequences, picks the regular or irregular layout, and
 * writes header, tables, blocks, stream and checksum in that order. A value or size that does not
 * fit returns kKeyCodeThreeSymbols, the same code as three filled symbol lists.
 */
#include "device/image/KeyCodeTemplate.h"

#include "device/image/FormatWalk.h"
#include "device/image/KeyCodeTiming.h"
#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <array>
#include <optional>

namespace ir::device {

using namespace ir::engine;

namespace keycode {

// One walked field while compiling a template.
struct ChipField {
    // True for data and toggle fields; false for fixed text, which then fills fixedText,
    // alternatives and copyFrame instead.
    bool data = false;
    bool toggle = false;       // data: the source is a toggle field
    bool alternatives = false; // fixed: the text holds "|"
    // Marks fields of the repeat frame, whose stream span ends up in header bytes 6 and 7.
    bool repeat = false;
    bool copyFrame = false; // fixed: reached through a frame copy
    // Low byte of the field's id; open lengths with the same id share a group.
    std::uint8_t fieldId = 0;
    // Must be 1 to 32 so that digits - 1 fits the entry's five bits.
    std::int32_t digitCount = 0;
    std::string fixedText;
};

} // namespace keycode

namespace {

using keycode::ChipField;

// The stream length is stored in one header byte, hence 255.
constexpr std::size_t kMaxSymbolBlock = 1024;
constexpr std::size_t kMaxSequenceBlock = 128;
constexpr std::size_t kMaxStream = 255;
constexpr std::int32_t kMaxFieldDigits5Bits = 32;
// Irregular counts are stored as 4-bit nibbles.
constexpr std::int32_t kMaxNibble = 15;

// Encodes duration lists one after another into one block of KeyCodeTiming values. lastMark_
// carries across lists, so without a carrier the first space of a list is bounded by the mark that
// ended the previous list.
class TimingBlock {
  public:
    TimingBlock(bool withCarrier, std::int32_t openBase, std::int32_t markOffset)
        : withCarrier_(withCarrier), openBase_(openBase), markOffset_(markOffset) {}

    // Appends a list; its start in the block, or nothing when a value does not fit.
    std::optional<std::size_t> Add(const Int32List& list, std::int64_t multiplier) {
        const std::size_t start = bytes_.size();
        // A list starting with a space gets the two zero bytes the reader skips; leadingSpace_
        // then forces the irregular shape.
        if (!list.empty() && list[0] < 0) {
            bytes_.insert(bytes_.end(), {0, 0});
            leadingSpace_ = true;
        }
        for (const std::int32_t d : list) {
            // Symbols are in format units and are scaled by the multiplier; sequences pass 1.
            const std::int64_t us = std::int64_t{d} * multiplier;
            // A duration of zero takes the space branch and encodes as a space value of at least
            // 1.
            if (us > 0) {
                lastMark_ = MarkValue(us, markOffset_);
                if (!AppendMarkValue(bytes_, lastMark_)) return std::nullopt;
            } else if (!AppendSpaceValue(bytes_, SpaceValue(us, withCarrier_, lastMark_, openBase_))) {
                return std::nullopt;
            }
        }
        return start;
    }
    const ByteArray& Bytes() const { return bytes_; }
    bool LeadingSpace() const { return leadingSpace_; }

  private:
    bool withCarrier_;
    std::int32_t openBase_;
    std::int32_t markOffset_;
    std::int64_t lastMark_ = 0;
    bool leadingSpace_ = false;
    ByteArray bytes_;
};

// Distinct duration lists in order of first use; a list's position is its stream entry byte, so at
// most 32 may exist.
class SequenceTable {
  public:
    // Returns the position of an equal list, or appends the list; for example, adding {1,-2}, {3},
    // {1,-2} gives 0, 1, 0.
    std::size_t Index(const Int32List& list) {
        const auto found = std::find(lists_.begin(), lists_.end(), list);
        if (found != lists_.end()) return static_cast<std::size_t>(found - lists_.begin());
        lists_.push_back(list);
        return lists_.size() - 1;
    }
    // A lead mark m of an open length: an existing (m, s) pair, or (m, -c m) added. correction
    // becomes what the pair's space covers of the open length.
    std::size_t AddLeadMark(std::int32_t m, std::int32_t openBase, std::int32_t& correction) {
        for (std::size_t i = 0; i < lists_.size(); ++i) {
            if (lists_[i].size() == 2 && lists_[i][0] == m) {
                // An existing pair is any two-element list with this mark, fixed pieces included.
                correction = std::abs(lists_[i][1]) - openBase;
                return i;
            }
        }
        // The space multiple shrinks as the mark grows: a 40 us mark gets an 800 us space (c =
        // 20), and a 150 us mark gets 750 us (c = 5).
        const std::int32_t c = m <= 50 ? 20 : m <= 100 ? 10 : m <= 200 ? 5 : 3;
        lists_.push_back({m, -c * m});
        // For example, m = 40 and openBase = 90 give a correction of 800 - 30 = 770.
        correction = c * m - openBase / 3;
        return lists_.size() - 1;
    }
    const DurationGroups& Lists() const { return lists_; }

  private:
    DurationGroups lists_;
};

// Field ids of the open lengths, in groups.
std::size_t FindXGroup(std::vector<std::vector<std::uint8_t>>& groups, std::size_t groupCount,
                       std::uint8_t id) {
    // Searches groups 0 to groupCount - 1 and returns the first that holds id; an unseen id joins
    // the last of them. A groupCount of 0 is treated as 1, and groups only ever grows.
    groupCount = std::max<std::size_t>(groupCount, 1);
    groups.resize(std::max(groups.size(), groupCount));
    for (std::size_t g = 0; g < groupCount; ++g)
        if (std::find(groups[g].begin(), groups[g].end(), id) != groups[g].end()) return g;
    groups[groupCount - 1].push_back(id);
    return groupCount - 1;
}

// Flattens the walked fields in walking order. Only data fields carry digit counts and the toggle
// flag; only fixed ones carry text, the "|" flag and the copy flag.
std::vector<ChipField> buildFieldList(const ProtocolFormat& format) {
    std::vector<ChipField> list;
    for (const WalkedField& walked : WalkFormatFields(format)) {
        ChipField entry;
        const FieldRecord& source = walked.source();
        entry.data = source.isData();
        entry.repeat = walked.repeat;
        entry.fieldId = static_cast<std::uint8_t>(walked.field->fieldData().id & 0xFF);
        if (entry.data) {
            entry.toggle = source.type == kFieldTypeToggle;
            entry.digitCount = walked.resolved.digitCount;
        } else {
            entry.fixedText = source.text;
            entry.alternatives = source.text.find('|') != std::string::npos;
            entry.copyFrame = walked.frameIsCopy;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// Smallest width for the symbol count: 2 symbols take 1 bit, 5 take 3, and 16 take 4.
std::int32_t bitsPerDigitOf(std::int32_t symbolCount) {
    if (symbolCount == 2) return 1;
    if (symbolCount <= 4) return 2;
    if (symbolCount <= 8) return 3;
    return 4;
}

// Integer power wrapping modulo 2^64. Only its low byte is stored, so for example 2 to the 8th
// gives 0.
std::uint64_t powWrap(std::uint64_t base, std::int32_t exponent) {
    std::uint64_t result = 1;
    for (std::int32_t i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

// Packs counts two per byte, first count in the low nibble, and leaves the last high nibble 0 for
// an odd number of counts; for example, 2, 3, 5 give 0x32 and 0x05.
void appendNibbles(ByteArray& out, const std::vector<std::int32_t>& counts) {
    for (std::size_t i = 0; i < counts.size(); i += 2) {
        const std::int32_t high = i + 1 < counts.size() ? counts[i + 1] : 0;
        out.push_back(static_cast<std::uint8_t>((counts[i] & 0x0F) | ((high & 0x0F) << 4)));
    }
}

} // namespace

std::int32_t CompileCodeData(const ProtocolFormat& format, std::int32_t openBase, std::int32_t markOffset,
                             std::int32_t& symbolCount, std::int32_t& openCorrection, ByteArray& compiled) {
    // Cleared first so nothing of an earlier call remains in compiled.
    compiled.clear();
    openCorrection = 0;
    const ProtocolRecord& protocol = format.root().protocol();
    std::array<std::string, kSymbolListCount> lists = protocol.symbolLists;
    // A blank list 2 takes list 3's text, so the same durations serve as symbols 2 and 3.
    if (IsBlankText(lists[2]) && !IsBlankText(lists[3])) lists[2] = lists[3];
    // List 2 filled with list 3 blank returns the three-symbol code.
    if (IsBlankText(lists[3]) && !IsBlankText(lists[2])) return kKeyCodeThreeSymbols;
    // n counts filled lists from the start up to the first blank one; lists after a gap are not
    // used.
    std::int32_t n = 0;
    while (n < static_cast<std::int32_t>(kSymbolListCount) &&
           !IsBlankText(lists[static_cast<std::size_t>(n)]))
        ++n;
    symbolCount = n;
    if (n < 2) return kKeyCodeTooFewSymbols;

    std::array<std::uint8_t, kKeyCodeHeaderSize> head{};
    // Without a carrier, a space's minimum value depends on the mark before it (see SpaceValue).
    const bool withCarrier = protocol.carrierHz > 0;
    head[2] = CarrierByte2(protocol.carrierHz);
    head[3] = CarrierByte3(protocol.carrierHz);
    const std::int32_t bitsPerDigit = bitsPerDigitOf(n);
    head[4] = static_cast<std::uint8_t>(bitsPerDigit);

    // Symbols: shape, counts and the symbol block.
    std::uint8_t shape = 2;
    // commonCount takes the count of the first symbol of 2 to 4 durations, and sameCount drops
    // when a later one differs. A one-duration symbol sets shape 1 and a symbol of more than 4
    // sets shape 3, with the last such symbol deciding.
    std::int32_t commonCount = -1;
    bool sameCount = true;
    std::vector<std::int32_t> symbolCounts;
    std::vector<std::size_t> symbolStarts;
    TimingBlock symbolBlock(withCarrier, openBase, markOffset);
    // A multiplier below 1 is taken as 1.
    const std::int64_t multiplier = std::max<std::int64_t>(protocol.multiplier, 1);
    for (std::int32_t i = 0; i < n; ++i) {
        const Int32List symbol = StrToIntList(lists[static_cast<std::size_t>(i)], ',');
        const auto count = static_cast<std::int32_t>(symbol.size());
        if (count == 1)
            shape = 1;
        else if (count > 4)
            shape = 3;
        else if (commonCount < 0)
            commonCount = count;
        else if (count != commonCount)
            sameCount = false;
        symbolCounts.push_back(count);
        const auto start = symbolBlock.Add(symbol, multiplier);
        // A duration too large for its mark or space field ends the compile here.
        if (!start) return kKeyCodeThreeSymbols;
        symbolStarts.push_back(*start);
    }

    // Fields: the stream and the sequence table.
    const std::vector<ChipField> fields = buildFieldList(format);
    SequenceTable sequences;
    // Only the first "|" field defines the alternatives. Its parts enter the empty table at once,
    // so its first part is sequence 0, which the reader sends for every 0x25 entry.
    const auto firstAlternatives = std::find_if(fields.begin(), fields.end(),
                                                [](const ChipField& f) { return !f.data && f.alternatives; });
    if (firstAlternatives != fields.end()) {
        const StringList parts = SplitTrim(firstAlternatives->fixedText, '|');
        head[0] = static_cast<std::uint8_t>(parts.size() & 0xFF);
        for (const std::string& part : parts)
            sequences.Index(StrToIntList(part, ','));
    }
    ByteArray stream;
    std::int32_t dataBytes = 0;
    std::size_t groupCount = 0;
    std::vector<std::vector<std::uint8_t>> groups;
    for (const ChipField& entry : fields) {
        // The first repeat-frame field stores its stream position plus one, so that position 0
        // still differs from none, together with the data bytes before it. The extra one is taken
        // back after layout.
        if (head[6] == 0 && entry.repeat) {
            head[6] = static_cast<std::uint8_t>((stream.size() + 1) & 0xFF);
            head[8] = static_cast<std::uint8_t>(dataBytes & 0xFF);
        }
        if (entry.data) {
            if (entry.digitCount < 1 || entry.digitCount > kMaxFieldDigits5Bits) return kKeyCodeThreeSymbols;
            const auto digits = static_cast<std::uint8_t>(entry.digitCount - 1);
            if (entry.toggle) {
                // The toggle state count, symbols to the power of digits, overwrites any
                // alternatives count in byte 0; for example, 2 symbols and 3 digits store 8.
                head[0] = static_cast<std::uint8_t>(powWrap(static_cast<std::uint64_t>(n), entry.digitCount) &
                                                    0xFF);
                stream.push_back(0xE0 | digits);
            } else {
                // Only data fields add key bytes; the reader needs this total to find the
                // open-length values.
                dataBytes += (entry.digitCount * bitsPerDigit + 7) / 8;
                stream.push_back(0xC0 | digits);
            }
        } else if (entry.alternatives) {
            stream.push_back(kEntryAlternatives);
        } else if (entry.fixedText.find_first_of("xX") != std::string::npos) {
            const StringList items = SplitTrim(entry.fixedText, ',');
            const std::size_t count = items.size();
            if (count > 2) {
                StringList lead(items.begin(), items.end() - 2);
                std::string text;
                for (const std::string& item : lead)
                    text += (text.empty() ? "" : ",") + item;
                const Int32List leading = StrToIntList(text, ',');
                if (!leading.empty()) stream.push_back(static_cast<std::uint8_t>(sequences.Index(leading)));
            }
            if (count > 1) {
                const Int32List mark = StrToIntList(items[count - 2], ',');
                if (mark.size() == 1 && mark[0] > 0)
                    stream.push_back(
                        static_cast<std::uint8_t>(sequences.AddLeadMark(mark[0], openBase, openCorrection)));
            }
            // Fields reached through a frame copy stay in the current group count; others open a
            // new one. An id already in an earlier group keeps that group, so a copied field sends
            // 0x40 again.
            if (!entry.copyFrame) ++groupCount;
            stream.push_back(FindXGroup(groups, groupCount, entry.fieldId) == 0 ? kEntryOpenGroup0
                                                                                : kEntryOpenLater);
        } else {
            const Int32List list = StrToIntList(entry.fixedText, ',');
            if (!list.empty()) stream.push_back(static_cast<std::uint8_t>(sequences.Index(list)));
        }
        // Each repeat-frame field moves byte 7 to the current stream end, so it ends up after the
        // last one.
        if (head[6] != 0 && entry.repeat) head[7] = static_cast<std::uint8_t>(stream.size() & 0xFF);
        // Checked per field so sequence indexes and the stream stay within their byte ranges as
        // they grow.
        if (sequences.Lists().size() > kMaxSequences || stream.size() > kMaxStream)
            return kKeyCodeThreeSymbols;
    }
    head[5] = static_cast<std::uint8_t>(stream.size());

    // Sequences: their block and counts.
    TimingBlock sequenceBlock(withCarrier, openBase, markOffset);
    std::vector<std::int32_t> sequenceCounts;
    std::vector<std::size_t> sequenceStarts;
    for (const Int32List& list : sequences.Lists()) {
        // Sequences are already in microseconds and take no multiplier.
        const auto start = sequenceBlock.Add(list, 1);
        if (!start) return kKeyCodeThreeSymbols;
        sequenceStarts.push_back(*start);
        sequenceCounts.push_back(static_cast<std::int32_t>(list.size()));
    }
    if (symbolBlock.Bytes().size() > kMaxSymbolBlock || sequenceBlock.Bytes().size() > kMaxSequenceBlock)
        return kKeyCodeThreeSymbols;
    const bool sameSequenceLength = std::all_of(sequenceCounts.begin(), sequenceCounts.end(),
                                                [&](std::int32_t c) { return c == sequenceCounts.front(); });
    // Regular needs one count for all symbols, one for all sequences and no leading-space
    // placeholders; otherwise the irregular layout with per-list offsets and counts is used.
    if (shape == 2 &&
        (symbolBlock.LeadingSpace() || sequenceBlock.LeadingSpace() || !sameCount || !sameSequenceLength))
        shape = 3;

    // Layout.
    compiled.assign(head.begin(), head.end());
    std::size_t symbolsAt = kKeyCodeHeaderSize;
    // Regular stores only the two counts; byte 10, the sequence block offset, is known once the
    // symbol block is placed.
    if (shape == 2) {
        compiled[11] = static_cast<std::uint8_t>(std::max(commonCount, 0));
        compiled[12] = static_cast<std::uint8_t>(sequenceCounts.empty() ? 0 : sequenceCounts.front());
    } else {
        const std::size_t ns = symbolCounts.size();
        const std::size_t nq = sequenceCounts.size();
        if (std::any_of(symbolCounts.begin(), symbolCounts.end(),
                        [](std::int32_t c) { return c > kMaxNibble; }) ||
            std::any_of(sequenceCounts.begin(), sequenceCounts.end(),
                        [](std::int32_t c) { return c > kMaxNibble; }))
            return kKeyCodeThreeSymbols;
        // For example, 3 symbols and 5 sequences put the symbol nibbles at 21, the sequence
        // nibbles at 23 and the symbol block at 26.
        const std::size_t symbolNibblesAt = kKeyCodeHeaderSize + ns + nq;
        const std::size_t sequenceNibblesAt = symbolNibblesAt + (ns + 1) / 2;
        symbolsAt = sequenceNibblesAt + (nq + 1) / 2;
        const std::size_t sequencesAt = symbolsAt + symbolBlock.Bytes().size();
        compiled[10] = static_cast<std::uint8_t>(symbolNibblesAt & 0xFF);
        compiled[11] = static_cast<std::uint8_t>(sequenceNibblesAt & 0xFF);
        compiled[12] = static_cast<std::uint8_t>((kKeyCodeHeaderSize + ns) & 0xFF);
        // Offsets are single bytes, so every block must end by 255.
        if (sequencesAt + sequenceBlock.Bytes().size() > 0xFF) return kKeyCodeThreeSymbols;
        for (const std::size_t start : symbolStarts)
            compiled.push_back(static_cast<std::uint8_t>(symbolsAt + start));
        for (const std::size_t start : sequenceStarts)
            compiled.push_back(static_cast<std::uint8_t>(sequencesAt + start));
        appendNibbles(compiled, symbolCounts);
        appendNibbles(compiled, sequenceCounts);
    }
    compiled.insert(compiled.end(), symbolBlock.Bytes().begin(), symbolBlock.Bytes().end());
    if (shape == 2) compiled[10] = static_cast<std::uint8_t>(compiled.size() & 0xFF);
    compiled.insert(compiled.end(), sequenceBlock.Bytes().begin(), sequenceBlock.Bytes().end());
    if (compiled.size() > 0xFF) {
        compiled.clear();
        return kKeyCodeThreeSymbols;
    }
    // The blocks end within 255 bytes, so the stream offset fits a byte.
    compiled[9] = static_cast<std::uint8_t>(compiled.size());
    compiled.insert(compiled.end(), stream.begin(), stream.end());
    // 0 with no open length, 1 with one group, 2 for two or more.
    const std::uint8_t groupsNibble = groupCount == 0 ? 0 : groupCount == 1 ? 1 : 2;
    compiled[1] = static_cast<std::uint8_t>((groupsNibble << 4) | shape);
    if (compiled[6] != 0) --compiled[6];
    // Checksum: the byte sum modulo 256 of everything before it.
    std::uint32_t sum = 0;
    for (const std::uint8_t b : compiled)
        sum += b;
    compiled.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    // A template's length is one byte in front of it.
    if (compiled.size() > 0xFF) {
        compiled.clear();
        return kKeyCodeThreeSymbols;
    }
    return static_cast<std::int32_t>(compiled.size());
}

} // namespace ir::device

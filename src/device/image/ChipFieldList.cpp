/*
 * Turns a protocol format into the ordered field entries that a chip code is compiled from, and
 * packs data-field values into bytes. PrepareChipFieldWalk numbers the user parameters once and
 * keeps the format walk, so BuildChipFieldList and AppendKeyValueBytes can be run again for each
 * key against the same constantParams indices. Both go through fillDataEntry, so the field list
 * and a key's bytes agree on which fields are constant and on their digits. AppendChipValueBytes
 * applies the layout's digit transforms and writes the low bytes of the result.
 */
#include "device/image/ChipFieldList.h"

#include "device/image/DigitValues.h"
#include "device/image/FormatWalk.h"
#include "engine/FormatQueries.h"

#include <unordered_map>

namespace ir::device {

using namespace ir::engine;

// Rounds the symbol count up to a power-of-two base: 3 symbols give 4, 5 give 8, and 9 or more
// give 16.
std::int32_t ChipValueBase(std::int32_t symbolCount, bool alternating) {
    if (alternating || symbolCount <= 2) return 2;
    if (symbolCount <= 4) return 4;
    if (symbolCount <= 8) return 8;
    return 16;
}

namespace chipcode {

ChipFieldWalk PrepareChipFieldWalk(const ProtocolFormat& format) {
    ChipFieldWalk prepared;
    // Counts parameters in tree order, each frame and then its fields, which is the order that
    // constantParams must follow.
    for (const auto& frame : format.root().children()) {
        for (const auto& field : frame->children()) {
            const FieldRecord& fd = field->fieldData();
            // Computed fields, toggle fields and data that is not a user parameter take no flag
            // and get no number.
            if (!fd.isData() || !fd.isUserParam() || fd.type == kFieldTypeComputed ||
                fd.type == kFieldTypeToggle)
                continue;
            // A field that resolves to a copy of another field gets no number of its own;
            // fillDataEntry finds the source's number through the resolved node.
            if (ResolveField(format, *field).copy != nullptr) continue;
            prepared.parameters.emplace(field.get(), prepared.parameters.size());
        }
    }
    prepared.walk = WalkFormatFields(format);
    return prepared;
}

std::vector<ChipField> BuildChipFieldList(const ProtocolFormat& format,
                                          const std::vector<bool>& constantParams,
                                          const ChipDigitLayout& layout) {
    // Prepares the walk again on every call; a caller that needs the list for many keys can keep
    // one PrepareChipFieldWalk result instead.
    return BuildChipFieldList(PrepareChipFieldWalk(format), constantParams, layout);
}

namespace {

// The data part of a walked data field's entry.
void fillDataEntry(ChipField& entry, const WalkedField& walked, const ChipFieldWalk& prepared,
                   const std::vector<bool>& constantParams, const ChipDigitLayout& layout) {
    const FieldRecord& source = walked.source();
    entry.data = true;
    entry.toggle = source.type == kFieldTypeToggle;
    // The flag belongs to the field whose digits are sent, so a copy, and a field sent again by
    // a frame copy, is stored where its source is.
    const auto parameter = prepared.parameters.find(walked.resolved.node);
    // Toggles and computed fields always vary; a parameter whose index lies past the end of
    // constantParams counts as varying; data that is no user parameter counts as constant.
    if (entry.toggle || source.type == kFieldTypeComputed)
        entry.constant = false;
    else if (parameter != prepared.parameters.end())
        entry.constant = parameter->second < constantParams.size() && constantParams[parameter->second];
    else
        entry.constant = true;
    const SentDigits sent = DigitsOf(walked, layout.valueBase);
    entry.value = sent.value;
    entry.digitCount = sent.count;
    entry.digitsBefore = walked.digitsBefore;
}

} // namespace

std::vector<ChipField> BuildChipFieldList(const ChipFieldWalk& prepared,
                                          const std::vector<bool>& constantParams,
                                          const ChipDigitLayout& layout) {
    std::vector<ChipField> list;
    list.reserve(prepared.walk.size());
    for (const WalkedField& walked : prepared.walk) {
        ChipField entry;
        entry.repeat = walked.repeat;
        // Only the low 8 bits of the frame index are kept.
        entry.frameIndex = static_cast<std::uint8_t>(walked.frameIndex & 0xFF);
        entry.fieldCounter = walked.counter;
        entry.periodUs = walked.periodUs;
        const FieldRecord& source = walked.source();
        if (source.isData()) {
            fillDataEntry(entry, walked, prepared, constantParams, layout);
        } else {
            entry.fixedText = source.text;
            entry.alternatives = source.text.find('|') != std::string::npos;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

void AppendKeyValueBytes(ByteArray& out, const ChipFieldWalk& walk, const std::vector<bool>& constantParams,
                         const ChipDigitLayout& layout) {
    for (const WalkedField& walked : walk.walk) {
        // Calls fillDataEntry directly, so the constant flags match the entries BuildChipFieldList
        // makes for the same walk, without building entries for fixed fields.
        if (!walked.source().isData()) continue;
        ChipField entry;
        fillDataEntry(entry, walked, walk, constantParams, layout);
        // The result is not checked, so a value too wide for 64 bits adds no bytes for this key.
        if (!entry.toggle && !entry.constant) AppendChipValueBytes(out, entry, layout);
    }
}

bool AppendChipValueBytes(ByteArray& out, const ChipField& entry, const ChipDigitLayout& layout) {
    const std::int32_t count = entry.digitCount;
    // The check uses the stored width, digits times bitsPerDigit; for example, 20 digits at 4 bits
    // come to 80 bits and are refused.
    if (std::int64_t{count} * layout.bitsPerDigit > 64) return false;
    std::uint64_t v = entry.value;
    // The complement covers count digits at the value base's own width, before any reordering.
    if (layout.inverted) v = ComplementBits(v, count * BitsOfBase(layout.valueBase));
    if (!layout.lsbFirst) v = ReverseValueDigits(v, count, layout.valueBase);
    if (layout.alternating)
        v = MakeAlternatingDigits(v, count, entry.digitsBefore);
    else if (layout.symbolCount >= 5 && layout.symbolCount <= 15)
        v = DigitsToHex(v, count, layout.valueBase);
    // The byte count rounds up: 12 digits at 2 bits make 24 bits, so 3 bytes, and 5 one-bit digits
    // still take 1 byte.
    AppendLowBytes(out, v, (count * layout.bitsPerDigit + 7) / 8);
    return true;
}

} // namespace chipcode

} // namespace ir::device

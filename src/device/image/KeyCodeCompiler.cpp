/*
 * Turns one code-list entry into a download template and per-key data bytes. CompileClientCode
 * encodes the Pid0119 protocol directly. For any other protocol it compiles the template from a
 * cloned format, possibly with symbol list 3 copied into list 2, and then CompileKeyValues loads
 * each key into the decoder and serializes the walked fields. Every key's bytes are padded or cut
 * to the first key's length. The decoder is unbound with SetFormat(nullptr) once compilation
 * finishes.
 */
#include "device/image/KeyCodeCompiler.h"

#include "base/TextCodec.h"
#include "device/image/ChipFieldList.h"
#include "device/image/DigitValues.h"
#include "device/image/FormatWalk.h"
#include "device/image/KeyCodeTemplate.h"
#include "device/image/KeyCodeTiming.h"
#include "device/image/Pid0119Keys.h"
#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <cctype>

namespace ir::device {

using namespace ir::engine;

namespace {

// Uses the same bit widths as BitsOfBase, but applied to a symbol count.
std::int32_t bitsPerDigitOf(std::int32_t symbolCount) {
    if (symbolCount <= 2) return 1;
    if (symbolCount <= 4) return 2;
    if (symbolCount <= 8) return 3;
    return 4;
}

// The open length of an open-length field in thirds of a microsecond, less the correction.
std::int64_t openValue(const WalkedField& walked, const Int32List& items, std::int32_t openCorrection) {
    // Every item except the last is summed as a magnitude; the last item is the open one.
    std::int64_t before = 0;
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        before += std::abs(static_cast<std::int64_t>(items[i]));
    // A duration sum of 1000, correction 100 and items 200,-300,x give before = 500 and 3 x 400 =
    // 1200. The magnitude is capped at 0xFFFFFF so it fits three bytes.
    const std::int64_t v =
        3 * (std::int64_t{walked.field->fieldData().durationSumUs} - openCorrection - before);
    return std::min<std::int64_t>(v < 0 ? -v : v, 0xFFFFFF);
}

} // namespace

bool CompileKeyValues(ProtocolFormat& format, FormatDecoder& decoder, std::int32_t openCorrection,
                      ByteArray& keyData, const ByteArray& templ, const EntryKeys& keys,
                      std::int32_t symbolCount, bool alternating) {
    keyData.clear();
    // Alternating ones take two bits a digit, as the template's four symbols say.
    const std::int32_t bitsPerDigit =
        templ.size() > 5 ? templ[5] : bitsPerDigitOf(alternating ? 4 : symbolCount);
    const std::int32_t valueBase = ChipValueBase(symbolCount, alternating);
    const bool lsbFirst = GetDigitOrder(format) == 1;
    std::size_t keyLength = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // The first key binds the format and sets one repeat; later keys only replace the values,
        // so the format stays bound across the loop.
        if (!(k > 0 ? LoadNextKeyValues(decoder, keys[k].params)
                    : LoadKeyValues(decoder, format, keys[k].params)))
            return false;
        ByteArray fieldBytes;
        ByteArray openBlock;
        for (const WalkedField& walked : WalkFormatFields(format)) {
            const FieldRecord& source = walked.source();
            if (source.isData()) {
                // Toggles are skipped, just as the key parameters leave them out.
                if (source.type == kFieldTypeToggle) continue;
                const SentDigits sent = DigitsOf(walked, valueBase);
                std::uint64_t v = sent.value;
                // For most-significant-first orders, reversing the digits puts the first-sent
                // digit least significant.
                if (!lsbFirst) v = ReverseValueDigits(v, sent.count, valueBase);
                if (alternating) v = MakeAlternatingDigits(v, sent.count, walked.digitsBefore);
                // 5 digits at 2 bits each make 10 bits, which take 2 bytes.
                AppendLowBytes(fieldBytes, v, (sent.count * bitsPerDigit + 7) / 8);
                continue;
            }
            // A non-data field contributes only when its text contains an x, which marks an open
            // length.
            if (source.text.find_first_of("xX") == std::string::npos) continue;
            const Int32List items = StrToIntList(source.text, ',');
            // An x text that parses to no items adds nothing.
            if (!items.empty()) AppendSpaceValue(openBlock, openValue(walked, items, openCorrection));
        }
        fieldBytes.insert(fieldBytes.end(), openBlock.begin(), openBlock.end());
        if (k == 0) keyLength = fieldBytes.size();
        // Later keys are zero-padded or cut to the first key's length, so every key has the same
        // size.
        fieldBytes.resize(keyLength, 0);
        keyData.insert(keyData.end(), fieldBytes.begin(), fieldBytes.end());
    }
    decoder.SetFormat(nullptr);
    return true;
}

bool CompileClientCode(ProtocolList& library, FormatDecoder& decoder, std::int32_t protocolIndex,
                       CompiledEntry& out, const EntryKeys& keys) {
    out.templ.clear();
    out.keyData.clear();
    out.keyCount = static_cast<std::int32_t>(keys.size());
    if (protocolIndex < 0 || static_cast<std::size_t>(protocolIndex) >= library.size()) return false;
    ProtocolFormat& own = *library[static_cast<std::size_t>(protocolIndex)].format;
    // The protocol id is trimmed and upper-cased before the comparison. This path never uses the
    // decoder and always succeeds.
    if (base::toUpperAscii(TrimAscii(own.root().protocol().protocolId)) == kPid0119) {
        EncodePid0119Keys(keys, out.templ, out.keyData);
        return true;
    }

    ProtocolFormat prepared;
    // The clone takes the symbol-list change, so the library's format stays as it was; the key
    // bytes below are compiled from `own`.
    CloneFormat(own, prepared);
    ProtocolRecord& protocol = prepared.root().protocol();
    // The protocol counts as alternating when list 2 is blank and list 3 is not. List 3 is then
    // copied into list 2, so the template compiler sees four symbols.
    const bool alternating = IsBlankText(protocol.symbolLists[2]) && !IsBlankText(protocol.symbolLists[3]);
    if (alternating) protocol.symbolLists[2] = protocol.symbolLists[3];
    // Without keys, the template is compiled from empty parameters.
    const Int32List firstValues = keys.empty() ? Int32List{} : keys.front().params;
    if (!LoadKeyValues(decoder, prepared, firstValues)) {
        decoder.SetFormat(nullptr);
        return false;
    }
    std::int32_t symbolCount = 0;
    std::int32_t openCorrection = 0;
    ByteArray compiled;
    const std::int32_t length =
        CompileCodeData(prepared, kOpenDurationBase, kMarkOffset, symbolCount, openCorrection, compiled);
    decoder.SetFormat(nullptr);
    // A length of 0 or less leaves the template empty, but the keys are still compiled. Byte 0
    // holds the low 8 bits of the compiled size.
    if (length > 0) {
        out.templ.push_back(static_cast<std::uint8_t>(compiled.size()));
        out.templ.insert(out.templ.end(), compiled.begin(), compiled.end());
    }
    return CompileKeyValues(own, decoder, openCorrection, out.keyData, out.templ, keys, symbolCount,
                            alternating);
}

} // namespace ir::device

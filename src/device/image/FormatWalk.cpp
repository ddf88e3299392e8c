/*
 * Builds the flat field list that both compilers iterate over and works out what each data field
 * actually sends. A frame is resolved once, so a copy frame takes its fields and period from the
 * frame it refers to while keeping its own index and repeat flag. DigitsOf then narrows a field's
 * value to its copy range and applies inversion. The field records hold a key's values only after
 * LoadKeyValues or LoadNextKeyValues has run the decoder.
 */
#include "device/image/FormatWalk.h"

#include "device/image/DigitValues.h"

namespace ir::device {

using namespace ir::engine;

std::vector<WalkedField> WalkFormatFields(const ProtocolFormat& format) {
    std::vector<WalkedField> walk;
    std::int32_t counter = 0;
    std::int32_t frameIndex = 0;
    for (const auto& frameNode : format.root().children()) {
        const ResolvedFrame source = ResolveFrame(format, *frameNode);
        // digitsBefore restarts with each frame, while counter runs across all frames.
        std::int32_t digitsBefore = 0;
        for (const auto& fieldNode : source.fieldsOf->children()) {
            WalkedField entry;
            entry.frame = frameNode.get();
            entry.frameIndex = frameIndex;
            entry.repeat = frameNode->frameData().isRepeat();
            entry.frameIsCopy = source.isCopy;
            entry.frameInverted = source.inverted;
            entry.periodUs = source.fieldsOf->frameData().periodUs;
            entry.field = fieldNode.get();
            entry.resolved = ResolveField(format, *fieldNode);
            entry.counter = counter++;
            entry.digitsBefore = digitsBefore;
            // Only data fields add digits. A copy adds its source's full digit count, not its
            // range.
            if (entry.source().isData()) digitsBefore += FieldDigitCount(entry.source());
            walk.push_back(entry);
        }
        ++frameIndex;
    }
    return walk;
}

SentDigits DigitsOf(const WalkedField& entry, std::int32_t valueBase) {
    const ResolvedField& r = entry.resolved;
    const std::int32_t sourceCount = FieldDigitCount(r.data());
    auto value = static_cast<std::uint64_t>(r.data().value);
    SentDigits sent{value, sourceCount};
    // A range that is reversed or reaches past the source's digits is ignored, and the whole
    // source value is sent.
    if (r.copy != nullptr && r.hasRange && r.rangeLow <= r.rangeHigh && r.rangeHigh < sourceCount) {
        sent.value = ValueDigitRange(value, r.rangeLow, r.rangeHigh, valueBase);
        sent.count = r.rangeHigh - r.rangeLow + 1;
    }
    const std::int32_t bits = sent.count * BitsOfBase(valueBase);
    sent.value = LowBits(sent.value, bits); // digits above the count are not sent
    // Inverted field and inverted frame cancel out. Over 8 bits, 0x0F becomes 0xF0.
    if (r.inverted != entry.frameInverted) sent.value = ComplementBits(sent.value, bits);
    return sent;
}

bool LoadKeyValues(FormatDecoder& decoder, ProtocolFormat& format, const Int32List& values) {
    decoder.SetFormat(&format);
    decoder.SetRepeatCount(1);
    // The repeat count is set before the values, so the encoder computes a single send.
    return LoadNextKeyValues(decoder, values);
}

bool LoadNextKeyValues(FormatDecoder& decoder, const Int32List& values) {
    decoder.SetValues(values, false);
    return decoder.ComputeFieldValues();
}

} // namespace ir::device

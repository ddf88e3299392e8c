/*
 * Counts a merged encoding's durations without building it. MergedCountOf walks the frame
 * sequence, takes each frame's fields from ResolveFrame, turns each into a CountedField through
 * ResolveField and CountedFieldOf, and leaves the per-frame rule to CountFrameFields. addRepeated
 * counts many copies of a list with one pass over it.
 */
#include "engine/internal/MergedCount.h"

#include "engine/TextHelpers.h"
#include "engine/WaveHelpers.h"
#include "engine/internal/FieldQueries.h"

namespace ir::engine {

void MergedCounter::addRepeated(const Int32List& wave, std::int64_t times) {
    if (times <= 0) return;
    add(wave);
    if (times == 1) return;
    // Each further copy adds the list's runs, less one where its first run meets its last.
    int firstSign = 0;
    int lastSign = 0;
    std::int64_t runs = 0;
    for (const std::int32_t d : wave) {
        if (d == 0) continue;
        const int sign = d > 0 ? 1 : -1;
        if (firstSign == 0) firstSign = sign;
        if (sign != lastSign) ++runs;
        lastSign = sign;
    }
    if (runs == 0) return;
    // Example: {500,-500} three times gives 2 from add plus 2 per further copy, 6 in all; for
    // {500,-500,500} a copy's first mark joins the previous copy's last, so 2 per copy.
    const std::int64_t perCopy = runs - (firstSign == lastSign ? 1 : 0);
    // lastSign_ is left as add set it, which holds because every copy ends on the same sign.
    count_ += perCopy * (times - 1);
}

CountedField CountedFieldOf(const ResolvedField& field) {
    CountedField counted;
    counted.data = field.data().isData();
    counted.digitCount = field.digitCount;
    if (!counted.data) counted.fixedWave = FixedFieldWaveform(field.data().text);
    return counted;
}

std::int64_t MergedCountOf(const FormatIdIndex& index, const FrameSequence& sequence,
                           const Int32List& symbol0) {
    MergedCounter counter;
    for (const FrameSequenceItem& item : sequence) {
        const FrameRecord& fd = item.frame->frameData();
        const Int32List own0 = StrToIntList(fd.digit0List, ',');
        const auto& fields = ResolveFrame(index, *item.frame).fieldsOf->children();
        CountFrameFields(
            counter, fields.size(),
            [&](std::size_t k) { return CountedFieldOf(ResolveField(index, *fields[k])); }, fd, own0,
            symbol0);
    }
    return counter.count();
}

} // namespace ir::engine

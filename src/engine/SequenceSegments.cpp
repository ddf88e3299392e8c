/*
 * Flattens a format's frame sequence into segments an encoder or matcher can walk. Each sequence
 * entry's frame is resolved through one FormatIdIndex built from the root. The fields of the
 * resolved frame then become data runs, lists of alternatives or fixed waveforms, in field order.
 * LeadingFramesAlone decides whether the frames ahead of the repeat section can stand for the
 * whole format, by checking that no repeat frame brings a user parameter of its own.
 */
#include "engine/SequenceSegments.h"

#include "engine/FieldQueries.h"
#include "engine/FormatIdIndex.h"
#include "engine/TextHelpers.h"
#include "engine/WaveHelpers.h"

#include <limits>

namespace ir::engine {

ExpandedSegments ExpandSequenceSegments(const FormatNode& root, const FrameSequence& sequence) {
    const FormatIdIndex index(root);
    ExpandedSegments out;
    for (const FrameSequenceItem& entry : sequence) {
        // The flag comes from the entry's own frame, not from the resolved source; data runs only
        // merge when it agrees.
        const bool own = !IsBlankText(entry.frame->frameData().digit0List);
        const ResolvedFrame source = ResolveFrame(index, *entry.frame);
        for (const auto& node : source.fieldsOf->children()) {
            const ResolvedField field = ResolveField(index, *node);
            const std::string& text = field.data().text;
            if (field.data().isData()) {
                ExpandedSegment* last = out.empty() ? nullptr : &out.back();
                // A run longer than a segment can count goes on in a new segment.
                if (last != nullptr && last->data && last->ownSymbols == own &&
                    last->digitCount + field.digitCount <= std::numeric_limits<std::int16_t>::max()) {
                    // The merge does not compare afterRepeat, so a run keeps the flag of the
                    // segment that started it. For example, 32760 digits plus a 16-digit field
                    // exceed 32767 and open a new segment instead.
                    last->digitCount = static_cast<std::int16_t>(last->digitCount + field.digitCount);
                } else {
                    ExpandedSegment segment;
                    segment.data = true;
                    segment.digitCount = static_cast<std::int16_t>(field.digitCount);
                    segment.afterRepeat = entry.afterRepeat;
                    segment.ownSymbols = own;
                    out.push_back(std::move(segment));
                }
            } else if (text.find('|') != std::string::npos) {
                // Text with '|' lists alternative fixed waveforms. The segment starts out holding
                // the first alternative and is never marked as using its own symbols.
                ExpandedSegment segment;
                segment.alternatives = FixedFieldAlternatives(text);
                if (!segment.alternatives.empty()) segment.waveformUs = segment.alternatives.front();
                segment.afterRepeat = entry.afterRepeat;
                segment.ownSymbols = false;
                out.push_back(std::move(segment));
            } else {
                const Int32List wave = StrToIntList(text, ',');
                // Consecutive fixed fields, and a fixed field after an alternatives segment, join
                // the previous non-data segment, so one segment can span the fields of several
                // sequence entries.
                if (!out.empty() && !out.back().data) {
                    out.back().waveformUs.insert(out.back().waveformUs.end(), wave.begin(), wave.end());
                } else {
                    ExpandedSegment segment;
                    segment.waveformUs = wave;
                    segment.afterRepeat = entry.afterRepeat;
                    segment.ownSymbols = own;
                    out.push_back(std::move(segment));
                }
            }
        }
    }
    // Runs once over every finished waveform, so durations joined across field or frame borders
    // also go through MergeSameSign.
    for (ExpandedSegment& segment : out)
        if (!segment.data) segment.waveformUs = MergeSameSign(segment.waveformUs);
    return out;
}

FrameSequence LeadingFramesAlone(const FormatNode& root) {
    const FormatIdIndex index(root);
    FrameSequence leading;
    bool repeatSeen = false;
    for (const auto& frame : root.children()) {
        if (!frame->frameData().isRepeat()) {
            if (repeatSeen) return {};
            leading.push_back({frame.get(), false, false});
            continue;
        }
        repeatSeen = true;
        const ResolvedFrame source = ResolveFrame(index, *frame);
        // A repeat frame that resolves as a copy is skipped; for the others the check reads the
        // frame's own nodes, not resolved ones.
        if (source.isCopy) continue;
        for (const auto& node : frame->children()) {
            const FieldRecord& own = node->fieldData();
            const bool refers = own.copyOfId != kNoReference || own.invertedCopyId != kNoReference;
            // A data field that is a user parameter and refers to no other field carries a value
            // the leading frames do not send.
            if (own.isData() && own.isUserParam() && !refers) return {};
        }
    }
    if (!repeatSeen) return {};
    return leading;
}

} // namespace ir::engine

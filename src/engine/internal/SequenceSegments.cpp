/*
 * Builds the segment list a decoder reads for one frame sequence, and lists the shorter
 * transmissions a capture that stopped early may hold. ExpandSequenceSegments resolves each
 * entry's frame and fields through a FormatIdIndex built from the root. Neighbouring data fields
 * join into one digit run and neighbouring plain fixed fields into one waveform, while a field
 * with '|' alternatives starts a segment of its own. PartialTransmissions lays each root frame out
 * once and drops only trailing frames that send nothing new.
 */
#include "engine/internal/SequenceSegments.h"

#include "engine/TextHelpers.h"
#include "engine/WaveHelpers.h"
#include "engine/internal/FieldQueries.h"
#include "engine/internal/FormatIdIndex.h"

#include <limits>

namespace ir::engine {

ExpandedSegments ExpandSequenceSegments(const FormatNode& root, const FrameSequence& sequence) {
    const FormatIdIndex index(root);
    ExpandedSegments out;
    for (const FrameSequenceItem& entry : sequence) {
        // Set when the entry's own frame record has a non-blank digit-0 list; data runs join only
        // across fields with the same setting, so digits read with a frame's own lists never share
        // a segment with the format's.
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
                    // A run of 24 digits followed by an 8-digit field becomes 32 digits, keeping
                    // the afterRepeat flag of the entry that started the run.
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
                ExpandedSegment segment;
                segment.alternatives = FixedFieldAlternatives(text);
                if (!segment.alternatives.empty()) segment.waveformUs = segment.alternatives.front();
                segment.afterRepeat = entry.afterRepeat;
                segment.ownSymbols = false;
                out.push_back(std::move(segment));
            } else {
                const Int32List wave = StrToIntList(text, ',');
                // A plain fixed list is appended to whatever non-data segment came last, even one
                // from an earlier entry, so the joined waveform keeps that segment's flags.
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
    // Run only after every join, so durations that meet across joined fields are merged together.
    for (ExpandedSegment& segment : out)
        if (!segment.data) MergeSameSignInPlace(segment.waveformUs);
    return out;
}

std::vector<FrameSequence> PartialTransmissions(const FormatNode& root) {
    const FormatIdIndex index(root);
    FrameSequence whole;
    bool repeatSeen = false;
    for (const auto& frame : root.children()) {
        const bool repeat = frame->frameData().isRepeat();
        if (!repeat && repeatSeen) return {};
        repeatSeen = repeatSeen || repeat;
        whole.push_back({frame.get(), false, false});
    }
    if (!repeatSeen) return {};
    // A frame sends nothing new when it resolves as a copy, or when none of its fields is a
    // user-parameter data field free of copy references.
    const auto sendsNothingNew = [&](const FormatNode& frame) {
        if (ResolveFrame(index, frame).isCopy) return true;
        for (const auto& node : frame.children()) {
            const FieldRecord& own = node->fieldData();
            const bool refers = own.copyOfId != kNoReference || own.invertedCopyId != kNoReference;
            if (own.isData() && own.isUserParam() && !refers) return false;
        }
        return true;
    };
    std::vector<FrameSequence> partial;
    // Stops at the first frame, from the end, that sends something new; with frames A, B, C where
    // B and C send nothing new the result is [A, B] then [A], and m never reaches 0.
    for (std::size_t m = whole.size() - 1; m >= 1 && sendsNothingNew(*whole[m].frame); --m)
        partial.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(m));
    return partial;
}

} // namespace ir::engine

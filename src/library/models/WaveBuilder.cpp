/*
 * Turns a protocol format into a WaveModel. It binds the decoder to the format, copies the header
 * values, builds the frame list and has the engine encode and label it. It then converts the
 * durations to 0.1 us ticks and copies the segments with shortened labels.
 */
#include "library/models/WaveBuilder.h"

#include "engine/EncodeFormatWave.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolFormat.h"
#include "library/models/FormatTreeLookup.h"

#include <vector>

namespace ir::library {

WaveBuilder::WaveBuilder(engine::FormatDecoder& decoder, engine::ProtocolFormat& format)
    : decoder_(decoder), format_(format) {}

WaveModel WaveBuilder::build(const Options& options) {
    WaveModel model;
    // Reset first, so an early return for a format with nothing to send reports alternative 0.
    alternativeUsed_ = 0;
    // Bound before any field is read and before EncodeLabelledWave is handed the decoder.
    decoder_.SetFormat(&format_);
    const engine::ProtocolRecord& p = format_.root().protocol();
    model.hasFormat = true;
    model.protocolId = p.protocolId;
    model.description = leftChars(p.description, 18);
    if (p.carrierHz != 0) model.carrierHz = p.carrierHz;
    // A protocol with at most one frame and no field has nothing to send.
    if (format_.NodeCount() <= 2) return model;

    std::vector<const engine::FormatNode*> frames;
    for (const FrameListItem& item : buildTreeFrameList(format_.root(), options.repeats))
        frames.push_back(item.frame);
    engine::LabelOptions labelOptions;
    labelOptions.alternative = options.alternative;
    labelOptions.chineseSuffixes = options.chinese;
    const engine::LabelledWave wave = engine::EncodeLabelledWave(decoder_, format_, frames, labelOptions);

    model.digitBase = wave.digitBase;
    model.durations.reserve(wave.durationsUs.size());
    for (const std::int32_t us : wave.durationsUs) {
        // Microseconds times 10 give 0.1 us ticks. The value is widened to 64 bits before
        // multiplying, so e.g. -560 us becomes -5600 and adds 5600 to totalLength.
        const std::int64_t ticks = std::int64_t{us} * 10;
        model.durations.push_back(ticks);
        model.totalLength += ticks < 0 ? -ticks : ticks;
    }
    model.segments.reserve(wave.segments.size());
    for (const engine::LabelledSegment& s : wave.segments) {
        WaveModelSegment& m = model.segments.emplace_back();
        m.first = s.first;
        m.last = s.last;
        m.kind = static_cast<WaveModelSegment::Kind>(s.kind);
        m.number = s.number;
        m.label = leftChars(s.label, 12);
        m.value = s.value;
        m.bitCount = s.digitCount;
        // Each segment carries the wave's digit base, so fieldBoxText and codeValueText can format
        // a segment on its own.
        m.digitBase = wave.digitBase;
    }
    alternativeUsed_ = wave.alternativeUsed;
    return model;
}

} // namespace ir::library

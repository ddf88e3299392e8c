/*
 * Drives a shared FormatDecoder to produce waveforms. Each function first binds the given format
 * with SetFormat, replacing whatever the decoder held. EncodeFormatWave sends a full one-repeat
 * transmission. EncodeFirstFrame encodes only the front frame of a one-repeat sequence.
 * EncodeLabelledWave hands the decoder's state to a WaveEncoder.
 */
#include "engine/EncodeFormatWave.h"

#include "engine/FormatDecoder.h"
#include "engine/internal/FormatCodec.h"
#include "engine/internal/FormatExpansions.h"
#include "engine/internal/WaveEncoder.h"

namespace ir::engine {

Int32List EncodeFormatWave(FormatDecoder& decoder, std::int32_t& toggleState, ProtocolFormat& format,
                           const Int32List& values) {
    decoder.SetFormat(&format);
    StateOf(decoder).repeatCount = 1;
    decoder.SetValuesToggle(values, static_cast<std::uint8_t>(toggleState & 0xFF));
    // Consecutive sends of a format with a toggle field differ.
    toggleState = toggleState == 0 ? 1 : 0;
    return decoder.Encode().waveUs;
}

Int32List EncodeFirstFrame(FormatDecoder& decoder, ProtocolFormat& format, const Int32List& values) {
    decoder.SetFormat(&format);
    decoder.SetValuesToggle(values, 0);
    const FrameSequence sequence = BuildFrameSequence(format, 1, false);
    if (sequence.empty() || !StateOf(decoder).EncodeSequence({sequence.front()})) return {};
    return StateOf(decoder).mergedOutput;
}

LabelledWave EncodeLabelledWave(FormatDecoder& decoder, ProtocolFormat& format,
                                const std::vector<const FormatNode*>& frames, const LabelOptions& options) {
    decoder.SetFormat(&format);
    return WaveEncoder(StateOf(decoder)).EncodeLabelled(frames, options);
}

} // namespace ir::engine

#pragma once
// One transmission of a format with the given parameter values, as a waveform in us.

#include "engine/IrTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ir::engine {

class FormatDecoder;
class FormatNode;
class ProtocolFormat;

// Binds the format to the decoder, sends one repeat with the toggle value (low byte of
// toggleState) and flips toggleState between 0 and 1 for the next call. The values go to the
// user parameters in tree order; computed fields are filled by the encoder. Empty when the format
// gives no waveform or a check field's expression cannot be evaluated.
Int32List EncodeFormatWave(FormatDecoder& decoder, std::int32_t& toggleState, ProtocolFormat& format,
                           const Int32List& values);

// The merged waveform of the first frame of one transmission with the values and toggle 0. Empty
// when the format has no frame or a check field's expression cannot be evaluated.
Int32List EncodeFirstFrame(FormatDecoder& decoder, ProtocolFormat& format, const Int32List& values);

// One labelled stretch of a waveform as the waveform view shows it.
struct LabelledSegment {
    std::int32_t first = 0; // duration indexes, last inclusive; first > last when nothing was sent
    std::int32_t last = -1;
    std::uint8_t kind = WaveSegment::Frame;
    std::int32_t number = 0;     // frame: position in the list sent; field: its whole id; digit: k
    std::string label;           // whole: the view cuts it
    std::uint32_t value = 0;     // field: the digits sent read in the digit base; digit: the digit
    std::int32_t digitCount = 0; // field: the digit count of the field it sends; digit: 1
};

struct LabelledWave {
    Int32List durationsUs; // every duration sent, unmerged
    std::vector<LabelledSegment> segments;
    std::int32_t digitBase = 2;
    std::uint32_t alternativeUsed = 0; // of the last "|" fixed field sent
};

struct LabelOptions {
    std::uint32_t alternative = 0; // every "|" fixed field sends it, or its first when it has fewer
    bool chineseSuffixes = false;  // labels of copies: "-相同帧" / "@同码" instead of "-SF" / "@S"
};

// Binds the format to the decoder and sends the given frames of it in order with the current
// values of its fields, labelling every frame, field and digit. A check expression that cannot be
// evaluated sends its field as 0, so that the view still shows the rest. Writes into the format as
// the encoder does: computed values and duration sums.
LabelledWave EncodeLabelledWave(FormatDecoder& decoder, ProtocolFormat& format,
                                const std::vector<const FormatNode*>& frames, const LabelOptions& options);

} // namespace ir::engine

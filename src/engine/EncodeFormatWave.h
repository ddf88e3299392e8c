#pragma once
// One transmission of a format with the given parameter values, as a waveform in us.

#include "engine/IrTypes.h"

#include <cstdint>

namespace ir::engine {

class FormatDecoder;
class ProtocolFormat;

// Binds the format to the decoder, sends one repeat with the toggle value (low byte of
// toggleState) and flips toggleState between 0 and 1 for the next call. The values go to the
// user parameters in tree order; computed fields are filled by the encoder. Empty when the format
// gives no waveform.
Int32List EncodeFormatWave(FormatDecoder& decoder, std::int32_t& toggleState, ProtocolFormat& format,
                           const Int32List& values);

} // namespace ir::engine

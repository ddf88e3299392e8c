#include "engine/EncodeFormatWave.h"

#include "engine/FormatDecoder.h"

namespace ir::engine {

Int32List EncodeFormatWave(FormatDecoder& decoder, std::int32_t& toggleState, ProtocolFormat& format,
                           const Int32List& values) {
    decoder.SetFormat(&format);
    decoder.repeatCount = 1;
    decoder.SetValuesToggle(values, static_cast<std::uint8_t>(toggleState & 0xFF));
    // Consecutive sends of a format with a toggle field differ.
    toggleState = toggleState == 0 ? 1 : 0;
    return decoder.Encode().waveUs;
}

} // namespace ir::engine

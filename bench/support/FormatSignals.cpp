/*
 * Builds the recognition benchmarks' input signals. For each library entry it fills the format's
 * true parameters with distinct values and encodes one key through EncodeFormatWave, sharing one
 * decoder and toggle across all entries. It then scales the microsecond durations to 0.1 us units.
 * UnknownSignal builds a fixed alternating wave instead.
 */
#include "support/FormatSignals.h"

#include "engine/DigitHelpers.h"
#include "engine/EncodeFormatWave.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"

namespace ir::bench {

using namespace ir::engine;

std::vector<FormatSignal> EncodeOneKeyPerFormat(ProtocolList& library) {
    std::vector<FormatSignal> out;
    FormatDecoder encoder;
    std::int32_t toggle = 0;
    for (LibraryEntry& entry : library) {
        ProtocolFormat& format = *entry.format;
        // Values that differ per field and fit each field's digits.
        Int32List values;
        std::int32_t k = 0;
        for (const UserParameter& p : GetTrueParams(format, false)) {
            const std::int64_t top = MaxDigitValue(p.digitCount, p.digitBase > 1 ? p.digitBase : 2);
            // Field k gets (0x5A + 7k) mod (top + 1), so each value stays within its field's
            // digits. A base of 0 or 1 counts as 2.
            values.push_back(static_cast<std::int32_t>((0x5A + 7 * k++) % (top + 1)));
        }
        Int32List waveUs = EncodeFormatWave(encoder, toggle, format, values);
        // A trailing negative duration is the closing gap, so dropping it makes the wave look like
        // a capture.
        if (!waveUs.empty() && waveUs.back() < 0) waveUs.pop_back();
        if (waveUs.size() < 4) continue;
        FormatSignal s;
        s.name = format.root().protocol().protocolId;
        s.carrierHz = format.root().protocol().carrierHz;
        for (const std::int32_t d : waveUs)
            s.wave01us.push_back(d * 10);
        out.push_back(std::move(s));
    }
    return out;
}

FormatSignal UnknownSignal() {
    FormatSignal noise{"unknown", 38000, {}};
    for (std::int32_t i = 0; i < 68; ++i)
        noise.wave01us.push_back((i % 2 == 0 ? 1 : -1) * (3000 + 1370 * (i % 7)));
    return noise;
}

} // namespace ir::bench

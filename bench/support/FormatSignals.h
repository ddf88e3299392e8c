#pragma once
// The recognition benchmarks' signals: one key of each format, encoded as a capture comes in
// (0.1 us units, without the final gap), and a wave no format explains.

#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ir::bench {

struct FormatSignal {
    std::string name; // the format's id; "unknown" for the noise
    std::int32_t carrierHz = 0;
    engine::Int32List wave01us;
};

// Formats whose key encodes to fewer than four durations are left out.
std::vector<FormatSignal> EncodeOneKeyPerFormat(engine::ProtocolList& library);

// 68 durations of a protocol nobody knows, at 38 kHz.
FormatSignal UnknownSignal();

} // namespace ir::bench

// Learned waves come from the device and from project and device text files. The input is read
// as little-endian Int32 durations and goes, as a raw wave (0.1 us) and as an encoded wave (us),
// into an empty protocol list; a run-time protocol is kept only when it decodes the wave, so a
// refused wave must leave the list empty. The device raw code of the same wave is built too.

#include "engine/DeviceRawCode.h"
#include "engine/FormatDecoder.h"
#include "engine/UserProtocols.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace ir::engine;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Int32List durations(size / 4);
    for (std::size_t i = 0; i < durations.size(); ++i) {
        std::uint32_t bits = 0;
        for (int b = 3; b >= 0; --b)
            bits = (bits << 8) | data[4 * i + static_cast<std::size_t>(b)];
        std::int32_t value = 0;
        std::memcpy(&value, &bits, sizeof value);
        durations[i] = value;
    }

    FormatDecoder decoder;
    {
        ProtocolList list;
        const std::optional<ProtocolCode> code = WaveToUserProtocol(decoder, durations, 38000, list);
        check(!code ? list.empty() : code->libIndex == 0 && list.size() == 1);
        if (code) (void)WaveToUserProtocol(decoder, durations, 38000, list);
    }
    {
        ProtocolList list;
        const std::optional<ProtocolCode> code = WaveToUserProtocolEx(decoder, durations, 38000, list);
        check(!code ? list.empty() : code->libIndex == 0 && list.size() == 1);
    }
    if (const std::optional<ByteArray> code = RawWaveToDeviceCode({38000, durations}))
        check(ReadDeviceRawCode(*code).has_value());
    return 0;
}

/*
 * Turns what the read-back of an image yields into key codes. A protocol number becomes a "PID"
 * id. A raw waveform is normalized and scaled by ten into recognition input. Explicit values, or a
 * recognition result's non-toggle parameters, fill a slot key's protocol fields.
 */
#include "device/image/ReadBackKey.h"

#include "engine/WaveHelpers.h"

#include <algorithm>
#include <limits>

namespace ir::device {

using namespace ir::engine;

std::string ProtocolIdOfNumber(std::uint16_t number) {
    std::string digits = std::to_string(number);
    // Pads to four digits only: 51 becomes "0051", while 12345 stays whole and gives "PID12345".
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return "PID" + digits;
}

Int32List RecognitionWave(const Int32List& waveUs) {
    Int32List merged;
    NormalizeWave(waveUs, -1, merged);
    // Clamping to a tenth of the int32 maximum first keeps the multiply by ten from overflowing.
    constexpr std::int32_t kLimit = std::numeric_limits<std::int32_t>::max() / 10;
    for (std::int32_t& d : merged)
        d = std::clamp(d, -kLimit, kLimit) * 10;
    return merged;
}

void SetKeyCode(core::SlotKey& key, std::int32_t libIndex, const std::string& protocolId,
                const std::string& description, const Int32List& params) {
    key.LibIndex = libIndex;
    key.ProtocolId = core::FitShortString(protocolId, core::kProtocolIdCapacity);
    key.Description = core::FitShortString(description, core::kDescriptionCapacity);
    // Zeroing first leaves every parameter past the given ones at 0, and at most Params.size()
    // values are copied.
    key.Params.fill(0);
    std::copy_n(params.begin(), std::min(params.size(), key.Params.size()), key.Params.begin());
}

void SetKeyCode(core::SlotKey& key, const RecognitionResult& result) {
    Int32List params;
    for (const UserParameter& param : result.parameters)
        if (!param.toggle)
            params.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(param.value)));
    SetKeyCode(key, result.libIndex, result.protocolId, result.description, params);
}

} // namespace ir::device

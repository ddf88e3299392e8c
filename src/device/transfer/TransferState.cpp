/*
 * Gives names and numbers to bytes a transfer reads back: the display name of a block-mode byte,
 * and a chip type from the first two identification bytes.
 */
#include "device/transfer/TransferState.h"

namespace ir::device {

std::string BlockModeName(std::uint8_t mode) {
    switch (mode) {
    case kModeFixedProgram:
        return "Fixed+Program";
    case kModeProgramLearn:
        return "Program+Learn";
    case kModeProgramProgram:
        return "Program+Program";
    case kModeFixedLearn:
        return "Fixed+Learn";
    default:
        // Any byte other than the four named modes shows as Fixed+Fixed, and so does the zero of a
        // BlockModes entry never filled.
        return "Fixed+Fixed";
    }
}

std::int32_t ChipTypeFromInfo(const ByteArray& info) {
    if (info.size() < 2) return 0;
    const auto b0 = info[0];
    const auto b1 = info[1];
    if (b0 == 0x0B && b1 == 0x0B) return 4;
    if (b0 == 0x09 && (b1 == 0x09 || b1 == 0x10)) return 3;
    if (b0 == 0x08 && b1 == 0x08) return 1;
    if (b0 == 0x09 && b1 == 0x0A) return 2;
    return 0;
}

} // namespace ir::device

#include "device/link/ProductTable.h"

#include "device/link/ProgrammerProfile.h"

namespace ir::device {

const std::array<std::string_view, kHidProductCount> ProductTable = {
    "HVQ Dalo", "HVQ MIRE", "HVQ TK47", "HVQ TK48", "HVQ 2514", "HVQ 9-1P", "HVQ 9-1Q",
    "HVQ 2536", "HVQ 9-1R", "HVQ 2563", "HVQ 2647", "ZN5482",   "ZN5491",
};

bool IsHidDeviceIndex(std::int32_t deviceIndex) {
    return deviceIndex >= 0 && deviceIndex < kHidProductCount;
}

bool IsSerialDeviceIndex(std::int32_t deviceIndex) {
    return deviceIndex == kSerialKind38400 || deviceIndex == kSerialKind19200;
}

bool CanCancelLearnIndex(std::int32_t deviceIndex) {
    return IsSerialDeviceIndex(deviceIndex) || (deviceIndex >= 4 && deviceIndex < kHidProductCount);
}

bool CanFarLearnIndex(std::int32_t deviceIndex) {
    return deviceIndex == 7 || deviceIndex == 9 || deviceIndex == 11;
}

bool IsSelfArmingIndex(std::int32_t deviceIndex) {
    return deviceIndex == 9 || deviceIndex == 11 || deviceIndex == 12;
}

bool CanTransmitIndex(std::int32_t deviceIndex) {
    return deviceIndex == kSerialKind38400 || (deviceIndex >= 2 && deviceIndex < kHidProductCount);
}

bool HasOwnLearnSetupIndex(std::int32_t deviceIndex) {
    if (!IsHidDeviceIndex(deviceIndex)) return false;
    const LearnSetup setup = ProfileFor(deviceIndex).learnSetup;
    return setup == LearnSetup::Marker11Setup || setup == LearnSetup::F1F2Setup;
}

bool ReArmsOnAckIndex(std::int32_t deviceIndex) {
    return deviceIndex == 8;
}

bool WaitClosesOnAnyReplyIndex(std::int32_t deviceIndex) {
    return deviceIndex == 3;
}

UploadDecoder UploadDecoderForIndex(std::int32_t deviceIndex) {
    return ProfileFor(deviceIndex).decoder;
}

std::vector<std::int32_t> AllowedIndexesForWorkMode(std::uint8_t workMode) {
    switch (workMode) {
    case 0:
        return {0, 1, 2, 4, 7, 9, 11, 12};
    case 1:
        return {3, 5, 6, 8, 10};
    case 2:
        return {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    default:
        return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    }
}

} // namespace ir::device

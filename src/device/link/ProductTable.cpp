/*
 * Holds the fixed table of programmer models and answers questions about a device index by looking
 * up its row. FindProduct walks the table for any number, while HidProductName indexes it
 * directly, which relies on HID row i holding device index i. The capability predicates share one
 * lookup that takes a pointer to the bool member to read. The learning set-up and the decoder come
 * from the family profile through ProfileFor, not from this table.
 */
#include "device/link/ProductTable.h"

#include "device/link/ProgrammerProfile.h"

namespace ir::device {

namespace {
using F = ProgrammerFamily;
// Short names keep the work-mode column within the table. Bit k of a row's workModes is set when
// work mode k accepts the product.
constexpr std::uint8_t kM0 = kWorkMode0;
constexpr std::uint8_t kM1 = kWorkMode1;
constexpr std::uint8_t kM2 = kWorkMode2;
} // namespace

// clang-format off
const std::array<Product, kProductCount> Products = {{
    // index  name         family            cancel far    self   send   ackArm anyReply work modes
    {0,   "HVQ Dalo", F::HidGeneric,  false, false, false, false, false, false, kM0},
    {1,   "HVQ MIRE", F::HidGeneric,  false, false, false, false, false, false, kM0},
    {2,   "HVQ TK47", F::HidGeneric,  false, false, false, true,  false, false, kM0 | kM2},
    {3,   "HVQ TK48", F::HidGeneric,  false, false, false, true,  false, true,  kM1 | kM2},
    {4,   "HVQ 2514", F::HidGeneric,  true,  false, false, true,  false, false, kM0 | kM2},
    {5,   "HVQ 9-1P", F::HidGeneric,  true,  false, false, true,  false, false, kM1 | kM2},
    {6,   "HVQ 9-1Q", F::HidGeneric,  true,  false, false, true,  false, false, kM1 | kM2},
    {7,   "HVQ 2536", F::HidGeneric,  true,  true,  false, true,  false, false, kM0 | kM2},
    {8,   "HVQ 9-1R", F::HidGeneric,  true,  false, false, true,  true,  false, kM1 | kM2},
    {9,   "HVQ 2563", F::HidGeneric,  true,  true,  true,  true,  false, false, kM0 | kM2},
    {10,  "HVQ 2647", F::HidGeneric,  true,  false, false, true,  false, false, kM1 | kM2},
    {11,  "ZN5482",   F::Hid11,       true,  true,  true,  true,  false, false, kM0 | kM2},
    {12,  "ZN5491",   F::Hid12,       true,  false, true,  true,  false, false, kM0 | kM2},
    {kSerialKind38400, "", F::Serial38400, true, false, false, true,  false, false, 0},
    {kSerialKind19200, "", F::Serial19200, true, false, false, false, false, false, 0},
}};
// clang-format on

const Product* FindProduct(std::int32_t deviceIndex) {
    // A linear search over all 15 rows, so serial kinds 100 and 101 are found here even though
    // their numbers lie past the HID rows.
    for (const Product& p : Products)
        if (p.deviceIndex == deviceIndex) return &p;
    return nullptr;
}

std::string_view HidProductName(std::int32_t deviceIndex) {
    // The range check comes first, so only indexes 0..12 reach the array; serial kinds and any
    // other number give an empty view.
    return IsHidDeviceIndex(deviceIndex) ? Products[static_cast<std::size_t>(deviceIndex)].name
                                         : std::string_view{};
}

bool IsHidDeviceIndex(std::int32_t deviceIndex) {
    return deviceIndex >= 0 && deviceIndex < kHidProductCount;
}

bool IsSerialDeviceIndex(std::int32_t deviceIndex) {
    const Product* p = FindProduct(deviceIndex);
    return p != nullptr && (p->family == F::Serial38400 || p->family == F::Serial19200);
}

namespace {
bool Has(std::int32_t deviceIndex, bool Product::*capability) {
    const Product* p = FindProduct(deviceIndex);
    // A number without a row answers false for every capability.
    return p != nullptr && p->*capability;
}
} // namespace

bool CanCancelLearnIndex(std::int32_t deviceIndex) {
    return Has(deviceIndex, &Product::canCancelLearn);
}
bool CanFarLearnIndex(std::int32_t deviceIndex) {
    return Has(deviceIndex, &Product::canFarLearn);
}
bool IsSelfArmingIndex(std::int32_t deviceIndex) {
    return Has(deviceIndex, &Product::selfArming);
}
bool CanTransmitIndex(std::int32_t deviceIndex) {
    return Has(deviceIndex, &Product::canTransmit);
}
bool ReArmsOnAckIndex(std::int32_t deviceIndex) {
    return Has(deviceIndex, &Product::reArmsOnAck);
}
bool WaitClosesOnAnyReplyIndex(std::int32_t deviceIndex) {
    return Has(deviceIndex, &Product::waitClosesOnAnyReply);
}

bool HasOwnLearnSetupIndex(std::int32_t deviceIndex) {
    if (!IsHidDeviceIndex(deviceIndex)) return false;
    // Only HID indexes reach ProfileFor here; serial kinds return false above.
    const LearnSetup setup = ProfileFor(deviceIndex).learnSetup;
    return setup == LearnSetup::Marker11Setup || setup == LearnSetup::F1F2Setup;
}

UploadDecoder UploadDecoderForIndex(std::int32_t deviceIndex) {
    return ProfileFor(deviceIndex).decoder;
}

std::vector<std::int32_t> AllowedIndexesForWorkMode(std::uint8_t workMode) {
    std::vector<std::int32_t> indexes;
    for (const Product& p : Products) {
        if (!IsHidDeviceIndex(p.deviceIndex)) continue;
        // 1u << workMode matches kWorkMode0..2 (1, 2, 4): mode 1 tests bit 2 and yields 3, 5, 6, 8
        // and 10. Modes above 2 keep every HID index, and serial rows are skipped before the test.
        if (workMode > 2 || (p.workModes & (1u << workMode)) != 0) indexes.push_back(p.deviceIndex);
    }
    return indexes;
}

} // namespace ir::device

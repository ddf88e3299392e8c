#include "device/image/ChipUnits.h"

#include <cmath>

namespace ir::device {

namespace {

bool is0707Chip(std::int32_t modelType, std::int32_t modelId) {
    return (modelType == 4 || modelType == 5) && modelId == kModelId0707;
}

} // namespace

std::int32_t ChipModelType(std::int32_t modelType) {
    return modelType == 8 ? 100 : modelType;
}

double ChipTickUs(std::int32_t modelType, std::int32_t modelId) {
    modelType = ChipModelType(modelType);
    if (is0707Chip(modelType, modelId)) return kTick0707Us;
    if (modelType == 100) return kTickType100Us;
    if (modelType == 10) return kTickType10Us;
    return kDefaultTickUs;
}

std::int64_t UsToTicks(double us, double tickUs) {
    if (tickUs <= 0) return 0;
    return static_cast<std::int64_t>(std::nearbyint(std::fabs(us) / tickUs));
}

std::uint8_t ChipCarrierCode(std::int32_t carrierHz, std::int32_t modelType, std::int32_t modelId) {
    if (carrierHz <= 0) return 0;
    modelType = ChipModelType(modelType);
    const double c = carrierHz;
    double code = 0;
    if (modelType == 0)
        code = 1790000.0 / c - 1;
    else if (modelType == 100)
        code = 4000000.0 / c - 1;
    else if (modelType == 10)
        code = 3000000.0 / c - 1;
    else if (is0707Chip(modelType, modelId))
        code = 4097 - 4000000.0 / (3 * c);
    else
        code = 3580000.0 / c - 1;
    const auto rounded = static_cast<std::int64_t>(std::nearbyint(code));
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(rounded) & 0xFF);
}

} // namespace ir::device

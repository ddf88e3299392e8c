/*
 * Converts between microseconds and chip ticks, and between carrier frequency and a one-byte
 * carrier code, for each chip model type. Model type 8 is handled as 100 throughout, and model
 * type 4 or 5 with kModelId0707 has its own tick length and carrier formula.
 */
#include "device/image/ChipUnits.h"

#include <cmath>
#include <cstdlib>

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

// The magnitude is rounded to the nearest tick, so the sign is lost; a tick of 0 or less gives 0.
std::int64_t UsToTicks(double us, double tickUs) {
    if (tickUs <= 0) return 0;
    return static_cast<std::int64_t>(std::nearbyint(std::fabs(us) / tickUs));
}

std::uint8_t ChipCarrierCode(std::int32_t carrierHz, std::int32_t modelType, std::int32_t modelId) {
    if (carrierHz <= 0) return 0;
    modelType = ChipModelType(modelType);
    const double c = carrierHz;
    double code = 0;
    // Traced for model type 0 at 38000 Hz: 1790000 / 38000 - 1 = 46.1, code 46; ChipCarrierHz(46)
    // gives 1790000 / 47 = 38085.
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
    // Only the low byte is kept: at 38000 Hz the 0707 formula gives 4062, stored as 222.
    const auto rounded = static_cast<std::int64_t>(std::nearbyint(code));
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(rounded) & 0xFF);
}

std::int32_t ChipCarrierHz(std::uint8_t carrierCode, std::int32_t modelType, std::int32_t modelId) {
    if (carrierCode == 0) return 0;
    modelType = ChipModelType(modelType);
    const double code = carrierCode;
    if (modelType == 0) return static_cast<std::int32_t>(std::lround(1790000.0 / (code + 1)));
    if (modelType == 100) return static_cast<std::int32_t>(std::lround(4000000.0 / (code + 1)));
    if (modelType == 10) return static_cast<std::int32_t>(std::lround(3000000.0 / (code + 1)));
    if (!is0707Chip(modelType, modelId))
        return static_cast<std::int32_t>(std::lround(3580000.0 / (code + 1)));
    // That chip keeps only the low byte of its code: of the codes with this low byte, the one
    // whose carrier lies nearest 38 kHz.
    std::int32_t best = 0;
    // Each code below 4097 with this low byte is tried: for 222, the candidate 4062 gives 4000000
    // / 105 = 38095 Hz.
    for (std::int32_t full = carrierCode; full < 4097; full += 256) {
        const auto hz = static_cast<std::int32_t>(std::lround(4000000.0 / (3.0 * (4097 - full))));
        if (best == 0 || std::abs(hz - 38000) < std::abs(best - 38000)) best = hz;
    }
    return best;
}

} // namespace ir::device

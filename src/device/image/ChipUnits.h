#pragma once
// Units of a remote's chip: the length of one timer tick by model, and the carrier code byte of a
// chip protocol code. Durations are turned into ticks of the selected length, nearest tick with
// halves to even, always as magnitudes.

#include <cstdint>

namespace ir::device {

inline constexpr double kDefaultTickUs = 6.70391;
inline constexpr double kTick0707Us = 6.013;
inline constexpr double kTickType100Us = 5.98539305;
inline constexpr double kTickType10Us = 1.0;
// Model id whose chip runs on the 6.013 us tick (with model types 4 and 5).
inline constexpr std::int32_t kModelId0707 = 0x0707;

// Model type 8 is the same chip as 100.
std::int32_t ChipModelType(std::int32_t modelType);

double ChipTickUs(std::int32_t modelType, std::int32_t modelId);

// round(|us| / tickUs); a tick length of 0 or less gives 0.
std::int64_t UsToTicks(double us, double tickUs);

// Carrier code of byte 2 of a chip protocol code (low 8 bits); 0 without a carrier.
std::uint8_t ChipCarrierCode(std::int32_t carrierHz, std::int32_t modelType, std::int32_t modelId);

// A carrier the carrier code stands for: one whose code it is, as near the programmed one as the
// code's step allows (a few per cent); 0 for code 0.
std::int32_t ChipCarrierHz(std::uint8_t carrierCode, std::int32_t modelType, std::int32_t modelId);

} // namespace ir::device

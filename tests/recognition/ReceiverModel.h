#pragma once
// A demodulating receiver as learning sees it: every mark stretched by a fixed amount and every
// space shortened by the same (the envelope detector switches on late and off later still), then
// each duration off by a seeded random share. Waves go in as us and come out as a capture in
// 0.1 us, ending with its last mark.

#include "engine/IrTypes.h"

#include <cstdint>

namespace ir::recognition {

class ReceiverModel {
  public:
    ReceiverModel(std::int32_t markStretchUs, double jitter, std::uint32_t seed);

    engine::Int32List capture(const engine::Int32List& waveUs);

  private:
    // Uniform in [-1, 1].
    double next();

    std::int32_t markStretchUs_;
    double jitter_;
    std::uint64_t state_;
};

} // namespace ir::recognition

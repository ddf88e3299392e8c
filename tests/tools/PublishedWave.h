#pragma once
// Builds the waveform a protocol should send the way its published IRP notation reads: digit
// fields sent with the symbols (symbol i stands for digit value i), fixed durations, an extent
// that fills the frame up to its period, and same-sign neighbours merged. Durations in us, marks
// positive, spaces negative.

#include "engine/IrTypes.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ir::mkdata::test {

class PublishedWave {
  public:
    explicit PublishedWave(std::vector<engine::Int32List> symbols);

    PublishedWave& durations(std::initializer_list<std::int32_t> durationsUs);
    // count digits of bitsPerDigit bits each, lowest first or highest first.
    PublishedWave& digits(std::uint32_t value, int count, bool lsbFirst, int bitsPerDigit = 1);
    // A space that makes the frame since the last extent last periodUs.
    PublishedWave& extent(std::int32_t periodUs);
    const engine::Int32List& wave() const { return wave_; }

  private:
    void add(std::int32_t durationUs);

    std::vector<engine::Int32List> symbols_;
    engine::Int32List wave_;
    std::int32_t frameUs_ = 0;
};

} // namespace ir::mkdata::test

/*
 * Accumulates a waveform of signed microsecond durations. durations() and digits() push each value
 * through add(), which adds its magnitude to the running frame time and merges it into the last
 * element when the signs match. extent() closes the frame with a space and restarts that count.
 */
#include "PublishedWave.h"

#include <utility>

namespace ir::mkdata::test {

PublishedWave::PublishedWave(std::vector<engine::Int32List> symbols) : symbols_(std::move(symbols)) {}

PublishedWave& PublishedWave::durations(std::initializer_list<std::int32_t> durationsUs) {
    for (const std::int32_t d : durationsUs)
        add(d);
    return *this;
}

PublishedWave& PublishedWave::digits(std::uint32_t value, int count, bool lsbFirst, int bitsPerDigit) {
    const std::uint32_t mask = (1u << bitsPerDigit) - 1;
    for (int i = 0; i < count; ++i) {
        // With lsbFirst, value 0b1101, count 2 and 2 bits per digit, the symbols sent are 1 then
        // 3; without lsbFirst they are 3 then 1.
        const int digit = lsbFirst ? i : count - 1 - i;
        for (const std::int32_t d : symbols_.at((value >> (digit * bitsPerDigit)) & mask))
            add(d);
    }
    return *this;
}

PublishedWave& PublishedWave::extent(std::int32_t periodUs) {
    // For example, 9000 us since the last extent and a 108000 us period add a 99000 us space.
    add(-(periodUs - frameUs_));
    frameUs_ = 0;
    return *this;
}

void PublishedWave::add(std::int32_t durationUs) {
    frameUs_ += durationUs < 0 ? -durationUs : durationUs;
    if (!wave_.empty() && (wave_.back() < 0) == (durationUs < 0))
        wave_.back() += durationUs;
    else
        wave_.push_back(durationUs);
}

} // namespace ir::mkdata::test

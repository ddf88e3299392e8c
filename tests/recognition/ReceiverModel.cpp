/*
 * Turns an encoded wave in us into a simulated capture in 0.1 us using a seeded pseudo-random
 * generator, so the same seed and wave give the same capture.
 */
#include "recognition/ReceiverModel.h"

#include <algorithm>
#include <cmath>

namespace ir::recognition {

namespace {
// A receiver never reports a space shorter than this, however much the marks grow.
constexpr double kShortestSpaceUs = 40.0;
} // namespace

ReceiverModel::ReceiverModel(std::int32_t markStretchUs, double jitter, std::uint32_t seed)
    : markStretchUs_(markStretchUs), jitter_(jitter), state_(0x9E3779B97F4A7C15ULL ^ seed) {}

double ReceiverModel::next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the top 53 bits of the state, scales them to [0, 1) and maps that onto [-1, 1).
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
}

engine::Int32List ReceiverModel::capture(const engine::Int32List& waveUs) {
    engine::Int32List out;
    out.reserve(waveUs.size());
    for (const std::int32_t d : waveUs) {
        if (d == 0) continue;
        double us =
            d > 0 ? d + markStretchUs_ : std::max(-d - static_cast<double>(markStretchUs_), kShortestSpaceUs);
        us *= 1.0 + jitter_ * next();
        const auto tenths = static_cast<std::int32_t>(std::lround(us * 10.0));
        out.push_back(d > 0 ? tenths : -tenths);
    }
    while (!out.empty() && out.back() < 0)
        out.pop_back();
    return out;
}

} // namespace ir::recognition

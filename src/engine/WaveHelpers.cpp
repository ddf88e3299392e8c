#include "engine/WaveHelpers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace ir::engine {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Sums of outside waves may leave Int32; they saturate at the open lengths instead of wrapping.
std::int32_t Saturate(std::int64_t sum) {
    if (sum > kInt32Max) return kOpenLength;
    if (sum < -kInt32Max) return kOpenLengthSpace;
    return static_cast<std::int32_t>(sum);
}

std::uint64_t Magnitude(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return value < 0 ? 0 - bits : bits;
}

// round() with halves to even; false for a tolerance that gives no number.
bool RoundedDeviation(double deviation, std::int64_t& out) {
    constexpr double kLimit = 1e15; // far beyond any sum of Int32 durations
    const double rounded = std::nearbyint(deviation);
    if (std::isnan(rounded)) return false;
    if (rounded > kLimit)
        out = static_cast<std::int64_t>(kLimit);
    else if (rounded < -kLimit)
        out = -static_cast<std::int64_t>(kLimit);
    else
        out = static_cast<std::int64_t>(rounded);
    return true;
}

} // namespace

bool SameSign(std::int64_t a, std::int64_t b) {
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

bool IsNearer(std::int64_t a, std::int64_t b, std::int64_t c) {
    const std::uint64_t ma = Magnitude(a);
    const std::uint64_t mb = Magnitude(b);
    const std::uint64_t mc = Magnitude(c);
    const std::uint64_t toC = ma > mc ? ma - mc : mc - ma;
    const std::uint64_t toB = ma > mb ? ma - mb : mb - ma;
    return toC < toB;
}

bool DurationMatches(std::int32_t measured, std::int32_t reference, float markTolerance,
                     float spaceTolerance) {
    if (measured == reference) return true;
    // A zero has no sign, so only a mark against a space is a sign mismatch.
    if ((measured > 0 && reference < 0) || (measured < 0 && reference > 0)) return false;
    const std::int64_t referenceSize = std::abs(std::int64_t{reference});
    const std::int64_t measuredSize = std::abs(std::int64_t{measured});
    const double tolerance = measured > 0 ? markTolerance : spaceTolerance;
    const double deviation =
        spaceTolerance < 1.0f ? tolerance * static_cast<double>(referenceSize) : tolerance;
    std::int64_t allowed = 0;
    if (!RoundedDeviation(deviation, allowed)) return false;
    return referenceSize - allowed <= measuredSize && measuredSize <= referenceSize + allowed;
}

void MergeSameSignInPlace(Int32List& wave) {
    if (wave.empty()) return;
    // A run's kind comes from its first duration; a 0 takes the kind opposite to the run it ends,
    // so marks and spaces keep alternating around it; a leading 0 counts as a space. A merged
    // wave is never longer than the wave it comes from, so it is written over it.
    std::size_t n = 0;
    std::int64_t sum = wave.front();
    bool markRun = wave.front() > 0;
    for (std::size_t i = 1; i < wave.size(); ++i) {
        const std::int32_t duration = wave[i];
        if (duration == 0) {
            wave[n++] = Saturate(sum);
            sum = 0;
            markRun = !markRun;
        } else if ((duration > 0) == markRun) {
            sum += duration;
        } else {
            wave[n++] = Saturate(sum);
            sum = duration;
            markRun = duration > 0;
        }
    }
    wave[n++] = Saturate(sum);
    wave.resize(n);
}

Int32List MergeSameSign(const Int32List& wave) {
    Int32List merged = wave;
    MergeSameSignInPlace(merged);
    return merged;
}

void NormalizeWave(const Int32List& wave, std::int32_t limit, Int32List& out) {
    if (limit == 0) return;
    out.clear();
    const std::size_t used = limit < 0 || static_cast<std::size_t>(limit) > wave.size()
                                 ? wave.size()
                                 : static_cast<std::size_t>(limit);
    std::size_t i = 0;
    while (i < used && wave[i] <= 0)
        ++i;
    std::int64_t sum = 0;
    for (; i < used; ++i) {
        const std::int32_t duration = wave[i];
        if (duration == 0) continue;
        if (sum != 0 && !SameSign(sum, duration)) {
            out.push_back(Saturate(sum));
            sum = 0;
        }
        sum += duration;
    }
    if (sum > 0) out.push_back(Saturate(sum));
}

Int32List MergeShortGaps(const Int32List& wave, std::int32_t n) {
    Int32List merged;
    const std::int64_t shortGap = std::int64_t{n} * 60;
    std::int64_t markSum = 0;
    // The duration just before the current one: the last mark, or 0 after an absorbed space.
    std::int64_t previous = 0;
    for (const std::int32_t duration : wave) {
        if (duration > 0) {
            markSum += duration;
            previous = duration;
            continue;
        }
        const std::int64_t gap = -std::int64_t{duration};
        if (gap + previous < shortGap) {
            markSum += gap;
            previous = 0;
        } else {
            merged.push_back(Saturate(markSum));
            merged.push_back(duration);
            markSum = 0;
        }
    }
    if (markSum > 0) merged.push_back(Saturate(markSum));
    return merged;
}

Int32List PrependValue(const Int32List& wave, std::int32_t value) {
    Int32List result;
    result.reserve(wave.size() + 1);
    result.push_back(value);
    result.insert(result.end(), wave.begin(), wave.end());
    return result;
}

void SortPairsByKey(KeyIndexPairs& pairs) {
    // Exchange sort on purpose: the order it leaves equal keys in (it is not stable) is part of the result.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        for (std::size_t j = i + 1; j < pairs.size(); ++j) {
            if (pairs[j].key < pairs[i].key) std::swap(pairs[i], pairs[j]);
        }
    }
}

} // namespace ir::engine

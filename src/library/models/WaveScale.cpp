#include "library/models/WaveScale.h"

#include "library/models/WaveModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ir::library {

// The time per grid step of each level, with level 0 at 5 us and level 29 at 6 ms as the axis
// labels and the scroll range state them.
const std::array<std::int32_t, WaveScale::kLevelCount> WaveScale::kZoomTable{
    50,    75,    100,   250,   500,   750,   800,   850,    900,    950,    1000,   1100,   1200,
    1300,  1400,  1500,  2000,  2500,  3000,  3500,  4000,   4500,   5000,   7500,   10000,  20000,
    30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000, 200000, 300000, 400000, 500000, 1000000,
};

bool WaveScale::setLevel(std::int32_t level) {
    if (level < 0 || level > kMaxLevel || level == level_) return false;
    level_ = level;
    return true;
}

std::int64_t WaveScale::xToTime(std::int32_t x) const {
    return std::llround((static_cast<double>(x) + position_ - kLeftMargin) / pixelsPerTick());
}

std::int64_t WaveScale::timeToPixels(std::int64_t time) const {
    return std::llround(static_cast<double>(time) * pixelsPerTick());
}

bool WaveScale::zoomAt(std::int32_t level, std::int32_t x, std::int64_t totalLength) {
    if (level < 0 || level > kMaxLevel || level == level_) return false;
    std::int64_t t = xToTime(x);
    level_ = level;
    if (t > totalLength + 1000) t = totalLength + 10;
    // The column that showed t shows it again (xToTime inverted, margin included).
    const std::int64_t p = std::max<std::int64_t>(0, timeToPixels(t) - x + kLeftMargin);
    position_ = static_cast<std::int32_t>(std::min<std::int64_t>(p, INT32_MAX));
    return true;
}

std::string WaveScale::gridLabel(std::int64_t k) const {
    if (k == 0) return "0";
    // Time in 0.1 us; printed as us or ms with the decimals it needs.
    const std::int64_t ticks = static_cast<std::int64_t>(kZoomTable[level_]) * k;
    char buf[48];
    if (ticks > 9990) {
        std::snprintf(buf, sizeof buf, "%gms", static_cast<double>(ticks) / 10000.0);
    } else {
        std::snprintf(buf, sizeof buf, "%gus", static_cast<double>(ticks) / 10.0);
    }
    return buf;
}

std::int64_t WaveScale::firstVisibleGrid() const {
    // Column of line k: kLeftMargin - position + 50 k >= 0.
    const std::int64_t need = static_cast<std::int64_t>(position_) - kLeftMargin;
    if (need <= 0) return 0;
    return (need + kGridStep - 1) / kGridStep;
}

std::int32_t WaveScale::scrollMaximum(std::int32_t level) {
    level = std::clamp(level, 0, kMaxLevel);
    return static_cast<std::int32_t>(std::llround(5.0e7 / kZoomTable[level] * 80.0));
}

std::vector<std::int64_t> durationEnds(std::span<const std::int64_t> durations) {
    std::vector<std::int64_t> ends;
    ends.reserve(durations.size());
    std::int64_t sum = 0;
    for (const std::int64_t d : durations) {
        sum += d < 0 ? -d : d;
        ends.push_back(sum);
    }
    return ends;
}

std::int32_t durationIndexAt(std::span<const std::int64_t> ends, std::int64_t time) {
    if (time < 0) return -1;
    // Ends included: a time on a boundary belongs to the earlier duration.
    const auto it = std::lower_bound(ends.begin(), ends.end(), time);
    if (it == ends.end()) return -1;
    return static_cast<std::int32_t>(it - ends.begin());
}

std::int32_t segmentAtDuration(std::span<const WaveModelSegment> segments, std::uint8_t kind,
                               std::int32_t index) {
    std::int32_t found = -1;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const WaveModelSegment& s = segments[i];
        if (s.kind == kind && s.first <= index && index <= s.last) found = static_cast<std::int32_t>(i);
    }
    return found;
}

} // namespace ir::library

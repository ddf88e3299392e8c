#pragma once
// The time axis of the waveform view: zoom levels, the scroll position in pixels, conversions
// between pixel columns and time (0.1 us), grid labels, hit tests and the scroll range.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ir::library {

class WaveScale {
  public:
    static constexpr std::int32_t kLevelCount = 39;
    static constexpr std::int32_t kMaxLevel = kLevelCount - 1;
    static constexpr std::int32_t kGridStep = 50; // pixels per grid step
    static constexpr std::int32_t kLeftMargin = 4;
    // 0.1 us per grid step at each level (level 0: 5 us, level 29: 6 ms).
    static const std::array<std::int32_t, kLevelCount> kZoomTable;

    std::int32_t level() const { return level_; }
    // False (nothing changed) for a level beyond the last.
    bool setLevel(std::int32_t level);
    std::int32_t position() const { return position_; }
    void setPosition(std::int32_t pixels) { position_ = pixels; }
    double pixelsPerTick() const { return static_cast<double>(kGridStep) / kZoomTable[level_]; }

    std::int64_t xToTime(std::int32_t x) const;
    std::int64_t timeToPixels(std::int64_t time) const;
    // Pixel column where a time is drawn at the current position.
    std::int64_t timeToX(std::int64_t time) const { return timeToPixels(time) - position_ + kLeftMargin; }

    // Zooms keeping the time under column x in place; totalLength bounds how far past the end
    // the kept time may lie. False when the level is unchanged or out of range.
    bool zoomAt(std::int32_t level, std::int32_t x, std::int64_t totalLength);

    // Grid line k: its column and its label ("0", "5us", "6ms", "7.5us").
    std::int64_t gridX(std::int64_t k) const { return kLeftMargin - position_ + k * kGridStep; }
    std::string gridLabel(std::int64_t k) const;
    // The first grid line at or right of column 0.
    std::int64_t firstVisibleGrid() const;

    // The scroll range: 8 s of waveform at every level.
    static std::int32_t scrollMaximum(std::int32_t level);

  private:
    std::int32_t level_ = 0;
    std::int32_t position_ = 0;
};

// End times of the durations (running sums of their magnitudes), for hit tests.
std::vector<std::int64_t> durationEnds(std::span<const std::int64_t> durations);
// The first duration whose span [end of the previous, its end] holds time; -1 when none.
std::int32_t durationIndexAt(std::span<const std::int64_t> ends, std::int64_t time);
// The last segment of a kind that covers a duration index; -1 when none.
std::int32_t segmentAtDuration(std::span<const struct WaveModelSegment> segments, std::uint8_t kind,
                               std::int32_t index);

} // namespace ir::library

#pragma once
// What the waveform view shows of one protocol format: the durations, the labelled frame, field
// and digit segments over them and the header values.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ir::library {

struct WaveModelSegment {
    enum Kind : std::uint8_t { Frame = 0, Field = 1, Digit = 2 };
    std::int32_t first = 0; // duration indexes, last inclusive; first > last when nothing was sent
    std::int32_t last = -1;
    Kind kind = Frame;
    std::int32_t number = 0; // frame: position in the frame list; field: its id; digit: its k
    std::string label;       // at most 12 characters
    std::uint32_t value = 0; // field: the digits sent read in the digit base; digit: the digit
    std::int32_t bitCount = 0;
    std::int32_t digitBase = 2;
    bool empty() const { return first > last; }
};

struct WaveModel {
    std::vector<std::int64_t> durations; // 0.1 us; mark > 0, space < 0
    std::vector<WaveModelSegment> segments;
    std::int64_t totalLength = 0; // sum of the magnitudes, 0.1 us
    std::int32_t digitBase = 2;
    bool hasFormat = false;
    std::string protocolId;
    std::string description;               // at most 18 characters
    std::optional<std::int32_t> carrierHz; // none: no carrier to show

    void clear() { *this = WaveModel{}; }

    // Header values: id + " " + description cut to 26 characters; the field values as hex, each
    // followed by a blank, up to the first field whose number is not above the previous; the
    // carrier "38.0KHz" (empty without one); the number of durations.
    std::string protocolText() const;
    std::string codeValueText() const;
    std::string carrierText() const;
    std::string levelCountText() const;
    // A field segment's box text: label + ":" + value (the value left out without bits).
    std::string fieldBoxText(const WaveModelSegment& segment) const;
};

// First code points of a UTF-8 text.
std::string leftChars(const std::string& utf8, std::size_t count);

} // namespace ir::library

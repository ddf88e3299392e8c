#pragma once
// Value types every part of the program passes IR signals, parameters and recognition results in.
// Durations: signed 32-bit, positive = mark, negative = space. Captured, learned and stored waves
// are in 0.1 us; everything written inside a protocol format is in us. Carriers are in Hz, 0 = none.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ir::engine {

// A duration written as "x" in a format: open length, filled up to the frame period.
inline constexpr std::int32_t kOpenLength = 2147483647;
inline constexpr std::int32_t kOpenLengthSpace = -2147483647;
// A measured carrier of kOpenLength means "not measured".
inline constexpr std::int32_t kCarrierNotMeasured = 2147483647;

using Int32List = std::vector<std::int32_t>;
using DurationGroups = std::vector<Int32List>;
using ByteArray = std::vector<std::uint8_t>;
using Int64List = std::vector<std::int64_t>;
using UInt16List = std::vector<std::uint16_t>;
using UInt32List = std::vector<std::uint32_t>;
using Int32List = std::vector<std::int32_t>;
using StringList = std::vector<std::string>;

struct KeyIndexPair {
    std::int32_t key = 0;
    std::int32_t index = 0;
};
using KeyIndexPairs = std::vector<KeyIndexPair>;

// A learned or raw code.
struct RawWave {
    std::int32_t carrierHz = 0;
    Int32List durations01us;
    bool operator==(const RawWave&) const = default;
};
using RawWaves = std::vector<RawWave>;

// One distinct (mark, space) pair of a waveform.
struct DurationPair {
    std::int64_t mark = 0;
    std::int64_t space = 0; // negative
};
using DurationPairs = std::vector<DurationPair>;

// One user parameter of a format.
struct UserParameter {
    std::uint8_t fieldId = 0; // low byte of the field's id
    std::string name;         // at most 12 bytes as stored; already localized
    std::int64_t value = 0;
    std::uint8_t digitCount = 0;
    std::uint8_t digitBase = 0; // 0 when only listed
    bool toggle = false;
};
using UserParameters = std::vector<UserParameter>;

// A key's code: an entry of a protocol list and the values of its user parameters, toggles left
// out, in the order the encoder takes them.
struct ProtocolCode {
    std::int32_t libIndex = -1;
    Int64List values;
};

// An encoded transmission in us and its repeat part as 1-based pair positions (255 without a
// repeat part). ok is false when a check field's expression could not be evaluated; waveUs is
// then empty.
struct EncodedWave {
    Int32List waveUs;
    std::int32_t repeatStart = 255;
    std::int32_t repeatEnd = 255;
    bool ok = true;
};

// One labelled segment of an encoded or decoded waveform.
struct WaveSegment {
    enum Kind : std::uint8_t { Frame = 0, Field = 1, Digit = 2 };
    std::int32_t start = 0; // first duration index
    std::int32_t end = -1;  // last duration index, inclusive; start - 1 when empty
    std::uint8_t kind = Frame;
    std::uint8_t number = 0;
    std::string name;
    std::int32_t value = 0;
    std::int32_t bitCount = 0;
    std::uint8_t base = 0;
};
using WaveSegments = std::vector<WaveSegment>;

// One recognition result.
struct RecognitionResult {
    std::int32_t libIndex = -1;
    std::string protocolId;  // "PID0051"
    std::string description; // first 18 characters of the format's description
    std::int32_t carrierHz = kCarrierNotMeasured;
    std::int32_t repeatCount = 0;
    double timeStamp = 0; // days since 1899-12-30
    std::uint8_t flag = 0;
    std::int32_t scoreUs = 0; // largest deviation, lower is better
    // Digits the format checks against others (copies, inversions, check fields): more explain more.
    std::int32_t checkedDigits = 0;
    // Largest deviation of any duration but the frame gaps from the format's own encoding of the
    // values read; -1 when not measured.
    std::int32_t fitUs = -1;
    UserParameters parameters;
    WaveSegments segments;
    Int32List waveform;
};
using RecognitionResults = std::vector<RecognitionResult>;

} // namespace ir::engine

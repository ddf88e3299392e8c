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

using TIRIntegerArr = std::vector<std::int32_t>;
using TWaveGroupData = std::vector<TIRIntegerArr>;
using TSSByteArray = std::vector<std::uint8_t>;
using TInt64Arr = std::vector<std::int64_t>;
using TIRWORDArry = std::vector<std::uint16_t>;
using TIRDWORDArry = std::vector<std::uint32_t>;
using UserStrArray = std::vector<std::int32_t>;
using TStrArray = std::vector<std::string>;

struct TPoint {
    std::int32_t key = 0;
    std::int32_t index = 0;
};
using TPointArr = std::vector<TPoint>;

// A learned or raw code.
struct TIR_RawWave {
    std::int32_t carrierHz = 0;
    TIRIntegerArr durations01us;
};
using TIR_RawWaves = std::vector<TIR_RawWave>;

// One distinct (mark, space) pair of a waveform.
struct TIRWaveStru {
    std::int64_t mark = 0;
    std::int64_t space = 0; // negative
};
using TIRWaveStruArr = std::vector<TIRWaveStru>;

// One user parameter of a format.
struct TTruePara {
    std::uint8_t fieldId = 0;  // low byte of the field's id
    std::string name;          // at most 12 bytes as stored; already localized
    std::int64_t value = 0;
    std::uint8_t digitCount = 0;
    std::uint8_t digitBase = 0; // 0 when only listed
    bool toggle = false;
};
using TTrueParaArray = std::vector<TTruePara>;

// One labelled segment of an encoded or decoded waveform.
struct TWaveSpit {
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
using TWaveSpitList = std::vector<TWaveSpit>;

// One recognition result.
struct TMyParamsList {
    std::int32_t libIndex = -1;
    std::string protocolId;  // "PID0051"
    std::string description; // first 18 characters of the format's description
    std::int32_t carrierHz = kCarrierNotMeasured;
    std::int32_t repeatCount = 0;
    double timeStamp = 0; // days since 1899-12-30
    std::uint8_t flag = 0;
    std::int32_t scoreUs = 0; // largest deviation, lower is better
    TTrueParaArray parameters;
    TWaveSpitList segments;
    TIRIntegerArr waveform;
};
using TMyParamsListArr = std::vector<TMyParamsList>;

} // namespace ir::engine

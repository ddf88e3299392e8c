#pragma once
// The receiver probe of a sigrok session archive (.sr), as runs of equal samples. The archive and
// metadata layout is described in SigrokLoader.h.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::testsupport {

struct SampleRun {
    bool high = false;
    std::int64_t samples = 0;
};

struct ReceiverRuns {
    std::int64_t sampleRateHz = 0;
    std::string probeName;
    int probeBit = 0;
    std::vector<SampleRun> runs; // alternating levels, each at least one sample
};

// "[device 1]" keys of a metadata text; later sections are not read.
std::map<std::string, std::string> sigrokDeviceKeys(std::string_view metadata);

// "1 MHz", "100 kHz", "20 kHz", "500000" -> Hz; 0 when unreadable.
std::int64_t parseSampleRate(std::string_view text);

// Empty error on success; otherwise why the archive can't be read.
std::string readReceiverRuns(std::span<const std::uint8_t> archive, ReceiverRuns& out);

} // namespace ir::testsupport

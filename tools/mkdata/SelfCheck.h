#pragma once
// The builder's round-trip check: every format of a library must decode what it encodes.
//
// Per format, parameter sets (all zeros, all highest values, then seeded random values within
// each parameter's digits) are encoded with repeat counts 1 to 3 where the format has a repeat
// section, and each encoding becomes two captures in 0.1 us with every duration off by up to
// +-5 % (deterministic), the second with its gaps between frames (10 ms and more) off by up to
// +-20 %. Captures end with their last mark, as learned, read-back and Pronto waves do; a
// symbol's last space merged into the gap after it and a leading space lost before the first
// mark come with the encoding, which merges same-sign neighbours and starts with a mark.
// Each capture is decoded the way a learned key is: lenient gaps, tolerances 0.15, 0.15, 0.55 and,
// when the own format gives nothing there, 0.30, 0.30, 0.60. The own format must give back every
// parameter value (toggles are no parameters). The other formats whose carrier the capture allows
// and that decode it at the first tolerances are counted: they are what recognition weighs the
// own format against.

#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace ir::mkdata {

struct RoundTripFailure {
    std::string protocolId;
    std::string message; // the values, repeat count, capture kind and what came back
    std::string capture; // the capture in us as the decoder read it, comma list
};

struct FormatOverlap {
    std::string protocolId;
    std::string description;
    std::int32_t captures = 0;
    struct Other {
        std::string protocolId;
        std::int32_t captures = 0; // how many of this format's captures it also decodes
    };
    std::vector<Other> alsoDecodedBy; // in library order
};

struct RoundTripReport {
    std::vector<RoundTripFailure> failures; // in library order, every failing capture
    std::vector<FormatOverlap> overlaps;    // one per format, in library order
};

// Runs the check over every entry of the library. Encoding and decoding write their values into
// the formats, as they do in the program.
RoundTripReport CheckRoundTrips(engine::ProtocolList& library);

// The overlap table, one line per format.
void PrintOverlapTable(const RoundTripReport& report, std::ostream& out);
// One line per failure, the capture of each format's first failure after it.
void PrintFailures(const RoundTripReport& report, std::ostream& err);

} // namespace ir::mkdata

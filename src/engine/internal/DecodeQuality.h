#pragma once
// How well a decode explains the wave it read, for recognition to weigh formats against each
// other: the digits the format checks, and how far the wave lies from the format's own encoding
// of the values read.

#include "engine/IrTypes.h"

#include <cstdint>

namespace ir::engine {

class ProtocolFormat;

// Spaces this long are gaps between frames; lenient gaps do not compare them.
inline constexpr std::int64_t kFrameGapUs = 10000;

// Digits of the frames before the repeat section (of the repeat section when none comes before
// it) that the format checks against others: copies, inverted copies, computed fields, and every
// digit of a frame that repeats or inverts another.
std::int32_t CheckedDigitCount(ProtocolFormat& format);

// The largest deviation in us between a measured duration and the duration the format encodes in
// its place (encodedUs: the decoder's merged output), frame gaps left out. -1 when the two differ
// in length so that they cannot be laid side by side.
std::int32_t EncodingDeviationUs(const Int32List& waveUs, const Int32List& encodedUs);

// Positions of the first frame's measured durations that are shorter than the one encoded in their
// place by more than a receiver's stretch and jitter explain.
Int32List FarShortPositions(const Int32List& waveUs, const Int32List& encodedUs);

// The fixed durations (us, marks positive) of a format's leader: the first field of its first
// frame when that field is fixed, open lengths left out.
Int32List LeaderDurations(const ProtocolFormat& format);

// Whether a gap between frames of the wave lies shorter by more than tolerance than the shortest
// lead-out of a frame that keeps a fixed period (the period less the longest frame the format can
// send with these symbols). A remote of such a format starts the next frame at the period, or
// after a fixed gap no shorter than that lead-out; frames that come closer are another remote's,
// however leniently gaps are read. So is a gap between frames no longer than the longest space of
// the symbols, whatever the period.
bool PeriodGapCutShort(ProtocolFormat& format, const DurationGroups& symbols, const Int32List& waveUs,
                       const Int32List& encodedUs, double tolerance);

// Whether, for symbols whose spaces lie closer than the tolerance (so that only the format's checks
// tell a digit from its neighbours), one frame holds a digit read long and another read short by
// nearly a step each, beyond what the receiver took off every space: two such errors pass a sum check.
bool NeighbourDigitsInDoubt(const DurationGroups& symbols, const Int32List& waveUs,
                            const Int32List& encodedUs, double tolerance);

// The largest symbol deviation (the decoder's score) a decode with these symbols may show and
// still be believed.
std::int32_t PlausibleScoreUs(const DurationGroups& symbols);

} // namespace ir::engine

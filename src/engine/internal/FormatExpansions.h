#pragma once
// What a format keeps of its analysis for the decoder, besides the results of Prepare: the
// segments of its last expansion, and the id index and expansions recognition reuses for every
// capture. The format holds it behind an opaque pointer; engine code reaches it with ExpansionsOf
// and works on it through the functions below.

#include "engine/ProtocolFormat.h"
#include "engine/internal/FrameSegments.h"
#include "engine/internal/LeaderFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ir::engine {

class FormatIdIndex;

// The first frames of a transmission that carry every parameter, and their segments
// (PartialTransmissions).
struct PartialExpansion {
    SegmentExpansion expansion;
    // Durations of its merged encoding with the final gap, as RepeatsForLength counts them.
    std::int64_t mergedCount = 0;
};

struct FormatExpansions {
    // What the id index and the expansions were built from, and they themselves.
    struct StructureCache;

    FormatExpansions();
    ~FormatExpansions();
    FormatExpansions(const FormatExpansions&) = delete;
    FormatExpansions& operator=(const FormatExpansions&) = delete;

    // Empties the segments (the format's analysis was reset).
    void ForgetSegments();
    // Drops the cache and the segments (the tree was replaced).
    void Reset();

    // Written by ExpandSegments, HoldSegments and ForgetSegments only: HoldSegments trusts that
    // what it stored last is still there.
    ExpandedSegments segments;
    std::unique_ptr<StructureCache> cache; // empty until needed
    // Recognition's leader filter (LeaderRulesOut); dropped with the segments.
    LeaderFacts leader;
};

// The frames sent for `repeats` repeats (below 1 counts as 1); skipAfter leaves out the frames
// after the repeat section.
FrameSequence BuildFrameSequence(const ProtocolFormat& format, std::int32_t repeats, bool skipAfter);
// The frame sequence and its segments; also stores the segments in the format's.
void ExpandSegments(ProtocolFormat& format, std::int32_t repeats, FrameSequence& sequence,
                    ExpandedSegments& segmentsOut, bool skipAfter);

// Recognition expands the same formats for every capture, so the id index and the expansions of
// small repeat counts are kept. CheckStructureCache compares the tree with what they were built
// from (node by node: ids, references, flags, texts) and drops them on any difference; call it
// whenever the tree may have changed since, before using them.
void CheckStructureCache(ProtocolFormat& format);
// Valid until the next CheckStructureCache that finds a change, or Clear / LoadOutline.
const FormatIdIndex& CachedIdIndex(ProtocolFormat& format);
// ExpandSegments(repeats, ..., skipAfter) without storing the segments; nullptr for repeat counts
// the cache does not keep (expand those with CachedExpand). Valid as CachedIdIndex.
const SegmentExpansion* CachedExpansion(ProtocolFormat& format, std::int32_t repeats, bool skipAfter);
// Stores the expansion's segments in the format's.
void HoldSegments(ProtocolFormat& format, const SegmentExpansion& expansion);
// The same expansion for any repeat count, built into out (whose storage is reused) from field
// lists parsed once. Does not store the segments.
void CachedExpand(ProtocolFormat& format, std::int32_t repeats, bool skipAfter, SegmentExpansion& out);
// LargestFixedDuration of the format. Valid as CachedIdIndex.
std::int32_t CachedLargestFixedDuration(ProtocolFormat& format);
// The partial transmissions of the format, longest first. Valid as CachedIdIndex.
const std::vector<PartialExpansion>& CachedPartialExpansions(ProtocolFormat& format);

// Facts of the format that recognition asks for on every capture, each unknown until its user
// first works it out and stores it here. Valid as CachedIdIndex.
struct DerivedFacts {
    std::int32_t checkedDigits = -1;       // CheckedDigitCount
    std::int64_t firstFrameDurations = -1; // durations of the first frame as encoded, up to its gap
    // What the learned-wave mends ask of the format, all known once mendsKnown is set.
    bool mendsKnown = false;
    bool invertedFrames = false; // SendsInvertedFrames
    Int32List startFrames01us;   // the fixed frames before the repeat section, encoded; empty when none
    Int32List keyLead01us;       // the first mark and space after those frames
    Int32List startPulse01us;    // the first frame's lone fixed mark and space; empty when none
    std::vector<bool> halfFlips; // per digit of a half, whether the other half inverts it; empty when none
    std::int64_t halfPeriod01us = 0;
};
DerivedFacts& CachedFacts(ProtocolFormat& format);

} // namespace ir::engine

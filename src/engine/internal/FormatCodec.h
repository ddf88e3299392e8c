#pragma once
// The workings of FormatDecoder: the codec state with the decoding strategies and the buffers of
// the bound format's expansions. FormatDecoder holds one and forwards to it; engine code reaches
// it with StateOf. SegmentMatcher and WaveEncoder, which it drives, work on the state alone.
//
// Decoding keeps the format's id index and expansions in it (CheckStructureCache), checked against
// the tree once per decode, so edits take effect without binding again.

#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"
#include "engine/internal/CodecState.h"
#include "engine/internal/FrameSegments.h"

#include <cstdint>
#include <string>

namespace ir::engine {

class FormatIdIndex;

class FormatCodec : public CodecState {
  public:
    FormatCodec() = default;
    FormatCodec(const FormatCodec&) = delete;
    FormatCodec& operator=(const FormatCodec&) = delete;

    // The entry points of FormatDecoder, which says what they do.
    void Reset();
    void SetFormat(ProtocolFormat* boundFormat);
    bool Decode(const Int32List& waveUs, UserParameters& params);
    static bool CountRulesOut(const ProtocolFormat& format, const Int32List& waveUs);
    std::int32_t SetValues(const Int32List& values, bool withToggle);
    std::int32_t SetValuesToggle(const Int32List& values, std::uint8_t toggle);
    EncodedWave Encode();
    bool BuildSegments();
    bool ComputeFieldValues();

    // Assembles digits into the fields of a frame sequence, checking copies, toggles and
    // computed fields; writes the values into the format.
    bool AssembleFields(const FrameSequence& sequence, const DecodedDigits& digits, UserParameters& params);
    // Merged output of the given sequence; sets outsideLength and repeatLength. False on a failed
    // check expression (the output is then empty).
    bool EncodeSequence(const FrameSequence& sequence);

    // Recognition passes over the formats LeaderRulesOut refuses; off, it decodes them all.
    bool leaderFilter = true;

  private:
    enum class SymbolMatcher : std::uint8_t { MarkFirst, Multi };

    // The bound format's structure cache, checked once per Decode (at every call outside one).
    void checkStructure();
    const FormatIdIndex& idIndex();
    // ExpandSegments of the bound format (which also stores the segments in it), from its cache
    // when it keeps the repeat count. Valid until the next expand.
    const SegmentExpansion& expand(std::int32_t repeats, bool skipAfter);
    // BuildFrameSequence(repeats, false), from the cache when it keeps the repeat count.
    const FrameSequence& frameSequence(std::int32_t repeats);
    bool AssembleFields(const FormatIdIndex& index, const FrameSequence& sequence,
                        const DecodedDigits& digits, UserParameters& params);
    // One pass of assembleFields; with deferChecks a check that fails keeps the digits read and
    // sets checkDeferred instead of failing.
    bool assemblePass(const FormatIdIndex& index, const FrameSequence& sequence, const DecodedDigits& digits,
                      UserParameters& params, bool deferChecks, bool& checkDeferred);
    // EncodeSequence with the cached id index; lets ExpressionError pass to Decode.
    void encodeSequence(const FrameSequence& sequence);
    // Empties the encoder output after a failed check expression.
    void clearOutput();

    // Expands for `repeats` repeats, reads the wave with the matcher and assembles the fields;
    // sequence = the frame sequence read.
    bool TryRepeats(std::int32_t repeats, SymbolMatcher matcher, const Int32List& wave,
                    UserParameters& params, const FrameSequence*& sequence);
    // The segment matcher, once more with a leading space when a capture lost it.
    std::int32_t ReadSegments(const Int32List& wave, const ExpandedSegments& codeLists,
                              DecodedDigits& digits);
    // Durations of the merged encoding of one transmission as NormalizeWave leaves it, plus the gap.
    std::int64_t NormalizedTransmissionLength() const;

    bool DecodeUnits(const Int32List& wave, UserParameters& params);
    bool DecodeMarkFirst(const Int32List& wave, UserParameters& params);
    bool DecodeTwoSymbol(const Int32List& wave, UserParameters& params);
    bool DecodeTrailingFrames(const Int32List& wave, UserParameters& params);
    // The frames before the closing ones alone (gapsLeft: the wave's frame count less the format's
    // plain frames, as DecodeTrailingFrames counts them).
    bool readWithoutClosingFrames(const Int32List& wave, std::int64_t gapsLeft, std::int64_t repeatFrames,
                                  UserParameters& params);
    bool DecodeMulti(const Int32List& wave, UserParameters& params);
    bool DecodeStrategy(const Int32List& wave, UserParameters& params);

    bool decoding_ = false;
    bool structureChecked_ = false;
    SegmentExpansion expansion_; // expansions the format's cache does not keep
    FrameSequence sequence_;     // frame sequences the format's cache does not keep
    Int32List matchBuffer_;      // the segment matcher's copy of the wave
};

} // namespace ir::engine

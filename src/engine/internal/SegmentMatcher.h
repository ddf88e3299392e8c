#pragma once
// Reads a measured waveform (us) against the expanded segments of the codec's bound format:
// every data digit by finding the symbol the next durations fit, every fixed waveform by matching
// it. This is where real captures are coped with: a symbol's last duration merged with the next
// one of the same sign, a gap that swallowed a trailing space, a capture that lost its leading
// space or the start of its first field, several symbols that fit within tolerance.
//
// Works on a copy of the waveform (in a buffer the caller lends, so that repeated reads reuse its
// storage) and on the codec state (symbols, tolerances, score, fail position, alternative
// index) that FormatCodec lends it. One matcher reads once.

#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"
#include "engine/internal/CodecState.h"
#include "engine/internal/FrameSegments.h"

#include <cstddef>
#include <cstdint>

namespace ir::engine {

class SegmentMatcher {
  public:
    // buffer receives the copy of waveUs the matcher consumes.
    SegmentMatcher(CodecState& state, const Int32List& waveUs, Int32List& buffer,
                   const ExpandedSegments& codeLists);

    // Mark-first strategy: symbols start with a mark; a segment of a frame with its own lists is
    // read with the format's alternative pair.
    bool MatchMarkFirst(DecodedDigits& digits);
    // Three or more symbols that do not all start with a mark.
    bool MatchMulti(DecodedDigits& digits);
    // Two-symbol and trailing-frames strategies: durations left, negative on failure.
    std::int32_t MatchSegments(DecodedDigits& digits);
    // Single-duration symbols (units): durations left, -1 on failure.
    std::int32_t MatchUnits(DecodedDigits& digits);

    struct FoundSymbol {
        std::int32_t index = -1;
        bool open = false;
        std::int32_t partialUs = 0; // subtracted from the last duration instead of consuming it
    };
    // The symbol the next durations fit, for a digit of segment `segment`.
    FoundSymbol FindSymbol(std::size_t segment, bool lastDigit, std::int64_t digitNumber) const;
    // Digits of the first data segment (digitCount of them) lost before the capture started,
    // found from where the fixed pattern that follows the segment lies.
    std::int32_t LeadSearch(std::int32_t digitCount, const Int32List& pattern) const;

    std::size_t remaining() const { return w_.size() - pos_; }

  private:
    bool empty() const { return pos_ >= w_.size(); }
    bool has(std::size_t j) const { return pos_ + j < w_.size(); }
    std::int32_t at(std::size_t j) const { return w_[pos_ + j]; }
    // amount 0 removes the first duration; otherwise it is subtracted and the rest stays.
    void consume(std::int64_t amount);
    // Removes the first duration, read as the symbol duration s.
    void consumeWhole(std::int64_t s);

    bool isLastSegment(std::size_t s) const { return s + 1 >= codeLists_.size(); }
    const ExpandedSegment* nextSegment(std::size_t s) const {
        return s + 1 < codeLists_.size() ? &codeLists_[s + 1] : nullptr;
    }
    bool nextStartsWithSpace(std::size_t s) const;
    bool laterFixedHoldsMark(std::size_t s) const;
    // First duration of the first non-empty symbol whose first duration has x's sign; 1 if none.
    std::int32_t sameSignFirst(std::int64_t x) const;
    std::int32_t symbol0First() const;

    // A measured duration against a fixed one of the format: at the long tolerance, except a fixed
    // duration no longer than the format's longest symbol duration of its sign, which another
    // format's symbol could pass for and which is therefore held to its own kind's tolerance.
    bool fixedMatch(std::int64_t measured, std::int64_t fixed) const;

    bool matchSymbolSegments(DecodedDigits& digits, bool markFirst);
    bool matchFixedOfSymbols(std::size_t s, bool markFirst);
    bool matchFixedList(std::size_t s, const Int32List& list);
    std::int32_t matchUnitDigits(std::size_t s, DecodedDigits& digits);
    bool matchUnitFixed(std::size_t s);

    CodecState& d_;
    Int32List& w_;
    std::size_t pos_ = 0;
    const ExpandedSegments& codeLists_;
    std::int64_t longestMarkUs_ = 0;
    std::int64_t longestSpaceUs_ = 0;
};

} // namespace ir::engine

#pragma once
// Comparing durations with a tolerance and cleaning waveforms up.

#include "engine/IrTypes.h"

namespace ir::engine {

bool SameSign(std::int64_t a, std::int64_t b);
bool IsNearer(std::int64_t a, std::int64_t b, std::int64_t c);
// Relative tolerances when spaceTolerance < 1, absolute (in the durations' unit) otherwise.
bool DurationMatches(std::int32_t measured, std::int32_t reference, float markTolerance,
                     float spaceTolerance);
Int32List MergeSameSign(const Int32List& wave);
// MergeSameSign written over the wave (no allocation).
void MergeSameSignInPlace(Int32List& wave);
// limit < 0 = all, limit 0 leaves out untouched.
void NormalizeWave(const Int32List& wave, std::int32_t limit, Int32List& out);
Int32List MergeShortGaps(const Int32List& wave, std::int32_t n);
Int32List PrependValue(const Int32List& wave, std::int32_t value);
void SortPairsByKey(KeyIndexPairs& pairs);

} // namespace ir::engine

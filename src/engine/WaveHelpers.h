#pragma once
// Comparing durations with a tolerance and cleaning waveforms up.

#include "engine/IrTypes.h"

namespace ir::engine {

bool SameSign(std::int64_t a, std::int64_t b);
bool IsNearer(std::int64_t a, std::int64_t b, std::int64_t c);
// Relative tolerances when spaceTolerance < 1, absolute (in the durations' unit) otherwise.
bool DurationMatches(std::int32_t measured, std::int32_t reference, float markTolerance, float spaceTolerance);
TIRIntegerArr MergeSameSign(const TIRIntegerArr& wave);
// limit < 0 = all, limit 0 leaves out untouched.
void NormalizeWave(const TIRIntegerArr& wave, std::int32_t limit, TIRIntegerArr& out);
TIRIntegerArr MergeShortGaps(const TIRIntegerArr& wave, std::int32_t n);
TIRIntegerArr PrependValue(const TIRIntegerArr& wave, std::int32_t value);
TIRIntegerArr CopyWave(const TIRIntegerArr& wave);
void SortPairsByKey(TPointArr& pairs);

} // namespace ir::engine

/*
 * Turns signed durations into whole counts of a unit, rounding to the nearest multiple with ties
 * kept low and clamping to Int32, and evaluates a field's expression through the format and parser
 * the state holds.
 */
#include "engine/internal/CodecState.h"

#include "engine/internal/ExpressionRefs.h"

#include <limits>

namespace ir::engine {

namespace {

std::int64_t magnitude(std::int64_t v) {
    return v < 0 ? -v : v;
}

std::int32_t clampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// n = |a| div |unit|, raised when |a| is strictly nearer to the next multiple.
std::int64_t nearestMultiple(std::int64_t a, std::int64_t unit) {
    const std::int64_t ma = magnitude(a);
    const std::int64_t mu = magnitude(unit);
    const std::int64_t n = ma / mu;
    // Example: a = -260, unit 100 gives n 2, below 60 and above 40, so 3; at 250 both are 50 and 2
    // stays.
    const std::int64_t below = ma - mu * n;
    const std::int64_t above = mu * (n + 1) - ma;
    return above < below ? n + 1 : n;
}

} // namespace

std::int32_t CodecState::UnitCount(std::int64_t a, std::int64_t unit) {
    // Returns before nearestMultiple, which divides by |unit|.
    if (unit == 0) return 1;
    return clampToInt32(std::max<std::int64_t>(nearestMultiple(a, unit), 1));
}

std::int32_t CodecState::RoundCount(std::int64_t a, std::int64_t b) {
    if (b == 0) return 0;
    return clampToInt32(nearestMultiple(a, b));
}

std::int32_t CodecState::EvalField(const FieldRecord& field) {
    return EvalFieldExpression(format, parser, field);
}

} // namespace ir::engine

#pragma once
// The steps of a computed field that need its format: replacing the "id:digit" references of a
// check expression by numbers, and evaluating a field's expression. The decoder owns a parser and
// its bound format and forwards to these.
//
// A reference is a field id in decimal, ":", then optionally a digit number in decimal. "id:"
// stands for the field's current value; "id:k" for digit k of it, counted from the least
// significant digit (k = 0), the value being written with the field's digit count in the format's
// base.

#include "engine/FormatRecords.h"
#include "engine/ProtocolFormat.h"
#include "engine/internal/ExpressionParser.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ir::engine {

// Characters that end a reference on either side.
inline constexpr std::string_view ExprDelimiters = " ()*+-ANORanor";

// Replaces every reference by its decimal value, first ":" first. false when no format is bound
// (text unchanged), or when a reference has an empty id, names no field, has a digit number that
// is no number, or names a digit the field's value does not have; the references before the
// failing one stay replaced.
bool ResolveRefs(const ProtocolFormat* format, std::string& text);

// The field's expression with its references resolved, evaluated and cut to 32 bits (reals
// rounded half to even); 0 when the references do not resolve. ExpressionError passes through.
std::int32_t EvalFieldExpression(const ProtocolFormat* format, ExpressionParser& parser,
                                 const FieldRecord& field);

} // namespace ir::engine

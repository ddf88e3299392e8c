#pragma once
// A value of the expression evaluator: nothing (null), a real number, a 64-bit integer (results of
// the integer operators), a text or a Boolean. Dates are real numbers: days since 1899-12-30, the
// fraction being the time of day.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace ir::engine {

class ExprValue {
  public:
    ExprValue() = default; // null

    static ExprValue Real(double value);
    static ExprValue Integer(std::int64_t value);
    static ExprValue Text(std::string value);
    static ExprValue Boolean(bool value);

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool isReal() const { return std::holds_alternative<double>(value_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(value_); }
    bool isText() const { return std::holds_alternative<std::string>(value_); }
    bool isBoolean() const { return std::holds_alternative<bool>(value_); }

    // Conversions raise ExpressionError when the value has none: null, a text that is not a
    // number, a real that is not finite or does not fit Int64. Booleans count as 1 and 0.
    double ToDouble() const;
    // Reals are rounded half to even.
    std::int64_t ToInt64() const;
    // Reals in at most 15 significant digits; "True"/"False"; null gives the empty text.
    std::string ToText() const;

    // Digits with "." or "," as the decimal separator and an optional exponent; nothing else.
    static bool ParseNumber(std::string_view text, double& value);

  private:
    std::variant<std::monostate, double, std::int64_t, std::string, bool> value_;
};

} // namespace ir::engine

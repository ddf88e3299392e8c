/*
 * An expression value holds a real, an integer, a text or a boolean, each made by its own factory.
 * The conversions read any kind as another: booleans as 1 or 0 and "True" or "False", and text as
 * a number through ParseNumber, which takes a comma as the decimal point. ToInt64 reads integer
 * text exactly and otherwise rounds the double half to even. A text that is no number, or a real
 * that rounds outside Int64, throws ExpressionError.
 */
#include "engine/internal/ExprValue.h"

#include "base/TextTrim.h"
#include "engine/internal/ExpressionError.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace ir::engine {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A text read as a number: blanks around it and one leading sign allowed.
bool TextToDouble(std::string_view text, double& value) {
    text = base::TrimControl(text);
    // ParseNumber takes no sign, so one leading sign is taken off here and applied after: "-2,5"
    // gives -2.5, while "- 5" fails on the blank after the sign.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!ExprValue::ParseNumber(text, value)) return false;
    if (negative) value = -value;
    return true;
}

// Exactly an optionally signed decimal integer within Int64.
bool TextToInt64(std::string_view text, std::int64_t& value) {
    text = base::TrimControl(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // ptr == end turns away text with anything after the integer, such as "1.5" or "1e3"; ToInt64
    // then reads that text through the double path instead.
    return ec == std::errc() && ptr == end && !text.empty();
}

std::int64_t RealToInt64(double value) {
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // Halves round to even: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // -2^63 itself still passes, as the one negative value with no positive counterpart in Int64.
    if (!std::isfinite(rounded) || rounded >= kLimit || rounded < -kLimit)
        throw ExpressionError("number out of the integer range");
    return static_cast<std::int64_t>(rounded);
}

} // namespace

ExprValue ExprValue::Real(double value) {
    ExprValue result;
    result.value_ = value;
    return result;
}

ExprValue ExprValue::Integer(std::int64_t value) {
    ExprValue result;
    result.value_ = value;
    return result;
}

ExprValue ExprValue::Text(std::string value) {
    ExprValue result;
    result.value_ = std::move(value);
    return result;
}

ExprValue ExprValue::Boolean(bool value) {
    ExprValue result;
    result.value_ = value;
    return result;
}

double ExprValue::ToDouble() const {
    if (const auto* real = std::get_if<double>(&value_)) return *real;
    if (const auto* integer = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*integer);
    if (const auto* boolean = std::get_if<bool>(&value_)) return *boolean ? 1.0 : 0.0;
    if (const auto* text = std::get_if<std::string>(&value_)) {
        double value = 0;
        if (TextToDouble(*text, value)) return value;
        // The message carries the text that did not parse.
        throw ExpressionError("not a number: '" + *text + "'");
    }
    // Reached when the value holds none of the four kinds read above.
    throw ExpressionError("no value");
}

std::int64_t ExprValue::ToInt64() const {
    if (const auto* integer = std::get_if<std::int64_t>(&value_)) return *integer;
    if (const auto* boolean = std::get_if<bool>(&value_)) return *boolean ? 1 : 0;
    if (const auto* text = std::get_if<std::string>(&value_)) {
        std::int64_t value = 0;
        // Integer text keeps all 64 bits here, where a double would round "9007199254740993" to an
        // even neighbour.
        if (TextToInt64(*text, value)) return value;
    }
    return RealToInt64(ToDouble());
}

std::string ExprValue::ToText() const {
    if (const auto* text = std::get_if<std::string>(&value_)) return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value_)) return std::to_string(*integer);
    if (const auto* boolean = std::get_if<bool>(&value_)) return *boolean ? "True" : "False";
    if (const auto* real = std::get_if<double>(&value_)) {
        // to_chars does not follow the C locale, which Qt sets from the environment.
        char buffer[64];
        const auto [ptr, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, *real, std::chars_format::general, 15);
        return ec == std::errc() ? std::string(buffer, ptr) : std::string();
    }
    return {};
}

bool ExprValue::ParseNumber(std::string_view text, double& value) {
    // The number is rebuilt in the form from_chars reads: "3,5E-2" becomes "3.5e-2", or 0.035.
    // Digits on either side of the point count, so ".5" and "5." pass, but "." alone does not.
    std::string normal;
    normal.reserve(text.size());
    std::size_t pos = 0;
    std::size_t mantissaDigits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        normal += text[pos++];
        ++mantissaDigits;
    }
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        normal += '.';
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            normal += text[pos++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        normal += 'e';
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) normal += text[pos++];
        std::size_t exponentDigits = 0;
        while (pos < text.size() && IsDigit(text[pos])) {
            normal += text[pos++];
            ++exponentDigits;
        }
        // An exponent needs a digit: "1e" and "1e+" fail.
        if (exponentDigits == 0) return false;
    }
    // Anything left over fails, including a second point or a trailing blank.
    if (pos != text.size()) return false;
    const char* end = normal.data() + normal.size();
    const auto [ptr, ec] = std::from_chars(normal.data(), end, value);
    // Out of the double range counts as a number that does not convert.
    return ec == std::errc() && ptr == end;
}

} // namespace ir::engine

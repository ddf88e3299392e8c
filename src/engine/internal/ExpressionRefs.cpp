#include "engine/internal/ExpressionRefs.h"

#include "engine/DigitHelpers.h"
#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"

#include <charconv>
#include <system_error>

namespace ir::engine {

namespace {

bool IsDelimiter(char c) {
    return ExprDelimiters.find(c) != std::string_view::npos;
}

// Unsigned decimal within Int32.
bool ParseDecimal(std::string_view text, std::int32_t& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// The digits IntToBaseStr writes are upper case.
std::int32_t DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

// The decimal text that stands for one reference.
bool ReferenceValue(const ProtocolFormat& format, const std::string& idText, const std::string& digitText,
                    std::string& value) {
    std::int32_t id = 0;
    if (!ParseDecimal(idText, id)) return false;
    const FormatNode* node = format.FindField(id);
    if (node == nullptr) return false;
    const FieldRecord& field = node->fieldData();
    if (digitText.empty()) {
        value = std::to_string(field.value);
        return true;
    }
    std::int32_t digit = 0;
    if (!ParseDecimal(digitText, digit)) return false;
    // A field without a digit count is written with all the digits its value has.
    const std::string digits = IntToBaseStr(GetDigitBase(format), FieldDigitCount(field), field.value);
    if (static_cast<std::size_t>(digit) >= digits.size()) return false;
    const std::int32_t digitValue = DigitValue(digits[digits.size() - 1 - static_cast<std::size_t>(digit)]);
    if (digitValue < 0) return false;
    value = std::to_string(digitValue);
    return true;
}

} // namespace

bool ResolveRefs(const ProtocolFormat* format, std::string& text) {
    if (format == nullptr) return false;
    // Every pass removes the first ":" and puts back a number without one, so the text's length
    // bounds the passes; the bound keeps that true whatever a replacement holds.
    const std::size_t maxPasses = text.size() + 1;
    for (std::size_t pass = 0; pass < maxPasses; ++pass) {
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) return true;
        std::size_t start = colon;
        while (start > 0 && !IsDelimiter(text[start - 1]))
            --start;
        std::size_t end = colon + 1;
        while (end < text.size() && !IsDelimiter(text[end]))
            ++end;
        const std::string idText = StripParens(std::string_view(text).substr(start, colon - start));
        const std::string digitText = StripParens(std::string_view(text).substr(colon + 1, end - colon - 1));
        std::string value;
        if (!ReferenceValue(*format, idText, digitText, value)) return false;
        // The first occurrence of the reference text is the one just read: any earlier one would
        // hold an earlier ":".
        text.replace(start, end - start, value);
    }
    return text.find(':') == std::string::npos;
}

std::int32_t EvalFieldExpression(const ProtocolFormat* format, ExpressionParser& parser,
                                 const FieldRecord& field) {
    std::string text = field.expression;
    if (!ResolveRefs(format, text)) return 0;
    const std::int64_t value = parser.Evaluate(text).ToInt64();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace ir::engine

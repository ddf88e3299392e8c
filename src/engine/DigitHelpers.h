#pragma once
// Digit strings in bases 2 to 36 in both orders, and the bit helpers the formats use.
// Alphabet "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", digit value = position.

#include <cstdint>
#include <string>
#include <string_view>

namespace ir::engine {

std::string IntToBinStr(std::int32_t width, std::int64_t value);
std::string IntToBaseStr(std::int32_t base, std::int32_t width, std::int64_t value);
std::string IntToBaseStrRev(std::int32_t base, std::int32_t width, std::int64_t value);
std::int64_t BaseStrToInt(std::string_view text, std::int32_t base);
std::int64_t BaseStrToIntRev(std::string_view text, std::int32_t base);
bool IsBaseStr(std::string_view text, std::int32_t base);
std::int64_t BinStrToInt(std::string_view text);
std::int32_t MaxDigitValue(std::int32_t digits, std::int32_t base);
std::string FieldToHex(std::int32_t digits, std::int32_t base, bool even, std::int64_t value);
std::int32_t InvertBits(std::int32_t value, std::int32_t width, bool flag);
std::int64_t ComplementValue(std::int32_t width, bool flag, std::int64_t value);
std::int64_t ReverseDigits(std::int32_t width, std::int32_t base, bool flag, std::int64_t value);
// count is written only when the range is valid for the width.
std::int64_t ExtractDigits(std::string_view range, std::int32_t width, std::int32_t base, std::int32_t& count,
                           std::int64_t value);
bool IsDivisible(std::int64_t a, std::int64_t b);
bool NearlyEqual(std::int64_t a, std::int64_t b);
bool VarBitSet(std::int64_t value, std::int32_t n);

} // namespace ir::engine

/*
 * Pins the digit helpers. These convert between 64-bit integers and digit strings in bases 2 to
 * 36, forwards and reversed, invert or reverse digits, cut digit ranges, format fields as hex and
 * test small numeric facts. ComplementValue and ReverseDigits are checked against reference
 * versions built from the string converters over a grid of widths and edge values, so the fast
 * paths must keep matching the text definitions. Bases outside 2..36, widths of zero or less and
 * unreadable ranges give empty strings, zero or the unchanged value, never a fault.
 */
#include "engine/DigitHelpers.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace ir::engine;

namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// A width of zero or less gives an empty string. A smaller width keeps the low digits, so 5 in two
// digits is "01". Widths past 64 pad with zeros, and negative values show their two's complement,
// 64 ones for -1.
TEST(IntToBinStr, PadsOrCutsToExactlyWidthDigits) {
    struct Case {
        std::int32_t width;
        std::int64_t value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {4, 5, "0101"},
        {2, 5, "01"},
        {1, 1, "1"},
        {0, 5, ""},
        {-3, 5, ""},
        {8, -2, "11111110"},
        {64, -1, std::string(64, '1')},
        {66, -1, "00" + std::string(64, '1')},
        {64, kInt64Min, "1" + std::string(63, '0')},
        {65, kInt64Max, "00" + std::string(63, '1')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntToBinStr(c.width, c.value), c.expected) << c.width << " " << c.value;
}

// Only the low 32 bits are written, read as unsigned. So -1 gives FFFFFFFF, 0x100000001 gives "1",
// INT64_MIN gives "0" and INT32_MIN gives 2147483648. A width of 0 or less writes as many digits
// as needed, and a positive width pads with zeros or keeps the low digits. The reversed form
// reverses after padding, so "001A" becomes "A100".
TEST(IntToBaseStr, LowThirtyTwoBitsInEveryBase) {
    struct Case {
        std::int32_t base;
        std::int32_t width;
        std::int64_t value;
        std::string expected;
        std::string reversed;
    };
    const std::vector<Case> cases = {
        {16, 2, 0x1AB, "AB", "BA"},
        {2, 4, 5, "0101", "1010"},
        {16, 4, 0x1A, "001A", "A100"},
        {16, 0, 0x1AB, "1AB", "BA1"},
        {16, -1, 255, "FF", "FF"},
        {16, 0, 0, "0", "0"},
        {16, 3, 0, "000", "000"},
        {16, 0, -1, "FFFFFFFF", "FFFFFFFF"},
        {16, 0, 0x100000001, "1", "1"},
        {10, 0, kInt64Min, "0", "0"},
        {10, 0, kInt32Min, "2147483648", "8463847412"},
        {36, 0, 35, "Z", "Z"},
        {36, 3, 36, "010", "010"},
        {2, 0, 0xFFFFFFFF, std::string(32, '1'), std::string(32, '1')},
        {2, 34, 0xFFFFFFFF, "00" + std::string(32, '1'), std::string(32, '1') + "00"},
        // No alphabet outside bases 2 to 36.
        {1, 4, 5, "", ""},
        {0, 4, 5, "", ""},
        {-16, 4, 5, "", ""},
        {37, 4, 5, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntToBaseStr(c.base, c.width, c.value), c.expected) << c.base << " " << c.value;
        EXPECT_EQ(IntToBaseStrRev(c.base, c.width, c.value), c.reversed) << c.base << " " << c.value;
    }
}

// Each character counts by its place in 0-9 then A-Z, in either case, and the total builds up as
// total × base + digit with 64-bit wrap. A character outside the alphabet counts -1, so "1-" gives
// 1 × 10 - 1 = 9, and reversed it gives -1 × 10 + 1 = -9. "1" followed by 16 zeros in base 16 is
// 2^64, which wraps to 0.
TEST(BaseStrToInt, ReadsDigitsByAlphabetPosition) {
    struct Case {
        std::string text;
        std::int32_t base;
        std::int64_t expected;
        std::int64_t expectedRev;
    };
    const std::vector<Case> cases = {
        {"ff", 16, 255, 255},
        {"1AB", 16, 0x1AB, 0xBA1},
        {"01", 2, 1, 2},
        {"", 16, 0, 0},
        {"zz", 36, 1295, 1295},
        {"F", 2, 15, 15},  // a digit beyond the base still counts its position
        {"1-", 10, 9, -9}, // outside the alphabet = -1
        {"-", 10, -1, -1},
        {"FFFFFFFFFFFFFFFF", 16, -1, -1}, // 64 bits wrap
        {"10000000000000000", 16, 0, 1},
        {"12", 1, 0, 0},
        {"12", 37, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BaseStrToInt(c.text, c.base), c.expected) << c.text << " base " << c.base;
        EXPECT_EQ(BaseStrToIntRev(c.text, c.base), c.expectedRev) << c.text << " base " << c.base;
    }
}

TEST(BaseStrToInt, ReadsBackWhatIntToBaseStrWrites) {
    const std::vector<std::int64_t> values = {0, 1, 35, 36, 0x7FFFFFFF, -1, kInt32Min, 0x12345678};
    for (std::int32_t base = 2; base <= 36; ++base) {
        for (const std::int64_t value : values) {
            // The writer keeps 32 unsigned bits, so a round trip returns the low 32 bits
            // zero-extended, and -1 comes back as 4294967295. Width 40 adds zeros that the
            // reversed reader sees as leading zeros, worth nothing.
            const auto expected = static_cast<std::int64_t>(static_cast<std::uint32_t>(value));
            EXPECT_EQ(BaseStrToInt(IntToBaseStr(base, 0, value), base), expected) << base << " " << value;
            EXPECT_EQ(BaseStrToIntRev(IntToBaseStrRev(base, 40, value), base), expected)
                << base << " " << value;
        }
    }
}

// An empty string passes. A sign or a space fails, and a base outside 2..36 refuses everything.
TEST(IsBaseStr, AcceptsTheFirstBaseCharactersOnly) {
    struct Case {
        std::string text;
        std::int32_t base;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"1010", 2, true}, {"102", 2, false}, {"", 2, true},     {"fF09", 16, true}, {"G", 16, false},
        {"z", 36, true},   {"-1", 10, false}, {" 1", 10, false}, {"0", 1, false},    {"0", 37, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBaseStr(c.text, c.base), c.expected) << c.text << " base " << c.base;
}

// Every character must be a decimal digit, and its value is weighted as a binary place, so "12"
// gives 1 × 2 + 2 = 4. Any other character makes the whole result 0. 64 ones wrap to -1, and a 1
// followed by 64 zeros is 2^64, which wraps to 0.
TEST(BinStrToInt, ReadsDecimalDigitsWithBinaryWeights) {
    struct Case {
        std::string text;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {"101", 5},
        {"12", 4},
        {"1a", 0},
        {"1 ", 0},
        {"", 0},
        {std::string(64, '1'), -1},
        {"1" + std::string(64, '0'), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BinStrToInt(c.text), c.expected) << c.text;
}

// Gives base^digits - 1 in 32 bits, so 16^2 - 1 = 255, while 2^32 - 1 and 16^8 - 1 show as -1.
// Zero or negative digit counts and bases outside 2..36 give 0.
TEST(MaxDigitValue, LargestValueOfTheDigits) {
    struct Case {
        std::int32_t digits;
        std::int32_t base;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {4, 2, 15},  {2, 16, 255}, {3, 10, 999}, {0, 2, 0},  {-1, 2, 0},         {31, 2, kInt32Max},
        {32, 2, -1}, {8, 16, -1},  {1, 1, 0},    {1, 37, 0}, {kInt32Max, 2, -1}, // wraps instead of looping
                                                                                 // two billion times
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaxDigitValue(c.digits, c.base), c.expected) << c.digits << " digits base " << c.base;
}

// The width follows the bits each digit takes. Four binary digits are 4 bits, one hex digit "5",
// which even pads to "05". Three octal digits are 9 bits, three hex digits "1FF", padded to four
// when even. Wider values lose their high digits, and zero or negative digit counts write as many
// hex digits as the value needs.
TEST(FieldToHex, WidthFromBitsPerDigit) {
    struct Case {
        std::int32_t digits;
        std::int32_t base;
        bool even;
        std::int64_t value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {4, 2, true, 5, "05"},      {4, 2, false, 5, "5"},        {8, 2, true, 0x1FF, "FF"},
        {3, 4, false, 0x3F, "3F"},  {3, 8, false, 0x1FF, "1FF"},  {3, 8, true, 0x1FF, "01FF"},
        {3, 5, false, 0, "000"},    {2, 16, false, 0xABCD, "CD"}, {3, 9, true, 0xABC, "0ABC"},
        {5, 3, false, 3, "03"},     {5, 17, false, 3, "03"},      {0, 2, false, 0xAB, "AB"},
        {-4, 16, true, 0xAB, "AB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldToHex(c.digits, c.base, c.even, c.value), c.expected) << c.digits << " " << c.base;
}

// The inverting helpers are defined through the digit strings; the fast paths must agree.
std::int64_t ComplementThroughText(std::int32_t width, std::int64_t value) {
    // The reference complement pads or cuts to width, flips each binary digit and reads the text
    // back, which defines the result for widths above 64 too.
    std::string bits = IntToBinStr(width, value);
    for (char& bit : bits)
        bit = bit == '0' ? '1' : '0';
    return BinStrToInt(bits);
}

// With the flag clear the value comes back unchanged, and a width of 0 or less gives 0. Only the
// low width bits count, so -1 over 4 bits is 1111, which inverts to 0. Above 64, the padding zeros
// invert to ones that the 64-bit read shifts out, which leaves plain ~5.
TEST(ComplementValue, InvertsWidthBits) {
    struct Case {
        std::int32_t width;
        bool flag;
        std::int64_t value;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {8, true, 0x0F, 0xF0},           {4, false, 5, 5}, {64, true, 0, -1}, {63, true, 0, kInt64Max},
        {70, true, 5, ~std::int64_t{5}}, {0, true, 5, 0},  {-5, true, 5, 0},  {4, true, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComplementValue(c.width, c.flag, c.value), c.expected) << c.width << " " << c.value;

    for (const std::int32_t width : {0, 1, 7, 31, 32, 33, 63, 64, 65, 70}) {
        for (const std::int64_t value :
             {std::int64_t{0}, std::int64_t{0x5A}, std::int64_t{-1}, kInt64Min, kInt64Max}) {
            EXPECT_EQ(ComplementValue(width, true, value), ComplementThroughText(width, value))
                << width << " " << value;
        }
    }
}

// The low 32 bits of the complement come back as a signed value. 1 over 40 bits inverts to
// 0xFFFFFFFFFE, whose low half 0xFFFFFFFE reads as -2. For INT32_MIN over 64 bits, the
// complement's low half is 0x7FFFFFFF.
TEST(InvertBits, KeepsTheLow32BitsOfTheComplement) {
    EXPECT_EQ(InvertBits(0x0F, 8, true), 0xF0);
    EXPECT_EQ(InvertBits(5, 4, false), 5);
    EXPECT_EQ(InvertBits(0, 32, true), -1);
    EXPECT_EQ(InvertBits(5, 0, true), 0);
    EXPECT_EQ(InvertBits(-1, 4, true), 0);
    EXPECT_EQ(InvertBits(1, 40, true), -2);
    EXPECT_EQ(InvertBits(kInt32Min, 64, true), kInt32Max);
}

// The reference writes the low 32 bits in width digits, padded or cut, then reverses the text and
// reads it back in the same base.
std::int64_t ReverseThroughText(std::int32_t width, std::int32_t base, std::int64_t value) {
    std::string digits = IntToBaseStr(base, width, value);
    std::reverse(digits.begin(), digits.end());
    return BaseStrToInt(digits, base);
}

// A set flag leaves the value unchanged. Width 0 reverses every needed digit (1AB becomes BA1),
// while width 2 first keeps the two low digits AB and gives BA. In base 4, digits 0,1,2 of
// 0b000110 become 2,1,0 = 0b100100, and an invalid base changes nothing.
TEST(ReverseDigits, ReversesWhenTheFlagIsClear) {
    struct Case {
        std::int32_t width;
        std::int32_t base;
        bool flag;
        std::int64_t value;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {4, 2, false, 1, 8},          {4, 2, true, 1, 1},          {8, 2, false, 1, 0x80},
        {0, 16, false, 0x1AB, 0xBA1}, {2, 16, false, 0x1AB, 0xBA}, {3, 4, false, 0b000110, 0b100100},
        {4, 1, false, 9, 9},          {4, 37, false, 9, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReverseDigits(c.width, c.base, c.flag, c.value), c.expected) << c.width << " " << c.value;

    for (const std::int32_t base : {2, 3, 4, 10, 16, 36}) {
        for (const std::int32_t width : {-1, 0, 1, 5, 16, 32, 33, 40, 70}) {
            for (const std::int64_t value :
                 {std::int64_t{0}, std::int64_t{0x1AB}, std::int64_t{-1}, kInt64Min}) {
                EXPECT_EQ(ReverseDigits(width, base, false, value), ReverseThroughText(width, base, value))
                    << base << " " << width << " " << value;
            }
        }
    }
}

// The range is one position or two positions joined by a dash, and the high one may come first, as
// "7-4" shows. Positions count from the least significant digit of the value written in width
// digits, and count receives the number of positions. "1-3" of 0x12345678 in four hex digits reads
// 5678 and takes 7, 6, 5, giving 0x567. Refused ranges return the value and leave count untouched.
TEST(ExtractDigits, CutsPositionsCountedFromTheLeastSignificant) {
    struct Case {
        std::string range;
        std::int32_t width;
        std::int32_t base;
        std::int64_t value;
        std::int64_t expected;
        std::int32_t count; // -1 = not written
    };
    const std::vector<Case> cases = {
        {"0-3", 8, 2, 0xA5, 0x5, 4},
        {"7-4", 8, 2, 0xA5, 0xA, 4},
        {"2", 8, 16, 0x12345678, 0x6, 1},
        {"1-3", 4, 16, 0x12345678, 0x567, 3},
        {"7", 8, 2, 0x80, 1, 1},
        {"30-40", 64, 2, 0xC0000000, 3, 11}, // positions past 32 bits are zeros
        // Out of range or unreadable: the value comes back unchanged.
        {"8", 8, 2, 0xA5, 0xA5, -1},
        {"0", 0, 2, 0xA5, 0xA5, -1},
        {"0-1", kInt32Min, 2, 0xA5, 0xA5, -1},
        {"1-2-3", 8, 2, 0xA5, 0xA5, -1},
        {"abc", 8, 2, 0xA5, 0xA5, -1},
        {"", 8, 2, 0xA5, 0xA5, -1},
        {"0-3", 8, 1, 0xA5, 0xA5, -1},
    };
    for (const Case& c : cases) {
        std::int32_t count = -1;
        EXPECT_EQ(ExtractDigits(c.range, c.width, c.base, count, c.value), c.expected) << c.range;
        EXPECT_EQ(count, c.count) << c.range;
    }
}

TEST(NumberPredicates, DivisibleNearlyEqualAndBitSet) {
    // A zero divisor gives false, and INT64_MIN by -1 is true without overflowing.
    EXPECT_TRUE(IsDivisible(10, 5));
    EXPECT_FALSE(IsDivisible(10, 3));
    EXPECT_TRUE(IsDivisible(0, 7));
    EXPECT_TRUE(IsDivisible(-9, 3));
    EXPECT_FALSE(IsDivisible(5, 0));
    EXPECT_TRUE(IsDivisible(kInt64Min, -1));

    // Values that differ by at most 1 are nearly equal. The opposite extremes are not, although
    // their difference overflows 64 bits.
    EXPECT_TRUE(NearlyEqual(5, 6));
    EXPECT_TRUE(NearlyEqual(-1, 0));
    EXPECT_FALSE(NearlyEqual(5, 7));
    EXPECT_TRUE(NearlyEqual(kInt64Max, kInt64Max - 1));
    EXPECT_FALSE(NearlyEqual(kInt64Min, kInt64Max));
    EXPECT_FALSE(NearlyEqual(kInt64Max, kInt64Min));

    // Bit positions outside 0..63 report false even for -1.
    EXPECT_TRUE(VarBitSet(5, 0));
    EXPECT_FALSE(VarBitSet(5, 1));
    EXPECT_TRUE(VarBitSet(std::int64_t{1} << 40, 40));
    EXPECT_TRUE(VarBitSet(kInt64Min, 63));
    EXPECT_FALSE(VarBitSet(-1, 64));
    EXPECT_FALSE(VarBitSet(-1, -1));
}

} // namespace

/*
 * Checks the text helpers with tables of cases: part-name localization, PID parsing, splitting
 * with and without trimming, integer-list parsing with its open-length tokens, separators and
 * entry limit, range parsing, parenthesis stripping, ASCII trimming and the program folder. Each
 * row pairs an input with the exact result. The failure rows pin down that bad input gives an
 * empty list, -1 or false rather than a partial result. The tests share no state, so they can run
 * in any order.
 */
#include "engine/TextHelpers.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ir::engine;

namespace {

TEST(LocalizePartName, LeavesTextsUnchangedInTheStoredLocale) {
    EXPECT_EQ(LocalizePartName("引导码", kStoredPartLocale), "引导码");
}

TEST(LocalizePartName, ReplacesFirstOccurrenceOfEachNameOutsideChinese) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Each known name is replaced at most once, so a doubled name keeps its second copy in the
    // source text. Text that holds no known name, including the empty string, passes through
    // unchanged.
    const std::vector<Case> cases = {
        {"引导码", "Leader code"},
        {"引导码引导码", "Leader code引导码"}, // only the first occurrence
        {"用户码+反码", "User code+R."},
        {"结束码/结束帧", "Stop code/End Frame"},
        {"风向风量", "Wind-directionAir-Flow"},
        {"重复帧2", "Repeat Frame2"},
        {"温度开关模式同码固定码", "Temp.PowerModeS.Fix code"},
        {"Data", "Data"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalizePartName(c.text, 1033), c.expected) << c.text;
}

TEST(ParsePid, AcceptsPidAndFourDigitsOnly) {
    struct Case {
        std::string text;
        std::int32_t expected;
    };
    // Only the letters PID, in any case, followed by exactly four decimal digits are accepted, and
    // leading zeros are plain digits, so PID0051 gives 51. Three or five digits, a sign, a blank
    // or a letter among the digits all give -1.
    const std::vector<Case> cases = {
        {"PID0051", 51}, {"pid0051", 51}, {"PiD9999", 9999}, {"PID0000", 0},  {"PID51", -1}, {"PID00051", -1},
        {"XID0051", -1}, {"PID00A1", -1}, {"PID-051", -1},   {"PID 051", -1}, {"", -1},      {"PIDAUTO", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePid(c.text), c.expected) << c.text;
}

TEST(SplitStr, KeepsPiecesUntrimmedAndDropsBlankTail) {
    struct Case {
        std::string text;
        StringList expected;
    };
    // Inner empty pieces survive, so "a,,b" gives three pieces, and a leading separator gives an
    // empty first piece. Only a final piece that is empty or all blanks is dropped, so "a,b, \t"
    // gives two pieces and an all-blank text gives none.
    const std::vector<Case> cases = {
        {"a,b,c", {"a", "b", "c"}},
        {" a , b ", {" a ", " b "}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,b,", {"a", "b"}},
        {"a,b, \t", {"a", "b"}},
        {"a, ,b", {"a", " ", "b"}},
        {"", {}},
        {" \t ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitStr(c.text, ','), c.expected) << c.text;
}

TEST(SplitTrim, TrimsPiecesAndDropsEmptyOnes) {
    // The pieces " a ", " ", "b ", "", " c " trim to a, "", b, "", c, and the two empty ones are
    // then dropped.
    EXPECT_EQ(SplitTrim("  a , ,b ,, c  ", ','), (StringList{"a", "b", "c"}));
    EXPECT_EQ(SplitTrim(" ; ", ';'), StringList{});
}

TEST(StrToIntList, ParsesDecimalListsAndOpenLengths) {
    struct Case {
        std::string text;
        Int32List expected;
    };
    // The letter x in either case reads as kOpenLength and -x as kOpenLengthSpace. An empty inner
    // piece, a leading separator, a value outside Int32 or a separator other than the one given
    // rejects the whole text.
    const std::vector<Case> cases = {
        {"560,-560", {560, -560}},
        {"x", {kOpenLength}},
        {"X,-x,-X", {kOpenLength, kOpenLengthSpace, kOpenLengthSpace}},
        {" 9000 , -4500 ,", {9000, -4500}}, // a trailing separator is allowed
        {"+5", {5}},
        {"2147483647,-2147483648", {INT32_MAX, INT32_MIN}},
        // Every failure gives an empty list.
        {"560,,-560", {}},
        {",560", {}},
        {"1,a", {}},
        {"1 2", {}},
        {"--5", {}},
        {"-", {}},
        {"x5", {}},
        {"+x", {}},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"99999999999999999999", {}},
        {"", {}},
        {"   ", {}},
        {"1|2", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToIntList(c.text), c.expected) << c.text;
}

TEST(StrToIntList, OtherSeparatorsIncludingTheVerticalBar) {
    EXPECT_EQ(StrToIntList("1;2", ';'), (Int32List{1, 2}));
    // With '|' named as the separator the plain form parses this text, but the Ex form below
    // clears ok for the same text and separator, so the two forms differ on the vertical bar.
    EXPECT_EQ(StrToIntList("1|2", '|'), (Int32List{1, 2}));
    bool ok = true;
    StrToIntListEx("1|2", '|', ok);
    EXPECT_FALSE(ok);
}

TEST(StrToIntListEx, ReportsFailures) {
    struct Case {
        std::string text;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"1,2", true}, {"1,2|3", false}, {"|", false},   {"", false},
        {" ", false},  {"1,,2", false},  {"1,b", false},
    };
    for (const Case& c : cases) {
        // ok starts at the opposite of the expected verdict, so each row proves that the call
        // writes ok rather than leaving it as it was.
        bool ok = !c.ok;
        const Int32List list = StrToIntListEx(c.text, ',', ok);
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    bool ok = false;
    // Blanks around each entry are trimmed before parsing, and success sets ok to true.
    EXPECT_EQ(StrToIntListEx(" 1 , -2 ", ',', ok), (Int32List{1, -2}));
    EXPECT_TRUE(ok);
}

TEST(StrToIntListEx, RejectsListsLongerThanTheLimit) {
    // Builds n sevens joined by commas: n = 3 gives "7,7,7".
    auto listOf = [](std::size_t n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += i == 0 ? "7" : ",7";
        return text;
    };
    bool ok = false;
    // Exactly kMaxListEntries entries parse in full. One entry more rejects the whole list, and
    // the plain form then returns an empty list as well.
    EXPECT_EQ(StrToIntListEx(listOf(kMaxListEntries), ',', ok).size(), kMaxListEntries);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(StrToIntListEx(listOf(kMaxListEntries + 1), ',', ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(StrToIntList(listOf(kMaxListEntries + 1)).empty());
}

TEST(ParseRange, OneOrTwoNumbersInEitherOrder) {
    struct Case {
        std::string text;
        bool ok;
        std::int32_t low;
        std::int32_t high;
    };
    // Two numbers are stored as low and high whatever their order, and one number fills both. A
    // leading dash, a third number, a letter or a bar is refused, while x gives kOpenLength at
    // both ends.
    const std::vector<Case> cases = {
        {"7-0", true, 0, 7},    {"0-7", true, 0, 7},
        {"3", true, 3, 3},      {" 2 - 2 ", true, 2, 2},
        {"1-2-3", false, 0, 0}, {"", false, 0, 0},
        {"a-1", false, 0, 0},   {"-5", false, 0, 0},
        {"1|2", false, 0, 0},   {"x", true, kOpenLength, kOpenLength},
    };
    for (const Case& c : cases) {
        // The -99 seeds are compared only on success, where both outputs must have been
        // overwritten.
        std::int32_t low = -99;
        std::int32_t high = -99;
        ASSERT_EQ(ParseRange(c.text, low, high), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(low, c.low) << c.text;
            EXPECT_EQ(high, c.high) << c.text;
        }
    }
}

TEST(IntListCount, CountsParsedEntries) {
    // The list starts with 42 to show that the call replaces its contents instead of appending. A
    // failed parse returns 0 and leaves the list empty.
    Int32List list{42};
    EXPECT_EQ(IntListCount("1, 2,3", list), 3);
    EXPECT_EQ(list, (Int32List{1, 2, 3}));
    EXPECT_EQ(IntListCount("", list), 0);
    EXPECT_EQ(IntListCount("1,,2", list), 0);
    EXPECT_TRUE(list.empty());
}

TEST(StripParens, BlanksParenthesesAndTrims) {
    EXPECT_EQ(StripParens("(Power)"), "Power");
    // Each parenthesis becomes a blank before trimming: " a(b)c " turns into " a b c " and then
    // into "a b c".
    EXPECT_EQ(StripParens(" a(b)c "), "a b c");
    EXPECT_EQ(StripParens("()"), "");
}

TEST(TrimAscii, RemovesControlsAndBlanksButKeepsUtf8) {
    // Control bytes such as \x01 are trimmed like blanks at both ends, while the blank between x
    // and y stays.
    EXPECT_EQ(TrimAscii("\t\r\n x y \x01"), "x y");
    EXPECT_EQ(TrimAscii(" 引导码 "), "引导码");
    EXPECT_EQ(TrimAscii("\xE5\xBC\x95"), "\xE5\xBC\x95"); // bytes >= 0x80 are not blanks
    EXPECT_EQ(TrimAscii(""), "");
}

TEST(GetAppFolder, IsTheFolderOfThisProgramWithTrailingSlash) {
    const std::string folder = GetAppFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // /proc/self/exe is the Linux link to the running program. The folder plus the program's file
    // name must name an existing file, which needs the trailing slash.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_TRUE(std::filesystem::exists(folder + exe.filename().string()));
}

} // namespace

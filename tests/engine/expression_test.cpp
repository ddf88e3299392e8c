/*
 * Exercises ExpressionParser::Evaluate: numeric and text results, operator priorities, the value
 * and function callbacks that answer names and unknown functions, the inputs that raise
 * ExpressionError, and the limits on stack depth and nesting. A second group runs on a small
 * fixture format. It checks ResolveRefs, which rewrites id:digit references into digits of a
 * field's value in the format's base, and EvalFieldExpression, which resolves and evaluates a
 * computed field's expression. The callback tests install their callbacks on one parser before
 * evaluating.
 */
#include "engine/FormatRecords.h"
#include "engine/ProtocolFormat.h"
#include "engine/internal/ExpressionParser.h"
#include "engine/internal/ExpressionRefs.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace ir::engine {
namespace {

// A fresh parser has no callbacks, so any name or unknown function in the text raises.
double EvalNumber(const std::string& text) {
    ExpressionParser parser;
    return parser.Evaluate(text).ToDouble();
}

std::string Repeat(const std::string& piece, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += piece;
    return result;
}

struct NumberCase {
    const char* text;
    double expected;
};

TEST(ExpressionTest, NumbersOperatorsAndPriorities) {
    // ROUND gives 3 for 2.1 and -2 for -2.5, and INT drops the fraction toward zero. Yet
    // 2.9999999999999 counts as 3, and 1.99999999999999 has no fraction left. Division and MOD by
    // zero give 0, as does a shift by 64 or more or by a negative count, and MOD keeps the left
    // operand's sign. Integers wrap: 1 SHL 63 is the lowest 64-bit value, so one less equals (-1)
    // SHR 1, which shifts in a zero bit, and negating it gives itself.
    const NumberCase cases[] = {
        {"ROUND(2.1)", 3},
        {"ROUND(2)", 2},
        {"ROUND(-2.5)", -2},
        {"INT(2.9999999999999)", 3},
        {"INT(2.9)", 2},
        {"INT(-2.9)", -2},
        {"FRAC(2.25)", 0.25},
        {"FRAC(1.99999999999999)", 0},
        {"NOT 5", 0},
        {"NOT 0", 1},
        {"7/0", 0},
        {"7/2", 3.5},
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"12 MOD 5", 2},
        {"-12 MOD 5", -2},
        {"7 MOD 0", 0},
        {"1 SHL 4", 16},
        {"256 SHR 4", 16},
        {"1 SHL 64", 0},
        {"1 SHL -1", 0},
        {"256 SHR 70", 0},
        {"12 AND 10", 8},
        {"12 OR 3", 15},
        {"12 XOR 10", 6},
        // XOR binds tighter than +: 3 + (4 XOR 1), not (3 + 4) XOR 1 = 6.
        {"3 + 4 XOR 1", 8},
        // MOD binds like *, so the + waits.
        {"1 + 7 MOD 4", 4},
        // + binds tighter than =.
        {"1 + 2 = 3", 1},
        {"10 - 3 - 2", 5},
        {"24 / 4 / 2", 3},
        {"-3 + 5", 2},
        {"2 * -3", -6},
        {"- (2 + 3)", -5},
        {"+4", 4},
        {"5 - -2", 7},
        {"2 * NOT 0", 2},
        // The word operators of priority 0 bind tighter than the sign and MOD.
        {"-1 SHR 1", 0},
        {"STR 7 MOD 4", 3},
        {"NOT 1 = 0", 1},
        {"255 - (1 + 2)", 252},
        {"1 < 2", 1},
        {"2 <= 2", 1},
        {"3 >= 4", 0},
        {"2 > 1", 1},
        {"1 <> 1", 0},
        {"2 = 2", 1},
        {"'abc' < 'abd'", 1},
        {"'a' = 'a'", 1},
        {"'10' + 5", 15},
        {"1,5 + .5", 2},
        {"1.5e1", 15},
        {"\r\n 2 *\t3 ", 6},
        {"5; anything after the end", 5},
        {"TRUE AND FALSE", 0},
        {"TRUE OR FALSE", 1},
        {"true XOR true", 0},
        {"round(2.1) + int(1.5)", 4},
        // Integer operations wrap instead of overflowing.
        {"(1 SHL 63) - (1 SHL 0) = ((-1) SHR 1)", 1},
        {"-(1 SHL 63) = (1 SHL 63)", 1},
        {"(1 SHL 63) MOD -1", 0},
        {"IF(1, 10, 20)", 10},
        {"IF(0.9, 10, 20)", 20},
        {"if(2 > 1, 3, 4) * 2", 6},
        {"STRTODATE('1899-12-30')", 0},
        {"STRTODATE('2000-01-01')", 36526},
        {"STRTODATE('2000-02-29')", 36585},
        {"STRTOTIME('12:00:00')", 0.5},
        {"STRTOTIME('06:00')", 0.25},
    };
    // A comma is a decimal point (1,5 + .5 is 2), a semicolon ends the expression, and word
    // operators, TRUE and function names ignore case. '10' + 5 turns the text into a number.
    // IF(0.9, ...) takes the false branch. STRTODATE counts days from 1899-12-30 (2000-01-01 is
    // 36526), and STRTOTIME gives a fraction of a day (06:00 is 0.25).
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(EvalNumber(c.text), c.expected);
    }
}

TEST(ExpressionTest, Texts) {
    // Quotes are doubled inside text. COPY takes a 1-based start and a count: start 0 acts as 1, a
    // count past the end stops there, and a start past the end or a negative count gives empty
    // text. Commas and parentheses inside quotes do not split arguments.
    const std::pair<const char*, const char*> cases[] = {
        {"'it''s'", "it's"},
        {"''", ""},
        {"'a' + 'b'", "ab"},
        {"COPY('abcdef', 2, 3)", "bcd"},
        {"COPY('abc', 0, 2)", "ab"},
        {"COPY('abc', 3, 10)", "c"},
        {"COPY('abc', 5, 1)", ""},
        {"COPY('abc', 1, -1)", ""},
        {"COPY('a,b(c', 1, 1 + 3)", "a,b("},
        {"COPY('x' + 'yz', 2, 1)", "y"},
        {"STR(3) + 'x'", "3x"},
        {"STR(2.5)", "2.5"},
        {"STR(7 MOD 4)", "3"},
        {"IF(2 > 1, 'yes', 'no')", "yes"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        ExpressionParser parser;
        const ExprValue value = parser.Evaluate(text);
        // The result must be text itself, not merely convertible; STR(7 MOD 4) stays text though
        // MOD yields an integer.
        EXPECT_TRUE(value.isText());
        EXPECT_EQ(value.ToText(), expected);
    }
}

TEST(ExpressionTest, IntegerResultsOfIntegerOperators) {
    ExpressionParser parser;
    // MOD yields an integer, + a real even for whole operands, AND of two booleans a boolean.
    EXPECT_TRUE(parser.Evaluate("12 MOD 5").isInteger());
    EXPECT_TRUE(parser.Evaluate("1 + 2").isReal());
    EXPECT_TRUE(parser.Evaluate("TRUE AND TRUE").isBoolean());
}

TEST(ExpressionTest, ComparisonGroupsAfterOr) {
    // a = 1 OR b compares a with (1 OR b): with a = 3 and b = 2 that holds; (a = 1) OR b would be 2.
    ExpressionParser parser;
    // Returning false, as for c, makes Evaluate raise ExpressionError.
    parser.SetValueCallback([](const std::string& name, ExprValue& value) {
        if (name == "a")
            value = ExprValue::Real(3);
        else if (name == "b")
            value = ExprValue::Real(2);
        else
            return false;
        return true;
    });
    EXPECT_DOUBLE_EQ(parser.Evaluate("a = 1 OR b").ToDouble(), 1);
    EXPECT_DOUBLE_EQ(parser.Evaluate("(a = 1) OR b").ToDouble(), 2);
    EXPECT_THROW(parser.Evaluate("c"), ExpressionError);
}

TEST(ExpressionTest, NamesReachTheValueCallbackAsWritten) {
    std::vector<std::string> asked;
    ExpressionParser parser;
    parser.SetValueCallback([&](const std::string& name, ExprValue& value) {
        asked.push_back(name);
        value = ExprValue::Real(4);
        return true;
    });
    // Brackets are stripped and the spaces inside kept, so x + y is one name: 4 * 2.
    EXPECT_DOUBLE_EQ(parser.Evaluate("[x + y] * 2").ToDouble(), 8);
    // A quoted ']' does not close the bracket, so the name is a[']'] + 1 and 4 - 4 = 0.
    EXPECT_DOUBLE_EQ(parser.Evaluate("[a[']'] + 1] - 4").ToDouble(), 0);
    // The % word takes the next word with the space dropped, as %dname; Total is a second name, so
    // 4 + 4.
    EXPECT_DOUBLE_EQ(parser.Evaluate("%d name + Total").ToDouble(), 8);
    // A double-quoted name keeps its quotes and may hold a space.
    EXPECT_DOUBLE_EQ(parser.Evaluate("\"a b\"*1").ToDouble(), 4);
    EXPECT_EQ(asked, (std::vector<std::string>{"x + y", "a[']'] + 1", "%dname", "Total", "\"a b\""}));
}

TEST(ExpressionTest, IfEvaluatesOnlyTheChosenBranch) {
    std::vector<std::string> calls;
    ExpressionParser parser;
    // The callback gets the name, three argument texts and the result; recording names shows which
    // calls ran.
    parser.SetFunctionCallback([&](const std::string& name, const std::string&, const std::string&,
                                   const std::string&, ExprValue& value) {
        calls.push_back(name);
        value = ExprValue::Real(name == "LEFTF" ? 1 : 2);
        return true;
    });
    EXPECT_DOUBLE_EQ(parser.Evaluate("IF(1, LEFTF(), RIGHTF())").ToDouble(), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"LEFTF"});
    calls.clear();
    EXPECT_DOUBLE_EQ(parser.Evaluate("IF(0, LEFTF(), RIGHTF())").ToDouble(), 2);
    EXPECT_EQ(calls, std::vector<std::string>{"RIGHTF"});
    // The branch not taken may even be malformed.
    EXPECT_DOUBLE_EQ(parser.Evaluate("IF(1, 5, 1 +)").ToDouble(), 5);
}

TEST(ExpressionTest, UnknownFunctionsAndArraysReachTheFunctionCallback) {
    std::vector<std::vector<std::string>> calls;
    ExpressionParser parser;
    // Arguments arrive as raw text, quotes and inner parentheses kept, and a comma inside either
    // does not split.
    parser.SetFunctionCallback([&](const std::string& name, const std::string& a1, const std::string& a2,
                                   const std::string& a3, ExprValue& value) {
        calls.push_back({name, a1, a2, a3});
        value = ExprValue::Real(10);
        return true;
    });
    // Each call answers 10, so 20. arr[i + 1] reaches the callback as GETARRAY with the array name
    // and index text, the third argument empty.
    EXPECT_DOUBLE_EQ(parser.Evaluate("FOO(1,'a,b',(2,3)) + arr[i + 1]").ToDouble(), 20);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"FOO", "1", "'a,b'", "(2,3)"}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"GETARRAY", "arr", "i + 1", ""}));
}

TEST(ExpressionTest, ErrorsRaise) {
    // Each raises on a fresh parser: unbalanced parentheses, a missing operand, empty or blank
    // input, an unclosed quote or bracket, malformed numbers, a field reference the plain parser
    // does not resolve, text times a number, an impossible date or time, and a four-argument call.
    const char* cases[] = {
        "COPY('abc', 1, 2",
        "IF((1, 2, 3)",
        "(1 + 2",
        "1 + 2)",
        "1 +",
        "* 2",
        "",
        "   ",
        ";",
        "'abc",
        "[abc",
        "1.2.3",
        "12abc",
        "3:0",
        "'a' * 2",
        "STRTODATE('2001-02-29')",
        "STRTODATE('yesterday')",
        "STRTOTIME('25:00')",
        "F(1, 2, 3, 4)",
        // Names, bracketed variables and unknown functions have no value without callbacks.
        "abc + 1",
        "[v]",
        "FOO(1)",
        "arr[1]",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        ExpressionParser parser;
        EXPECT_THROW(parser.Evaluate(text), ExpressionError);
    }
}

TEST(ExpressionTest, EvaluationStackHoldsThirtyTwoValues) {
    // n ones added right to left keep n values pending before the first +.
    const auto nestedSum = [](int n) { return Repeat("1+(", n - 1) + "1" + Repeat(")", n - 1); };
    ExpressionParser parser;
    // 32 pending values fit; 33 raise.
    EXPECT_DOUBLE_EQ(parser.Evaluate(nestedSum(32)).ToDouble(), 32);
    EXPECT_THROW(parser.Evaluate(nestedSum(33)), ExpressionError);
}

TEST(ExpressionTest, NestingIsBounded) {
    ExpressionParser parser;
    // 63 nested parentheses evaluate and 65 raise, as does a text of 100000 open parentheses.
    EXPECT_DOUBLE_EQ(parser.Evaluate(Repeat("(", 63) + "1" + Repeat(")", 63)).ToDouble(), 1);
    EXPECT_THROW(parser.Evaluate(Repeat("(", 65) + "1" + Repeat(")", 65)), ExpressionError);
    EXPECT_THROW(parser.Evaluate(Repeat("(", 100000)), ExpressionError);
    // Nested calls are bounded too: 20 levels of IF evaluate, 200 IF levels and 5000 COPY levels
    // raise.
    EXPECT_DOUBLE_EQ(parser.Evaluate(Repeat("IF(1,", 20) + "7" + Repeat(",0)", 20)).ToDouble(), 7);
    EXPECT_THROW(parser.Evaluate(Repeat("IF(1,", 200) + "7" + Repeat(",0)", 200)), ExpressionError);
    EXPECT_THROW(parser.Evaluate(Repeat("COPY(", 5000) + "'a'" + Repeat(",1,1)", 5000)), ExpressionError);
    // The parser is usable again after an error deep inside.
    EXPECT_DOUBLE_EQ(parser.Evaluate(Repeat("IF(1,", 20) + "7" + Repeat(",0)", 20)).ToDouble(), 7);
}

// A one-frame binary format with field 3 = 0x1A in 8 digits and field 1 = 0xF0.
class ExpressionRefsTest : public ::testing::Test {
  protected:
    // Two symbol lists make base 2; field 9 is computed and supplies the record that Computed
    // copies.
    void SetUp() override {
        ProtocolRecord& protocol = format.root().protocol();
        protocol.symbolLists[0] = "560,-560";
        protocol.symbolLists[1] = "560,-1690";
        FormatNode* frame = format.CreateNode(format.root(), "Frame");
        frame->frameData().id = 1;
        AddField(*frame, 1, 0xF0);
        AddField(*frame, 3, 0x1A);
        FormatNode* check = format.CreateNode(*frame, "Check");
        check->fieldData().id = 9;
        check->fieldData().type = kFieldTypeComputed;
    }

    // text "8" is the digit count, and value is what references read.
    void AddField(FormatNode& frame, std::int32_t id, std::int64_t value) {
        FieldRecord& field = format.CreateNode(frame, "F" + std::to_string(id))->fieldData();
        field.id = id;
        field.dataFlag = 1;
        field.type = kFieldTypeData;
        field.text = "8";
        field.value = value;
    }

    // Works on a copy, leaving the tree unchanged between cases.
    FieldRecord Computed(std::string expression) const {
        FieldRecord field = format.FindField(9)->fieldData();
        field.expression = std::move(expression);
        return field;
    }

    ProtocolFormat format;
};

TEST_F(ExpressionRefsTest, ResolvesReferences) {
    struct Case {
        const char* text;
        bool ok;
        const char* resolved;
    };
    // 0x1A is 00011010 with digit 0 lowest: 3:0 is 0, 3:1, 3:3 and 3:4 are 1, 3:7 is 0, and 1:7 of
    // 0xF0 is 1. A bare id: gives the whole value (26, 240). Digit 8, fields 13 or 2, an empty id
    // or a letter fail.
    const Case cases[] = {
        {"3:0 + 3:1", true, "0 + 1"},
        {"3:", true, "26"},
        {"3:4", true, "1"},
        {"3:7", true, "0"},
        {"255-(3:0+3:1)", true, "255-(0+1)"},
        {"3:1 AND 3:3 OR 1:7", true, "1 AND 1 OR 1"},
        {"3:+1:", true, "26+240"},
        {"no references", true, "no references"},
        {"3:8", false, nullptr},
        {"13:0", false, nullptr},
        {":0", false, nullptr},
        {"3:x", false, nullptr},
        {"255 - (1:0 + 2:0)", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(ResolveRefs(&format, text), c.ok);
        if (c.ok) EXPECT_EQ(text, c.resolved);
    }
}

TEST_F(ExpressionRefsTest, WithoutAFormatNothingResolves) {
    std::string text = "3:0 + 1";
    // With no format nothing resolves, the text stays as it was, and EvalFieldExpression gives 0.
    EXPECT_FALSE(ResolveRefs(nullptr, text));
    EXPECT_EQ(text, "3:0 + 1");
    ExpressionParser parser;
    EXPECT_EQ(EvalFieldExpression(nullptr, parser, Computed("3:0 + 1")), 0);
}

TEST_F(ExpressionRefsTest, DigitsFollowTheFormatsBase) {
    // Four symbols: base 4, so 26 in four digits is 0122.
    format.root().protocol().symbolLists[2] = "560,-2800";
    format.root().protocol().symbolLists[3] = "560,-3900";
    std::string text = "3:0 3:1 3:2 3:3";
    ASSERT_TRUE(ResolveRefs(&format, text));
    // Digits are read lowest first, so 0122 gives 2 2 1 0.
    EXPECT_EQ(text, "2 2 1 0");
}

TEST_F(ExpressionRefsTest, EvaluatesComputedFields) {
    // A missing field gives 0 instead of raising. 255 - (240 + 26) = -11, and 26 XOR 255 = 229.
    const NumberCase cases[] = {
        {"3:0 + 3:1", 1},         {"3:", 26},
        {"255 - (1:0 + 2:0)", 0}, // field 2 is missing
        {"255 - (1: + 3:)", -11}, {"3: XOR 255", 229},
        {"(3:4)*(3:3)", 1},       {"3: / 4", 6}, // 6.5 rounds half to even
    };
    ExpressionParser parser;
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EvalFieldExpression(&format, parser, Computed(c.text)), c.expected);
    }
    // A malformed expression still raises rather than giving 0.
    EXPECT_THROW(EvalFieldExpression(&format, parser, Computed("3: +")), ExpressionError);
}

} // namespace
} // namespace ir::engine

/*
 * Evaluates expression text in two stages: ToPostfix turns it into postfix tokens with an operator
 * stack, and RunPostfix runs those tokens on a value stack, reading names only at that point
 * through ReadOperand. Built-in functions go through CallFunction, which calls Evaluate again on
 * each argument text, so depth_ counts that recursion. Together with the open parentheses, depth_
 * is bounded by kMaxNesting. Names and functions the evaluator does not know go to the two
 * callbacks, and failures surface as ExpressionError.
 */
#include "engine/internal/ExpressionParser.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace ir::engine {

namespace {

// The comparisons run from Eq to Ne. Holds treats every op other than the first five comparisons
// as "not equal", so Ne needs no case of its own.
enum class Op : std::uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    And,
    Or,
    Xor,
    Shl,
    Shr,
    Eq,
    Lt,
    Gt,
    Le,
    Ge,
    Ne,
    Int,
    Frac,
    Round,
    Str,
    Not,
    Neg,
    Pos,
};

// Lower binds tighter. addOperator pops while the new priority is greater than or equal to the
// top's, so equal priorities group from the left. For "1 + 2 * 3", * (1) does not pop + (2), which
// gives 1 2 3 * +. Prefix operators also carry a priority: in "NOT 0 + 1" the + (2) pops NOT (1),
// so the result is (NOT 0) + 1 = 2.
int Priority(Op op) {
    switch (op) {
    case Op::Int:
    case Op::Frac:
    case Op::Round:
    case Op::Str:
    case Op::Xor:
    case Op::Shl:
    case Op::Shr:
        return 0;
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::And:
    case Op::Or:
    case Op::Not:
        return 1;
    case Op::Add:
    case Op::Sub:
    case Op::Neg:
    case Op::Pos:
        return 2;
    default:
        return 3;
    }
}

// Operators without a left operand: pushed without popping, so that "2 * NOT 0" keeps the NOT
// with its operand instead of emitting the * first.
bool IsPrefix(Op op) {
    switch (op) {
    case Op::Int:
    case Op::Frac:
    case Op::Round:
    case Op::Str:
    case Op::Not:
    case Op::Neg:
    case Op::Pos:
        return true;
    default:
        return false;
    }
}

struct WordOp {
    std::string_view word;
    Op op;
};

// Compared with the upper-cased word, so entries must stay upper case. A word missing here becomes
// TRUE/FALSE, a function, an array or a variable.
constexpr std::array<WordOp, 11> kWordOps{{
    {"INT", Op::Int},
    {"FRAC", Op::Frac},
    {"ROUND", Op::Round},
    {"STR", Op::Str},
    {"NOT", Op::Not},
    {"AND", Op::And},
    {"OR", Op::Or},
    {"XOR", Op::Xor},
    {"SHL", Op::Shl},
    {"SHR", Op::Shr},
    {"MOD", Op::Mod},
}};

bool IsBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What ends a name or a number outside double quotes; ";" ends the whole expression.
bool EndsName(char c) {
    switch (c) {
    case ' ':
    case '\r':
    case '\n':
    case '\t':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '[':
    case ';':
        return true;
    default:
        return false;
    }
}

std::string Upper(std::string_view text) {
    return base::toUpperAscii(text);
}

// Empty text counts as all blank.
bool IsAllBlank(std::string_view text) {
    for (const char c : text)
        if (!IsBlank(c)) return false;
    return true;
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

// End of the name or number that starts at pos.
std::size_t ScanName(std::string_view text, std::size_t pos) {
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        // Double quotes keep operator characters inside a name and stay part of it. An unclosed
        // quote runs the name to the end of the text.
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && EndsName(c))
            break;
    }
    return pos;
}

// A text in single quotes, pos on the opening quote; two quotes stand for one.
std::size_t ScanString(std::string_view text, std::size_t pos, std::string& value) {
    // Skips the opening quote. The returned position is just past the closing quote, so 'it''s'
    // gives it's.
    ++pos;
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c != '\'') {
            value += c;
        } else if (pos < text.size() && text[pos] == '\'') {
            value += '\'';
            ++pos;
        } else {
            return pos;
        }
    }
    // Reached when the text ends inside the quotes. For example, 'a'' ends after the doubled quote
    // with no closing one.
    throw ExpressionError("unterminated text");
}

// A bracketed text, pos on the opening bracket; brackets nest, quoted brackets do not count.
std::size_t ScanBrackets(std::string_view text, std::size_t pos, std::string& inner) {
    const std::size_t start = pos + 1;
    // The opening bracket itself raises depth to 1 on the first pass, so "[a[1]]" yields "a[1]"
    // and the position after the last "]".
    std::size_t depth = 0;
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '\'') {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == '[') {
            ++depth;
        } else if (c == ']' && --depth == 0) {
            inner = text.substr(start, pos - start);
            return pos + 1;
        }
    }
    throw ExpressionError("unbalanced brackets");
}

// The argument texts of a call, pos on "("; commas inside quotes or nested parentheses do not split.
std::size_t ScanArguments(std::string_view text, std::size_t pos, std::vector<std::string>& args) {
    // Depth 1 is the call's own parentheses, so "(1,(2,3))" splits into "1" and "(2,3)". Argument
    // texts are not trimmed.
    std::size_t depth = 0;
    bool quoted = false;
    std::size_t pieceStart = pos + 1;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '\'') {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == '(') {
            ++depth;
        } else if (c == ',' && depth == 1) {
            args.emplace_back(text.substr(pieceStart, pos - pieceStart));
            pieceStart = pos + 1;
        } else if (c == ')' && --depth == 0) {
            args.emplace_back(text.substr(pieceStart, pos - pieceStart));
            // "()" and "(  )" mean no arguments, while "(,)" still gives two empty ones.
            if (args.size() == 1 && IsAllBlank(args.front())) args.clear();
            return pos + 1;
        }
    }
    throw ExpressionError("unbalanced parentheses in an argument list");
}

// Dates and times in ISO form only ("yyyy-mm-dd", "hh:nn" or "hh:nn:ss"); the user's locale is
// not consulted. A date is a day count from 1899-12-30, a time the fraction of a day.
bool SplitNumbers(std::string_view text, char separator, std::array<int, 3>& parts, std::size_t& count) {
    // Up to three numbers of 1 to 5 digits each, split by separator: "12:30:15" gives 12, 30, 15
    // with count 3. A sixth digit, a trailing separator or a fourth part makes it false.
    count = 0;
    std::size_t pos = 0;
    while (true) {
        if (count == parts.size()) return false;
        int value = 0;
        std::size_t digits = 0;
        while (pos < text.size() && IsDigit(text[pos]) && digits < 5) {
            value = value * 10 + (text[pos++] - '0');
            ++digits;
        }
        if (digits == 0) return false;
        parts[count++] = value;
        if (pos == text.size()) return true;
        if (text[pos++] != separator) return false;
    }
}

std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Counts years from March so the leap day falls at a year's end. January gives (153*10+2)/5 =
    // 306 days into the March-based year before it. era is the 400-year cycle of 146097 days, and
    // 719468 shifts the result so the Unix epoch is day 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468; // days since 1970-01-01
}

bool ParseIsoDate(std::string_view text, double& days) {
    std::array<int, 3> parts{};
    std::size_t count = 0;
    const std::string trimmed = [&] {
        std::size_t first = SkipBlanks(text, 0);
        std::size_t last = text.size();
        while (last > first && IsBlank(text[last - 1]))
            --last;
        return std::string(text.substr(first, last - first));
    }();
    // Either "-" or "/" throughout; a text mixing the two fails both.
    if (!SplitNumbers(trimmed, '-', parts, count) && !SplitNumbers(trimmed, '/', parts, count)) return false;
    if (count != 3) return false;
    const int year = parts[0];
    const int month = parts[1];
    const int day = parts[2];
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    // February is listed with 29 days; the leap test on the next line rejects day 29 in other
    // years.
    static constexpr std::array<int, 12> kMonthDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kMonthDays[static_cast<std::size_t>(month - 1)] || (month == 2 && day == 29 && !leap))
        return false;
    constexpr std::int64_t kDaysFrom1899To1970 = 25569;
    // The Unix-epoch day count plus the offset gives the evaluator's day numbering, always a whole
    // number.
    days = static_cast<double>(DaysFromCivil(year, month, day) + kDaysFrom1899To1970);
    return true;
}

bool ParseIsoTime(std::string_view text, double& fraction) {
    std::array<int, 3> parts{};
    std::size_t count = 0;
    std::size_t first = SkipBlanks(text, 0);
    std::size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    if (!SplitNumbers(text.substr(first, last - first), ':', parts, count) || count < 2) return false;
    const int seconds = count == 3 ? parts[2] : 0;
    // Parts hold only digits, so no negative values reach this range check.
    if (parts[0] > 23 || parts[1] > 59 || seconds > 59) return false;
    // "12:30" gives (43200 + 1800) / 86400 = 0.5208333.
    fraction = (parts[0] * 3600 + parts[1] * 60 + seconds) / 86400.0;
    return true;
}

// Integers and Booleans; arithmetic between two of them stays in Int64.
bool IsWhole(const ExprValue& value) {
    return value.isInteger() || value.isBoolean();
}

// Integer arithmetic wraps instead of overflowing.
std::int64_t Wrap(std::uint64_t value) {
    return static_cast<std::int64_t>(value);
}

// Any op other than the five listed comparisons yields "not equal".
template <typename T> bool Holds(Op op, const T& a, const T& b) {
    switch (op) {
    case Op::Eq:
        return a == b;
    case Op::Lt:
        return a < b;
    case Op::Gt:
        return a > b;
    case Op::Le:
        return a <= b;
    case Op::Ge:
        return a >= b;
    default:
        return a != b;
    }
}

ExprValue ApplyBinary(Op op, const ExprValue& a, const ExprValue& b) {
    switch (op) {
    case Op::Add:
        if (a.isText() && b.isText()) return ExprValue::Text(a.ToText() + b.ToText());
        [[fallthrough]];
    case Op::Sub:
    case Op::Mul: {
        if (IsWhole(a) && IsWhole(b)) {
            // Done in unsigned arithmetic, where overflow is defined modulo 2^64, then turned back
            // by Wrap.
            const auto x = static_cast<std::uint64_t>(a.ToInt64());
            const auto y = static_cast<std::uint64_t>(b.ToInt64());
            return ExprValue::Integer(Wrap(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y));
        }
        const double x = a.ToDouble();
        const double y = b.ToDouble();
        return ExprValue::Real(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
    }
    case Op::Div: {
        const double x = a.ToDouble();
        const double y = b.ToDouble();
        // Division always gives a real, and a zero divisor gives 0 rather than infinity.
        return ExprValue::Real(y == 0 ? 0.0 : x / y);
    }
    case Op::Eq:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
    case Op::Ne: {
        bool holds = false;
        if (a.isText() && b.isText())
            holds = Holds(op, a.ToText(), b.ToText());
        else if (IsWhole(a) && IsWhole(b))
            holds = Holds(op, a.ToInt64(), b.ToInt64());
        else
            holds = Holds(op, a.ToDouble(), b.ToDouble());
        // Comparisons give the integers 1 and 0, not Booleans, so combining them with AND takes
        // the bitwise path below: 1 & 1 = 1.
        return ExprValue::Integer(holds ? 1 : 0);
    }
    default:
        break;
    }

    // Only two Booleans get a logical result. TRUE AND 3 goes bitwise as 1 & 3 = 1.
    if (a.isBoolean() && b.isBoolean() && (op == Op::And || op == Op::Or || op == Op::Xor)) {
        const bool x = a.ToInt64() != 0;
        const bool y = b.ToInt64() != 0;
        return ExprValue::Boolean(op == Op::And ? x && y : op == Op::Or ? x || y : x != y);
    }
    // Reals round half to even here, so 2.5 MOD 2 works as 2 MOD 2 = 0.
    const std::int64_t x = a.ToInt64();
    const std::int64_t y = b.ToInt64();
    switch (op) {
    case Op::Mod:
        // x MOD -1 is 0 anyway, and INT64_MIN % -1 would trap.
        return ExprValue::Integer(y == 0 || y == -1 ? 0 : x % y);
    case Op::And:
        return ExprValue::Integer(x & y);
    case Op::Or:
        return ExprValue::Integer(x | y);
    case Op::Xor:
        return ExprValue::Integer(x ^ y);
    case Op::Shl:
        // Shift counts outside 0 to 63 give 0.
        return ExprValue::Integer(y < 0 || y >= 64 ? 0 : Wrap(static_cast<std::uint64_t>(x) << y));
    case Op::Shr:
        // The shift is unsigned, so it is logical: -1 SHR 60 gives 15.
        return ExprValue::Integer(y < 0 || y >= 64 ? 0 : Wrap(static_cast<std::uint64_t>(x) >> y));
    default:
        throw ExpressionError("not a binary operator");
    }
}

// Within this of an integer a real counts as that integer (INT and FRAC).
constexpr double kWholeTolerance = 1e-10;

// Prefix operators. RunPostfix routes only these here, replacing the top value in place.
ExprValue ApplyUnary(Op op, const ExprValue& x) {
    switch (op) {
    case Op::Pos:
        return x;
    case Op::Neg:
        if (IsWhole(x)) return ExprValue::Integer(Wrap(0 - static_cast<std::uint64_t>(x.ToInt64())));
        return ExprValue::Real(-x.ToDouble());
    case Op::Not:
        return ExprValue::Integer(x.ToDouble() == 0 ? 1 : 0);
    case Op::Str:
        return ExprValue::Text(x.ToText());
    case Op::Int: {
        if (IsWhole(x)) return ExprValue::Integer(x.ToInt64());
        const double value = x.ToDouble();
        const double nearest = std::round(value);
        // A real within the tolerance of an integer snaps to it: 2.9999999999999 gives 3, not 2.
        // Otherwise it truncates toward zero, so -2.5 gives -2.
        return ExprValue::Real(std::fabs(value - nearest) < kWholeTolerance ? nearest : std::trunc(value));
    }
    case Op::Frac: {
        if (IsWhole(x)) return ExprValue::Integer(0);
        const double value = x.ToDouble();
        if (std::fabs(value - std::round(value)) < kWholeTolerance) return ExprValue::Real(0.0);
        // The sign is kept: -2.25 gives -0.25.
        return ExprValue::Real(value - std::trunc(value));
    }
    case Op::Round:
        // The ceiling, not the nearest integer: the formats rely on ROUND(2.1) = 3.
        if (IsWhole(x)) return ExprValue::Integer(x.ToInt64());
        // Ceiling also for negatives: -2.5 gives -2.
        return ExprValue::Real(std::ceil(x.ToDouble()));
    default:
        throw ExpressionError("not a unary operator");
    }
}

} // namespace

// kind decides which fields matter. literal is used for Literal and op for Operator. LeftParen
// tokens only live on the operator stack and never reach the output.
struct ExpressionParser::Token {
    enum class Kind : std::uint8_t { Literal, Variable, Function, Array, Operator, LeftParen };

    Kind kind = Kind::Literal;
    Op op = Op::Add;
    ExprValue literal;
    std::string name;              // Variable, Function, Array
    std::vector<std::string> args; // Function: argument texts; Array: the index text

    static Token Operator(Op op) {
        Token token;
        token.kind = Kind::Operator;
        token.op = op;
        return token;
    }
};

ExprValue ExpressionParser::Evaluate(std::string_view text) {
    // Checked before the guard raises depth_. The guard lowers it again when an ExpressionError
    // unwinds through here.
    if (depth_ >= kMaxNesting) throw ExpressionError("expression nested too deeply");
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(depth_);
    return RunPostfix(ToPostfix(text));
}

// Only builds tokens; no callback runs here, so names stay unresolved until RunPostfix.
std::vector<ExpressionParser::Token> ExpressionParser::ToPostfix(std::string_view text) const {
    std::vector<Token> output;
    std::vector<Token> stack;
    int openParens = 0;
    // A sign that does not follow an operand is unary.
    bool afterOperand = false;

    const auto addOperand = [&](Token token) {
        output.push_back(std::move(token));
        afterOperand = true;
    };
    const auto addOperator = [&](Op op) {
        if (!IsPrefix(op)) {
            while (!stack.empty() && stack.back().kind == Token::Kind::Operator &&
                   Priority(op) >= Priority(stack.back().op)) {
                output.push_back(std::move(stack.back()));
                stack.pop_back();
            }
        }
        stack.push_back(Token::Operator(op));
        afterOperand = false;
    };

    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (IsBlank(c)) {
            ++pos;
            continue;
        }
        // Everything after ";" is ignored.
        if (c == ';') break;
        switch (c) {
        case '(': {
            // Parentheses inside a function argument add to the nested Evaluate depth_, so both
            // count toward the same limit.
            if (depth_ + ++openParens > kMaxNesting) throw ExpressionError("expression nested too deeply");
            Token token;
            token.kind = Token::Kind::LeftParen;
            stack.push_back(std::move(token));
            afterOperand = false;
            ++pos;
            continue;
        }
        case ')':
            // Flushes the operators inside the parentheses, prefix ones included. A ")" with no
            // matching "(" empties the stack and raises.
            while (!stack.empty() && stack.back().kind != Token::Kind::LeftParen) {
                output.push_back(std::move(stack.back()));
                stack.pop_back();
            }
            if (stack.empty()) throw ExpressionError("unbalanced parentheses");
            stack.pop_back();
            --openParens;
            // The closed group is an operand, so "(1)-2" subtracts instead of negating.
            afterOperand = true;
            ++pos;
            continue;
        case '+':
            addOperator(afterOperand ? Op::Add : Op::Pos);
            ++pos;
            continue;
        case '-':
            addOperator(afterOperand ? Op::Sub : Op::Neg);
            ++pos;
            continue;
        case '*':
            addOperator(Op::Mul);
            ++pos;
            continue;
        case '/':
            addOperator(Op::Div);
            ++pos;
            continue;
        case '=':
            addOperator(Op::Eq);
            ++pos;
            continue;
        case '<': {
            const char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
            // A one-character lookahead picks "<>" or "<=" before falling back to "<".
            addOperator(next == '>' ? Op::Ne : next == '=' ? Op::Le : Op::Lt);
            pos += next == '>' || next == '=' ? 2 : 1;
            continue;
        }
        case '>': {
            const bool orEqual = pos + 1 < text.size() && text[pos + 1] == '=';
            addOperator(orEqual ? Op::Ge : Op::Gt);
            pos += orEqual ? 2 : 1;
            continue;
        }
        case '\'': {
            std::string value;
            pos = ScanString(text, pos, value);
            Token token;
            token.literal = ExprValue::Text(std::move(value));
            addOperand(std::move(token));
            continue;
        }
        case '[': {
            Token token;
            token.kind = Token::Kind::Variable;
            pos = ScanBrackets(text, pos, token.name);
            addOperand(std::move(token));
            continue;
        }
        case '%': {
            // "%" and the character after it belong to the name that follows.
            Token token;
            token.kind = Token::Kind::Variable;
            // When "%" is the last character, the name is just "%". Blanks after the two-character
            // prefix are skipped, so "%x foo" becomes "%xfoo".
            token.name = text.substr(pos, pos + 1 < text.size() ? 2 : 1);
            pos = SkipBlanks(text, pos + token.name.size());
            const std::size_t end = ScanName(text, pos);
            token.name += text.substr(pos, end - pos);
            pos = end;
            addOperand(std::move(token));
            continue;
        }
        default:
            break;
        }

        // c is none of the EndsName characters, which the switch above all handles, so the word
        // holds at least c and the loop always advances.
        const std::size_t end = ScanName(text, pos);
        const std::string_view word = text.substr(pos, end - pos);
        pos = end;
        if (IsDigit(c) || c == ',' || c == '.') {
            double value = 0;
            // A word starting with a digit, comma or dot must be a number as a whole: "2x" raises.
            if (!ExprValue::ParseNumber(word, value))
                throw ExpressionError("not a number: '" + std::string(word) + "'");
            Token token;
            token.literal = ExprValue::Real(value);
            addOperand(std::move(token));
            continue;
        }

        // Word operators and TRUE/FALSE ignore case, but names keep theirs (token.name takes
        // word).
        const std::string upper = Upper(word);
        bool isOperator = false;
        for (const WordOp& wordOp : kWordOps) {
            if (upper == wordOp.word) {
                addOperator(wordOp.op);
                isOperator = true;
                break;
            }
        }
        if (isOperator) continue;
        Token token;
        if (upper == "TRUE" || upper == "FALSE") {
            token.literal = ExprValue::Boolean(upper == "TRUE");
            addOperand(std::move(token));
            continue;
        }
        token.name = word;
        // Blanks may stand between a name and its "(" or "[".
        const std::size_t next = SkipBlanks(text, pos);
        if (next < text.size() && text[next] == '(') {
            token.kind = Token::Kind::Function;
            pos = ScanArguments(text, next, token.args);
            // The function callback takes only three argument texts.
            if (token.args.size() > 3) throw ExpressionError("more than three arguments: " + token.name);
        } else if (next < text.size() && text[next] == '[') {
            token.kind = Token::Kind::Array;
            token.args.emplace_back();
            // The index text stays unevaluated and goes to GETARRAY as it is.
            pos = ScanBrackets(text, next, token.args.front());
        } else {
            token.kind = Token::Kind::Variable;
        }
        addOperand(std::move(token));
    }

    while (!stack.empty()) {
        // A "(" still on the stack was never closed.
        if (stack.back().kind == Token::Kind::LeftParen) throw ExpressionError("unbalanced parentheses");
        output.push_back(std::move(stack.back()));
        stack.pop_back();
    }
    return output;
}

// Operands are read in postfix order, so callbacks run left to right as the operands appear in the
// text.
ExprValue ExpressionParser::RunPostfix(const std::vector<Token>& postfix) {
    std::vector<ExprValue> stack;
    stack.reserve(kMaxStackValues);
    for (const Token& token : postfix) {
        if (token.kind != Token::Kind::Operator) {
            if (stack.size() >= kMaxStackValues)
                throw ExpressionError("expression needs more than 32 pending values");
            stack.push_back(ReadOperand(token));
        } else if (IsPrefix(token.op)) {
            if (stack.empty()) throw ExpressionError("operator without an operand");
            stack.back() = ApplyUnary(token.op, stack.back());
        } else {
            if (stack.size() < 2) throw ExpressionError("operator without an operand");
            const ExprValue right = std::move(stack.back());
            stack.pop_back();
            // After the pop, back() is the left operand, and the result replaces it.
            stack.back() = ApplyBinary(token.op, stack.back(), right);
        }
    }
    if (stack.empty()) throw ExpressionError("empty expression");
    return stack.front();
}

ExprValue ExpressionParser::ReadOperand(const Token& token) {
    switch (token.kind) {
    case Token::Kind::Variable:
        return ReadVariable(token.name);
    case Token::Kind::Function:
        return CallFunction(token.name, token.args);
    case Token::Kind::Array: {
        ExprValue value;
        // The array's name arrives as the first argument and its index text as the second, with
        // the third empty.
        if (functionCallback_ && functionCallback_("GETARRAY", token.name, token.args.front(), {}, value))
            return value;
        throw ExpressionError("unknown array: " + token.name);
    }
    default:
        return token.literal;
    }
}

ExprValue ExpressionParser::ReadVariable(const std::string& name) {
    ExprValue value;
    // Bracketed names arrive without their brackets; "%" names keep the "%".
    if (valueCallback_ && valueCallback_(name, value)) return value;
    throw ExpressionError("unknown name: " + name);
}

ExprValue ExpressionParser::CallFunction(const std::string& name, const std::vector<std::string>& args) {
    static const std::string kNoArgument;
    const auto arg = [&](std::size_t index) -> const std::string& {
        return index < args.size() ? args[index] : kNoArgument;
    };
    // Built-ins match regardless of case and evaluate their argument texts through Evaluate. A
    // missing argument is empty text, which raises "empty expression": IF(0, 2) fails while IF(1,
    // 2) gives 2.
    const std::string upper = Upper(name);
    if (upper == "IF") {
        // Only the chosen branch is evaluated, so it may hold what the other cannot.
        const double condition = Evaluate(arg(0)).ToDouble();
        // The condition is truncated, so 0.5 counts as false.
        return Evaluate(std::trunc(condition) != 0 ? arg(1) : arg(2));
    }
    if (upper == "COPY") {
        // Byte positions, 1-based; a start below 1 counts as 1.
        const std::string source = Evaluate(arg(0)).ToText();
        const std::int64_t start = std::max<std::int64_t>(Evaluate(arg(1)).ToInt64(), 1);
        const std::int64_t count = Evaluate(arg(2)).ToInt64();
        const auto size = static_cast<std::int64_t>(source.size());
        if (count <= 0 || start > size) return ExprValue::Text({});
        // COPY('abcdef', 2, 3) gives min(3, 6 - 2 + 1) = 3 bytes: "bcd". COPY('abc', 0, 10) starts
        // at 1 and gives "abc".
        const std::int64_t length = std::min(count, size - start + 1);
        return ExprValue::Text(
            source.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length)));
    }
    if (upper == "STRTODATE" || upper == "STRTOTIME") {
        const std::string text = Evaluate(arg(0)).ToText();
        double value = 0;
        const bool ok = upper == "STRTODATE" ? ParseIsoDate(text, value) : ParseIsoTime(text, value);
        if (!ok)
            throw ExpressionError("not a " + std::string(upper == "STRTODATE" ? "date" : "time") + ": '" +
                                  text + "'");
        return ExprValue::Real(value);
    }
    ExprValue value;
    // The callback gets the name in its original case and the raw argument texts.
    if (functionCallback_ && functionCallback_(name, arg(0), arg(1), arg(2), value)) return value;
    throw ExpressionError("unknown function: " + name);
}

} // namespace ir::engine

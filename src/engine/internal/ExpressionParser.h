#pragma once
// Evaluator of the check expressions of computed fields. The owner of the format first replaces
// the "id:digit" references by numbers (ResolveRefs); this class converts the plain text to
// postfix form and evaluates it on a small stack.
//
// Priorities (lower binds tighter, equal ones group from the left):
//   0  INT FRAC ROUND STR XOR SHL SHR
//   1  * / MOD AND OR NOT
//   2  + - and the unary signs
//   3  = < > <= >= <>
// Known functions: COPY(text, start, count), IF(condition, a, b) (only the chosen branch is
// evaluated), STRTODATE(text), STRTOTIME(text). Everything else that names something goes to the
// callbacks; with none set it is an ExpressionError.

#include "engine/internal/ExprValue.h"
#include "engine/internal/ExpressionError.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::engine {

class ExpressionParser {
  public:
    // A bare name or the text of a bracketed variable; false = no such value.
    using ValueCallback = std::function<bool(const std::string& name, ExprValue& value)>;
    // A function the evaluator does not know, with its argument texts unevaluated (missing ones
    // empty); name[index] arrives as GETARRAY(name, index). false = no such function.
    using FunctionCallback =
        std::function<bool(const std::string& name, const std::string& arg1, const std::string& arg2,
                           const std::string& arg3, ExprValue& value)>;

    // Values pending at once on the evaluation stack; the formats' expressions (at most 60
    // characters) need a handful.
    static constexpr std::size_t kMaxStackValues = 32;
    // Open parentheses plus nested function arguments, so hostile text cannot exhaust the stack.
    static constexpr int kMaxNesting = 64;

    void SetValueCallback(ValueCallback callback) { valueCallback_ = std::move(callback); }
    void SetFunctionCallback(FunctionCallback callback) { functionCallback_ = std::move(callback); }

    // Raises ExpressionError for text it cannot parse or evaluate (also an empty expression).
    ExprValue Evaluate(std::string_view text);

  private:
    struct Token; // defined with the conversion

    std::vector<Token> ToPostfix(std::string_view text) const;
    ExprValue RunPostfix(const std::vector<Token>& postfix);
    ExprValue ReadOperand(const Token& token);
    ExprValue ReadVariable(const std::string& name);
    ExprValue CallFunction(const std::string& name, const std::vector<std::string>& args);

    ValueCallback valueCallback_;
    FunctionCallback functionCallback_;
    int depth_ = 0; // nested Evaluate calls (function arguments)
};

} // namespace ir::engine

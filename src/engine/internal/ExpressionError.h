#pragma once
// Raised by the expression evaluator for text it cannot parse or evaluate. The decoder and the
// encoder let it pass to their callers.

#include <stdexcept>

namespace ir::engine {

class ExpressionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace ir::engine

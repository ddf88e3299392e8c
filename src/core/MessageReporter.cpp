#include "core/MessageReporter.h"

namespace ir::core {

void MessageReporter::show(std::string_view text, std::string_view caption) const {
    if (handler_) handler_(text, caption);
}

} // namespace ir::core

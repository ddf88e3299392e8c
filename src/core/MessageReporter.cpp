/*
 * Passes each message to the installed handler or, when there is none, writes it with its caption
 * to stderr.
 */
#include "core/MessageReporter.h"

#include <iostream>

namespace ir::core {

void MessageReporter::show(std::string_view text, std::string_view caption) const {
    if (handler_) {
        handler_(text, caption);
        return;
    }
    std::cerr << "message with no handler installed";
    if (!caption.empty()) std::cerr << " (" << caption << ')';
    std::cerr << ": " << text << '\n';
}

} // namespace ir::core

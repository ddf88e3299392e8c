#include "core/CodeKey.h"

namespace ir::core {

CodeKeys CopyTPXKeys(const CodeKeys& source) {
    // The durations live in a std::vector, so a value copy already duplicates them.
    return source;
}

} // namespace ir::core

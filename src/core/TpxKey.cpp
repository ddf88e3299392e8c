#include "core/TpxKey.h"

namespace ir::core {

_TPX_Keys CopyTPXKeys(const _TPX_Keys& source) {
    // The durations live in a std::vector, so a value copy already duplicates them.
    return source;
}

} // namespace ir::core

/*
 * Compares two key names letter for letter, ignoring ASCII case.
 */
#include "library/models/SearchKeys.h"

#include "base/TextCodec.h"

#include <algorithm>

namespace ir::library {

bool sameKeyName(std::string_view a, std::string_view b) {
    return base::equalsIgnoreAsciiCase(a, b);
}

} // namespace ir::library

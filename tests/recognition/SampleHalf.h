#pragma once
// Captures split by a hash of their label (file and name, or format and shape) into a half that
// mends are studied on and a half that is only measured: a mend that helps the studied half alone
// is tuned to it.

#include <string>

namespace ir::recognition {

// "studied" or "held out".
std::string HalfOf(const std::string& label);

} // namespace ir::recognition

#pragma once
// data\App.info: Name=Value lines (GB18030, CR LF), one value per name, names compared without
// regard to case. The update run keeps AppDate there; the about box shows it.

#include "core/CoreState.h"

#include <string>
#include <string_view>

namespace ir::core {

// The value after the first "=" of the first line whose name matches; empty when absent.
std::string ReadAppInfo(const CoreState& core, std::string_view name);

// Loads the file when it exists, sets the value (an empty value removes the line, as a
// name-value list does) and saves the whole file. False when it could not be written.
bool WriteAppInfo(const CoreState& core, std::string_view name, std::string_view value);

} // namespace ir::core

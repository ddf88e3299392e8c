#pragma once
// The program's own fixed texts that the lower layers name in English ("Error", "File Error",
// "Infomation", "BOX", "LEARN", "unknow", "Learned"): in English they stay as they are, in every
// other language they are shown as their numbered language text. Where the language files lack
// the text, the English one stands.

#include "core/CoreState.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ir::core {

// Language text n, or english when the language files give none.
std::string SystemText(const CoreState& core, std::int32_t n, std::string_view english);

// The shown form of one of the fixed English texts above; any other text is returned unchanged.
std::string SystemText(const CoreState& core, std::string_view english);

} // namespace ir::core

#pragma once
// The form in which the model filters compare a model name: ASCII upper case, without the
// characters the settings say to ignore. One function for the factory and the shared lists, so
// the same name always gives the same key.

#include <string>
#include <string_view>

namespace ir::core {

// ignoreChars is UTF-8; each of its characters is dropped from the name wherever it occurs.
std::string ModelSearchKey(std::string_view modelName, std::string_view ignoreChars);

} // namespace ir::core

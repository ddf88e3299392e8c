#pragma once
// What the program's own sources ask of the language files, found by reading them: the text
// numbers the code looks up and the names its forms give their components.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace ir::mkdata {

// Text numbers of every .cpp and .h file under folder: GetLangMessage(<number> ...) calls, and
// constants named k...Text = <number> (how the code names a text it passes on). Each number maps
// to "file:line" of its first use, files taken in name order.
std::map<std::int32_t, std::string> ScanTextNumbers(const std::filesystem::path& folder);

// Every double-quoted string literal of the .cpp files under folder: the objectNames a form
// section of the language file may address.
std::set<std::string> ScanStringLiterals(const std::filesystem::path& folder);

} // namespace ir::mkdata

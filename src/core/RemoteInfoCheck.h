#pragma once
// The device / brand / model a code set is stored under: all three must be given.

#include <cstdint>
#include <string_view>

namespace ir::core {

// 0 when all three hold more than blanks; else the language text that asks for the first empty
// one, in the order device (11), brand (12), model (13).
std::int32_t CheckRemoteInfo(std::string_view device, std::string_view brand, std::string_view model);

// The edits take at most this many characters.
inline constexpr int kRemoteInfoMaxLength = 20;

} // namespace ir::core

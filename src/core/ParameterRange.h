#pragma once
// The values a protocol's user parameter can take, for refusing typed values the field cannot
// send: 0 to base^digits - 1 in the format's digit base.

#include "engine/ProtocolFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ir::core {

// The largest value of user parameter `index` (tree order, toggles left out), at most 0xFFFFFFFF
// as parameters are 32-bit; nothing when the format has no such parameter or gives no digits.
std::optional<std::uint32_t> UserParameterMax(const engine::ProtocolFormat& format, std::size_t index);

// The range as shown in messages: "0-FF".
std::string ParameterRangeText(std::uint32_t max);

} // namespace ir::core

#pragma once
// Reading fields of the web service's JSON objects. A missing key or null is "not present"; a
// value of another type, or a number that does not fit 32 bits, throws std::runtime_error.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ir::web {

// Present and not null.
bool HasJsonValue(const nlohmann::json& object, std::string_view key);

// The integer when present (value written), false otherwise (value untouched).
bool ReadJsonInt32(const nlohmann::json& object, std::string_view key, std::int32_t& value);
bool ReadJsonText(const nlohmann::json& object, std::string_view key, std::string& value);

} // namespace ir::web

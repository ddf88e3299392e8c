/*
 * Looks up a key in a JSON object and turns its value into a 32-bit integer or a string. A
 * non-object, a missing key and null all count as absent; a value of the wrong type or range
 * throws std::runtime_error.
 */
#include "web/JsonFields.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace ir::web {

namespace {

// Also null when object is not an object, so callers may pass any JSON value.
const nlohmann::json* find(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

} // namespace

bool HasJsonValue(const nlohmann::json& object, std::string_view key) {
    return find(object, key) != nullptr;
}

bool ReadJsonInt32(const nlohmann::json& object, std::string_view key, std::int32_t& value) {
    const nlohmann::json* v = find(object, key);
    if (!v) return false;
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (v->is_number_integer()) {
        // Unsigned values above 2^63 do not fit the signed read; they are out of range anyway.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(kMax))
            throw std::runtime_error("\"" + std::string(key) + "\" is out of range");
        // The signed read fits here, because unsigned values above the 32-bit maximum have already
        // thrown.
        const std::int64_t n = v->get<std::int64_t>();
        if (n < kMin || n > kMax) throw std::runtime_error("\"" + std::string(key) + "\" is out of range");
        value = static_cast<std::int32_t>(n);
        return true;
    }
    // Whole floats count: 3.0 gives 3, while 3.5, 1e10 and NaN throw.
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(kMin) ||
            d > static_cast<double>(kMax))
            throw std::runtime_error("\"" + std::string(key) + "\" is not a 32-bit integer");
        value = static_cast<std::int32_t>(d);
        return true;
    }
    // Booleans, strings such as "12", arrays and objects all end here.
    throw std::runtime_error("\"" + std::string(key) + "\" is not a number");
}

bool ReadJsonText(const nlohmann::json& object, std::string_view key, std::string& value) {
    const nlohmann::json* v = find(object, key);
    if (!v) return false;
    // No conversion is made, so a number here throws.
    if (!v->is_string()) throw std::runtime_error("\"" + std::string(key) + "\" is not a text");
    value = v->get<std::string>();
    return true;
}

} // namespace ir::web

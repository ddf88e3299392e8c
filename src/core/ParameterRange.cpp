/*
 * Computes a user parameter's largest value as the digit base raised to the parameter's digit
 * count, less one. Also formats a maximum as a hexadecimal range for messages.
 */
#include "core/ParameterRange.h"

#include "engine/FormatQueries.h"

#include <cstdio>

namespace ir::core {

std::optional<std::uint32_t> UserParameterMax(const engine::ProtocolFormat& format, std::size_t index) {
    const engine::UserParameters params = engine::GetTrueParams(format, false);
    if (index >= params.size() || params[index].digitCount == 0) return std::nullopt;
    const std::int32_t base = engine::GetDigitBase(format);
    if (base < 2) return std::nullopt;
    std::uint64_t count = 1;
    for (std::uint8_t d = 0; d < params[index].digitCount; ++d) {
        count *= static_cast<std::uint64_t>(base);
        // Base 16 with 2 digits gives 256 - 1 = 0xFF. With 8 digits the product reaches
        // 0x100000000 and is clamped here, which also ends the loop before later digits could
        // overflow.
        if (count > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(count - 1);
}

std::string ParameterRangeText(std::uint32_t max) {
    char text[16];
    std::snprintf(text, sizeof text, "0-%X", max);
    return text;
}

} // namespace ir::core

/*
 * Assigns a label to a half by the low bit of a byte-wise xor-and-multiply hash.
 */
#include "recognition/SampleHalf.h"

#include <cstdint>

namespace ir::recognition {

std::string HalfOf(const std::string& label) {
    std::uint32_t h = 2166136261u;
    for (const unsigned char c : label)
        h = (h ^ c) * 16777619u;
    return (h & 1u) != 0 ? "held out" : "studied";
}

} // namespace ir::recognition

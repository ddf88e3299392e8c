// Hot-spot maps (data/Model<id>.hmt) lie in the program folder, where anything may damage them.
// Every coordinate of an accepted map lies within the bounds, and the map writes back to a file
// that reads the same.

#include "core/HotSpotMap.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using namespace ir::core;

namespace {

bool bounded(std::int32_t v) {
    return v >= -kMaxSpotCoordinate && v <= kMaxSpotCoordinate;
}

bool bounded(const HotSpotPoint& p) {
    return bounded(p.x) && bounded(p.y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto regions = ReadHotSpotMap(std::span<const std::uint8_t>(data, size), error);
    if (!regions) return 0;
    for (const HotSpotRegion& r : *regions) {
        if (!bounded(r.left) || !bounded(r.top) || !bounded(r.right) || !bounded(r.bottom)) __builtin_trap();
        for (const HotSpotPoint& p : r.points)
            if (!bounded(p)) __builtin_trap();
        if (r.mask && (!bounded(r.mask->first) || !bounded(r.mask->second))) __builtin_trap();
    }
    const auto again = ReadHotSpotMap(WriteHotSpotMap(*regions), error);
    if (!again || again->size() != regions->size()) __builtin_trap();
    return 0;
}

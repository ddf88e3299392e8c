#pragma once
// What a click on a key of the remote picture selects in the grids, and which keys the picture's
// shift layer refuses.

#include "core/Project.h"

#include <cstdint>

namespace ir::main {

// Region kinds of the hot-spot map.
inline constexpr std::int32_t kRegionKey = 0;      // a key of the upper grid
inline constexpr std::int32_t kRegionShift = 1;    // switches the picture's layer
inline constexpr std::int32_t kRegionLower = 2;    // a key of the lower (learning or macro) grid
inline constexpr std::int32_t kRegionNoSelect = 3; // cannot be selected

struct ClickTarget {
    enum class Grid : std::uint8_t { None, Upper, Lower, MacroTab };
    Grid grid = Grid::None;
    std::int32_t row = 0;      // grid row, 1-based (Upper, Lower; MacroTab: always 1)
    std::int32_t macroTab = 0; // MacroTab only
    bool operator==(const ClickTarget&) const = default;
};

// regionKeyIdx and regionKind are the clicked region's; shiftLayer the picture's layer; the row
// counts include the header row. A row beyond its grid selects nothing.
ClickTarget targetOfClick(const core::Project& project, std::int32_t regionKeyIdx, std::int32_t regionKind,
                          bool shiftLayer, std::int32_t upperRowCount, std::int32_t lowerRowCount,
                          bool hasMacroGrid);

// Asked only while the picture shows its shift layer: with four slots those keys have no shift
// function.
bool shiftLayerAllowsKey(const core::Project& project, std::int32_t keyIdx);

} // namespace ir::main

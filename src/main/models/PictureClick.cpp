/*
 * Maps a click on a hot-spot region to a grid cell, moving the index onto the table's second half
 * when a split model shows its shift layer.
 */
#include "main/models/PictureClick.h"

namespace ir::main {

ClickTarget targetOfClick(const core::Project& project, std::int32_t regionKeyIdx, std::int32_t regionKind,
                          bool shiftLayer, std::int32_t upperRowCount, std::int32_t lowerRowCount,
                          bool hasMacroGrid) {
    std::int32_t row = regionKeyIdx;
    const std::int32_t entries = project.KeyEntryCount;
    const std::int32_t learnable = project.LearnableKeyCount;
    // With 80 key entries and 20 learnable keys, the key-region offset is 30, so key region 31
    // becomes row 61 minus 2, which is row 59. A lower region adds 20/2, which is 10.
    if (project.SplitModel != 0 && shiftLayer) {
        // The shift layer has no regions of its own: its keys are the second half of the table.
        if (regionKind == kRegionKey) {
            row += (entries - learnable) / 2;
            if (regionKeyIdx > 34)
                row -= 4;
            else if (regionKeyIdx > 29)
                row -= 2;
        } else {
            row += learnable / 2;
        }
    }
    ClickTarget target;
    if (regionKind == kRegionKey) {
        if (row >= 1 && row < upperRowCount) target = {ClickTarget::Grid::Upper, row, 0};
    } else if (hasMacroGrid) {
        // The macro grid row is always 1; the tab is the row minus one and is not checked against
        // any count.
        target = {ClickTarget::Grid::MacroTab, 1, row - 1};
    } else if (row >= 1 && row < lowerRowCount) {
        target = {ClickTarget::Grid::Lower, row, 0};
    }
    return target;
}

bool shiftLayerAllowsKey(const core::Project& project, std::int32_t keyIdx) {
    if (project.SlotCount != 4) return true;
    return keyIdx != 29 && keyIdx != 30 && keyIdx != 33 && keyIdx != 34;
}

} // namespace ir::main

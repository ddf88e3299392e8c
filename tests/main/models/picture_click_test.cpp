// A click on the picture to the grid row it selects, and the keys the shift layer refuses.

#include "main/models/PictureClick.h"

#include <gtest/gtest.h>

using namespace ir::main;
using Grid = ClickTarget::Grid;

namespace {

// Builds a project from the four counts these tests set; every other field keeps its default.
ir::core::Project project(std::uint8_t entries, std::uint8_t learnable, bool split, std::uint8_t slots = 2) {
    ir::core::Project p;
    p.KeyEntryCount = entries;
    p.LearnableKeyCount = learnable;
    p.SplitModel = split ? 1 : 0;
    p.SlotCount = slots;
    return p;
}

} // namespace

// targetOfClick turns a picture region into a grid and row, or an empty target when the row is
// past the grid. In the first cases upperRows is 41, so index 40 is the last row and 41 gives no
// target. Kind 2 goes to the lower grid, or to the macro tab when macroGrid is set. In split
// models the shift layer moves the index into the second half, for example 5 becomes 33 with 56
// entries. On a plain model shift changes nothing.
TEST(PictureClick, RegionToRow) {
    struct Case {
        const char* what;
        ir::core::Project p;
        int keyIdx, kind;
        bool shift, macroGrid;
        int upperRows, lowerRows;
        ClickTarget expected;
    };
    const Case cases[] = {
        {"plain key", project(40, 0, false), 7, 0, false, false, 41, 1, {Grid::Upper, 7, 0}},
        {"last row", project(40, 0, false), 40, 0, false, false, 41, 1, {Grid::Upper, 40, 0}},
        {"beyond the grid", project(40, 0, false), 41, 0, false, false, 41, 1, {}},
        {"learning key", project(40, 12, false), 3, 2, false, false, 29, 13, {Grid::Lower, 3, 0}},
        {"learning key beyond", project(40, 12, false), 13, 2, false, false, 29, 13, {}},
        {"macro key", project(40, 8, false), 3, 2, false, true, 33, 1, {Grid::MacroTab, 1, 2}},
        // Split models: the shift layer's keys are the table's second half.
        {"split, normal layer", project(56, 0, true), 5, 0, false, false, 57, 1, {Grid::Upper, 5, 0}},
        {"split, shift layer", project(56, 0, true), 5, 0, true, false, 57, 1, {Grid::Upper, 33, 0}},
        {"split, shift, above 29", project(100, 0, true), 30, 0, true, false, 101, 1, {Grid::Upper, 78, 0}},
        {"split, shift, above 34", project(100, 0, true), 35, 0, true, false, 101, 1, {Grid::Upper, 81, 0}},
        {"split, shift, lower", project(40, 10, true), 2, 2, true, false, 31, 11, {Grid::Lower, 7, 0}},
        {"shift layer on a plain model",
         project(40, 0, false),
         5,
         0,
         true,
         false,
         41,
         1,
         {Grid::Upper, 5, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(targetOfClick(c.p, c.keyIdx, c.kind, c.shift, c.upperRows, c.lowerRows, c.macroGrid),
                  c.expected)
            << c.what;
}

// On a split model with four slots, the shift layer refuses keys 29, 30, 33 and 34 and accepts
// their neighbours 28, 31, 32 and 35. With two slots all of these are accepted.
TEST(PictureClick, FourSlotModelsRefuseFourKeysInTheShiftLayer) {
    const auto four = project(100, 0, true, 4);
    const auto two = project(100, 0, true, 2);
    for (int key : {29, 30, 33, 34}) {
        EXPECT_FALSE(shiftLayerAllowsKey(four, key)) << key;
        EXPECT_TRUE(shiftLayerAllowsKey(two, key)) << key;
    }
    for (int key : {1, 28, 31, 32, 35})
        EXPECT_TRUE(shiftLayerAllowsKey(four, key)) << key;
}

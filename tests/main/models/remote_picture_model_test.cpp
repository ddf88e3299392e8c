// The picture's regions: hit test in list order, shift layer, filter, selection and ticks.

#include "main/models/RemotePictureModel.h"

#include <gtest/gtest.h>

using namespace ir::main;
using ir::core::HotSpotRegion;

namespace {

// Builds a rectangular region from a key index, a kind and its left, top, right and bottom edges;
// fields it does not set keep the defaults of HotSpotRegion.
HotSpotRegion rect(int keyIdx, int kind, int l, int t, int r, int b) {
    HotSpotRegion h;
    h.shape = ir::core::kSpotRectangle;
    h.keyIdx = keyIdx;
    h.kind = kind;
    h.left = l, h.top = t, h.right = r, h.bottom = b;
    return h;
}

// Reuses rect with kind 0 and only changes the shape, so the four edges give the ellipse's
// bounding box.
HotSpotRegion ellipse(int keyIdx, int l, int t, int r, int b) {
    HotSpotRegion h = rect(keyIdx, 0, l, t, r, b);
    h.shape = ir::core::kSpotEllipse;
    return h;
}

// Only the shape, key index and corner points are set; the edges keep their defaults, so a
// polygon's extent comes from its points alone.
HotSpotRegion polygon(int keyIdx, std::vector<ir::core::HotSpotPoint> points) {
    HotSpotRegion h;
    h.shape = ir::core::kSpotPolygon;
    h.keyIdx = keyIdx;
    h.points = std::move(points);
    return h;
}

} // namespace

// The disabled region comes first and covers every tested point, yet it never wins. The overlap of
// regions 1 and 2 goes to whichever is earlier in the list. A rectangle holds its left and top
// edges but not its right and bottom ones: (10,10) is in region 1, while (50,50) falls through to
// region 2.
TEST(RemotePictureModel, HitTestTakesTheFirstEnabledRegionInListOrder) {
    RemotePictureModel m;
    HotSpotRegion disabled = rect(9, 0, 0, 0, 100, 100);
    disabled.enabled = false;
    m.setRegions({disabled, rect(1, 0, 10, 10, 50, 50), rect(2, 0, 30, 30, 80, 80),
                  ellipse(3, 100, 0, 140, 20), polygon(4, {{0, 100}, {40, 100}, {0, 140}})});
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {40, 40, 1},                                // both overlap: the earlier one
        {60, 60, 2},    {10, 10, 1},   {50, 50, 2}, // right and bottom edges are outside
        {5, 5, -1},                                 // only the disabled region holds it
        {120, 10, 3},   {100, 0, -1},               // the ellipse's corner is not in it
        {5, 105, 4},    {35, 135, -1},              // beyond the triangle's slanted side
        {200, 200, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.regionAt(c.x, c.y), c.expected) << c.x << "," << c.y;
}

// Regions are indexed 0 to 3 in list order. Index 1 is reported as the shift key, and index 3 is
// the region a press cannot select. The last press on the shift key, with no release, turns the
// layer off again, so a press alone is enough to toggle it.
TEST(RemotePictureModel, ShiftKeyTogglesTheLayerAndKeepsTheSelection) {
    RemotePictureModel m;
    m.setRegions({rect(1, 0, 0, 0, 10, 10), rect(0, 1, 20, 0, 30, 10), rect(2, 2, 40, 0, 50, 10),
                  rect(0, 3, 60, 0, 70, 10)});
    EXPECT_EQ(m.shiftKeyIndex(), 1);
    m.mouseMove(5, 5);
    m.mousePress();
    m.mouseRelease();
    EXPECT_EQ(m.selectedIndex(), 0);
    m.mouseMove(25, 5);
    m.mousePress();
    m.mouseRelease();
    EXPECT_TRUE(m.shiftLayer());
    EXPECT_EQ(m.selectedIndex(), 0);
    // With the layer on, both the kept selection and the shift key are highlighted.
    EXPECT_EQ(m.highlighted(), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(m.highlightColor(1), 0x0000FFu); // the shift key is red
    m.mouseMove(65, 5);
    m.mousePress(); // a region that cannot be selected
    EXPECT_EQ(m.selectedIndex(), 0);
    m.mouseRelease();
    m.mouseMove(45, 5);
    m.mousePress();
    EXPECT_EQ(m.selectedIndex(), 2);
    m.mouseMove(25, 5);
    m.mousePress();
    EXPECT_FALSE(m.shiftLayer());
}

// The filter refuses key 29, but the check only applies once the layer is set, here directly
// through setShiftState without a click. Before that, hovering region 0 makes it hot; afterwards
// the same hover leaves the earlier hot region in place.
TEST(RemotePictureModel, KeyFilterIsAskedOnlyInTheShiftLayer) {
    RemotePictureModel m;
    m.setRegions({rect(29, 0, 0, 0, 10, 10), rect(5, 0, 20, 0, 30, 10), rect(0, 1, 40, 0, 50, 10)});
    m.setKeyFilter([](int keyIdx) { return keyIdx != 29; });
    m.mouseMove(5, 5);
    EXPECT_EQ(m.hotIndex(), 0);
    m.setShiftState(true);
    m.mouseMove(25, 5);
    EXPECT_EQ(m.hotIndex(), 1);
    m.mouseMove(5, 5); // refused: the hot region stays as it was
    EXPECT_EQ(m.hotIndex(), 1);
}

// Regions 0 and 1 share key 4 and kind 0, so the tick set for that pair lands only on region 0.
// Which regions report a tick depends on the layer: {0} normally, {2} once the layer is on.
// Clearing index 2 leaves none.
TEST(RemotePictureModel, TicksAndSelectionGoToTheFirstMatchingRegion) {
    RemotePictureModel m;
    m.setRegions({rect(4, 0, 0, 0, 10, 10), rect(4, 0, 20, 0, 30, 10), rect(4, 2, 40, 0, 50, 10),
                  rect(0, 1, 60, 0, 70, 10)});
    m.setKeyTick(4, 0, false, true);
    m.setKeyTick(4, 2, true, true);
    m.setKeyTick(0, 1, false, true); // the shift key never shows a tick
    EXPECT_TRUE(m.ticked(0, false));
    EXPECT_FALSE(m.ticked(1, false));
    EXPECT_EQ(m.tickedInLayer(), (std::vector<std::size_t>{0}));
    m.setShiftState(true);
    EXPECT_EQ(m.tickedInLayer(), (std::vector<std::size_t>{2}));
    m.clearTicks(2);
    EXPECT_TRUE(m.tickedInLayer().empty());
    EXPECT_TRUE(m.selectKey(0, 4));
    EXPECT_EQ(m.selectedIndex(), 0);
    EXPECT_FALSE(m.selectKey(0, 77)); // none: the selection stays
    EXPECT_EQ(m.selectedIndex(), 0);
}

// A polygon's points span x 5 to 15 and y 6 to 16, giving the box {5, 6, 16, 17}. The tick for the
// 30 by 24 rectangle sits at offsets (-4,-4), (+4,+4) and (+12,-8) from the centre (21, 32).
TEST(RemotePictureModel, HighlightBoxAndTickGeometry) {
    EXPECT_EQ(RemotePictureModel::boundsOf(rect(1, 0, 10, 20, 40, 44)), (PixelBox{10, 20, 40, 44}));
    // A polygon's box reaches one pixel past its points.
    EXPECT_EQ(RemotePictureModel::boundsOf(polygon(1, {{5, 6}, {15, 6}, {10, 16}})),
              (PixelBox{5, 6, 16, 17}));
    const TickMark tick = RemotePictureModel::tickOf(rect(1, 0, 10, 20, 40, 44));
    // Centre (10 + 15 - 4, 20 + 12) = (21, 32).
    EXPECT_EQ(tick, (TickMark{{17, 28}, {25, 36}, {33, 24}}));
}

TEST(RemotePictureModel, ADamagedMapChangesNothing) {
    RemotePictureModel m;
    m.setRegions({rect(1, 0, 0, 0, 10, 10)});
    // The two regions are written into a buffer, and the last three bytes are then cut off so that
    // reading stops short.
    auto file = ir::core::WriteHotSpotMap({rect(2, 0, 0, 0, 5, 5), rect(3, 0, 5, 5, 9, 9)});
    file.resize(file.size() - 3);
    std::string error;
    EXPECT_FALSE(m.loadMap(file, error));
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(m.regions().size(), 1u);
    EXPECT_EQ(m.regions()[0].keyIdx, 1);
}

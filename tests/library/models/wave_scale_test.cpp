/*
 * Tests how WaveScale converts between pixel x and time at a zoom level from 0 to 38 and a scroll
 * position given in pixels. Grid lines are 50 px apart after a 4 px left margin, and each level
 * sets how many ticks one step covers. At level 0 a step is 50 ticks and is labelled 5us, so a
 * tick reads as a tenth of a microsecond. The free helpers turn durations into cumulative ends and
 * find the duration or segment under a time. The last test covers the header texts of a wave
 * model.
 */
#include "library/models/WaveModel.h"
#include "library/models/WaveScale.h"

#include <cmath>
#include <gtest/gtest.h>

namespace ir::library {
namespace {

TEST(WaveScaleTest, GridLabelsReadTheStatedTimePerStep) {
    struct Case {
        std::int32_t level;
        std::vector<std::string> labels; // lines 0 to 3
    };
    const Case cases[] = {
        {0, {"0", "5us", "10us", "15us"}},       {1, {"0", "7.5us", "15us", "22.5us"}},
        {3, {"0", "25us", "50us", "75us"}},      {10, {"0", "100us", "200us", "300us"}},
        {15, {"0", "150us", "300us", "450us"}},  {16, {"0", "200us", "400us", "600us"}},
        {23, {"0", "750us", "1.5ms", "2.25ms"}}, {29, {"0", "6ms", "12ms", "18ms"}},
        {38, {"0", "100ms", "200ms", "300ms"}},
    };
    for (const Case& c : cases) {
        WaveScale s;
        s.setLevel(c.level);
        for (std::int64_t k = 0; k < 4; ++k)
            EXPECT_EQ(s.gridLabel(k), c.labels[static_cast<std::size_t>(k)]) << c.level << " " << k;
    }
}

// setLevel refuses a level outside 0 to 38, and also the level already set, returning false and
// leaving the level unchanged.
TEST(WaveScaleTest, LevelsOutsideTheTableChangeNothing) {
    WaveScale s;
    EXPECT_TRUE(s.setLevel(38));
    EXPECT_FALSE(s.setLevel(39));
    EXPECT_FALSE(s.setLevel(-1));
    EXPECT_FALSE(s.setLevel(38));
    EXPECT_EQ(s.level(), 38);
}

// xToTime is (x - 4 + position) times the ticks per pixel. At level 29 with position 10, x = 4
// gives 10 × 1200 = 12000. x = 0 at level 0 falls 4 ticks before the start.
TEST(WaveScaleTest, PixelsAndTimesConvertWithThePositionAndMargin) {
    struct Case {
        std::int32_t level, position, x;
        std::int64_t time;
    };
    // Level 29: 50 px = 60000 ticks, 1200 ticks a pixel; level 0: 50 px = 50 ticks.
    const Case cases[] = {
        {0, 0, 4, 0},       {0, 0, 54, 50},     {0, 100, 4, 100}, {0, 0, 0, -4},
        {29, 0, 54, 60000}, {29, 10, 4, 12000}, {29, 0, 5, 1200},
    };
    for (const Case& c : cases) {
        WaveScale s;
        s.setLevel(c.level);
        s.setPosition(c.position);
        EXPECT_EQ(s.xToTime(c.x), c.time) << c.level << " " << c.x;
        EXPECT_EQ(s.timeToX(c.time), c.x) << c.level << " " << c.time;
    }
    WaveScale s;
    s.setPosition(120);
    EXPECT_EQ(s.firstVisibleGrid(), 3); // line 3 at 4 - 120 + 150 = 34
    EXPECT_EQ(s.gridX(3), 34);
}

// The time under x = 300 moves by at most half a pixel of the new level when zooming. Asking again
// for the same level changes nothing and returns false.
TEST(WaveScaleTest, ZoomKeepsTheTimeUnderTheMouse) {
    WaveScale s;
    s.setLevel(10); // 1000 ticks per 50 px
    s.setPosition(500);
    const std::int64_t before = s.xToTime(300);
    ASSERT_TRUE(s.zoomAt(11, 300, 1000000));
    EXPECT_NEAR(static_cast<double>(s.xToTime(300)), static_cast<double>(before), 11.0); // half a pixel
    EXPECT_FALSE(s.zoomAt(11, 300, 1000000));
    // Past the end of the wave the kept time is pulled back to just after it.
    WaveScale t;
    t.setPosition(100000);
    ASSERT_TRUE(t.zoomAt(1, 0, 500));
    // Level 1 is 75 ticks per 50 px. The kept time is pulled back to 510, just after the 500-tick
    // wave, and the position becomes round(510 × 50 / 75) + 4.
    EXPECT_EQ(t.position(), std::llround(510 * 50.0 / 75) + 4);
    // Never scrolled before the start.
    WaveScale u;
    ASSERT_TRUE(u.zoomAt(5, 400, 100));
    EXPECT_EQ(u.position(), 0);
}

// Eight seconds is 80,000,000 ticks. At level 29 (1200 ticks a pixel) that gives 66666.7, shown as
// 66667; at level 38 (20000 ticks a pixel) it gives 4000.
TEST(WaveScaleTest, TheScrollRangeCoversEightSeconds) {
    EXPECT_EQ(WaveScale::scrollMaximum(29), 66667);
    EXPECT_EQ(WaveScale::scrollMaximum(0), 80000000);
    EXPECT_EQ(WaveScale::scrollMaximum(38), 4000);
}

// Ends are cumulative absolute durations, and each end is inclusive. Time 100 is still duration 0,
// and 101 starts duration 1. Negative times, times past the last end, and an empty list all give
// -1.
TEST(WaveScaleTest, HitTestsFindTheFirstDurationHoldingTheTime) {
    const std::vector<std::int64_t> durations{100, -200, 50, -50};
    const std::vector<std::int64_t> ends = durationEnds(durations);
    EXPECT_EQ(ends, (std::vector<std::int64_t>{100, 300, 350, 400}));
    const std::pair<std::int64_t, std::int32_t> cases[] = {{-1, -1}, {0, 0},   {100, 0}, {101, 1},
                                                           {300, 1}, {301, 2}, {400, 3}, {401, -1}};
    for (const auto& [time, index] : cases)
        EXPECT_EQ(durationIndexAt(ends, time), index) << time;
    EXPECT_EQ(durationIndexAt({}, 0), -1);
}

// Each segment is first, last, kind, number and label. Where Field segments overlap, the later one
// wins, so duration 2 gives B. E has last before first, so it covers nothing, and duration 6 finds
// no field.
TEST(WaveScaleTest, TheLastCoveringSegmentOfAKindIsFound) {
    std::vector<WaveModelSegment> segments(4);
    segments[0] = {0, 3, WaveModelSegment::Field, 1, "A"};
    segments[1] = {2, 5, WaveModelSegment::Field, 2, "B"};
    segments[2] = {0, 9, WaveModelSegment::Frame, 0, "F"};
    segments[3] = {6, 5, WaveModelSegment::Field, 3, "E"}; // sent nothing
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0}, {2, 1}, {5, 1}, {6, -1}, {9, -1}};
    for (const auto& [index, found] : cases)
        EXPECT_EQ(segmentAtDuration(segments, WaveModelSegment::Field, index), found) << index;
    EXPECT_EQ(segmentAtDuration(segments, WaveModelSegment::Frame, 9), 2);
}

TEST(WaveModelTest, HeaderTexts) {
    WaveModel m;
    m.hasFormat = true;
    m.protocolId = "PID0051";
    m.description = "NEC with a long name";
    m.carrierHz = 38000;
    m.durations = {1, -1, 1};
    m.digitBase = 2;
    m.segments.push_back({0, 0, WaveModelSegment::Field, 2, "C", 0x1F, 8, 2});
    m.segments.push_back({0, 0, WaveModelSegment::Field, 3, "L", 0, 0, 2});
    m.segments.push_back({0, 0, WaveModelSegment::Field, 4, "D", 0x3, 12, 2});
    m.segments.push_back({0, 0, WaveModelSegment::Field, 2, "C", 0x1F, 8, 2});
    // The description is cut, here after "na", so the header fits.
    EXPECT_EQ(m.protocolText(), "PID0051 NEC with a long na");
    // Each field value prints in hex padded to its digit count: 8 bits give two digits and 12 give
    // three. Here L, with width 0, and the repeated C add nothing.
    EXPECT_EQ(m.codeValueText(), "1F 003 ");
    EXPECT_EQ(m.carrierText(), "38.0KHz");
    EXPECT_EQ(m.levelCountText(), "3");
    EXPECT_EQ(m.fieldBoxText(m.segments[0]), "C:1F");
    EXPECT_EQ(m.fieldBoxText(m.segments[1]), "L");
    m.carrierHz.reset();
    EXPECT_EQ(m.carrierText(), "");
    // leftChars counts characters, not bytes, so the first two CJK characters are kept whole.
    EXPECT_EQ(leftChars("引导码ABC", 2), "引导");
}

} // namespace
} // namespace ir::library

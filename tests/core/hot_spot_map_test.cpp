// Mask items of the hot-spot map: kept with their region, written back in the program's form.

#include "core/HotSpotMap.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace ir::core;

namespace {

// Writes v as four bytes, least significant first, which is the order the reader takes its int32
// fields in; a negative value goes out as its two's-complement bytes, so -1 becomes FF FF FF FF.
void appendI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// "HMAP", F = 3 (polygons without shape bytes), three one-point polygons, then a mask section.
std::vector<std::uint8_t> mapWithMask(std::int32_t itemSize,
                                      std::vector<std::pair<std::int32_t, std::uint8_t>> items) {
    std::vector<std::uint8_t> f = {'H', 'M', 'A', 'p'};
    appendI32(f, 3);
    // Each region is a one-point polygon at (10r, 20r) with KeyIdx r + 1, so the mask section can
    // address the three regions by index 0 to 2.
    for (int r = 0; r < 3; ++r) {
        appendI32(f, r + 1); // KeyIdx
        appendI32(f, 0);
        appendI32(f, 0x00FF00);
        appendI32(f, 0xFF00FF);
        f.push_back(1);
        appendI32(f, 0); // no hint
        appendI32(f, 1);
        appendI32(f, 10 * r);
        appendI32(f, 20 * r);
    }
    f.insert(f.end(), {'M', 'A', 'S', 'K'});
    appendI32(f, itemSize);
    appendI32(f, static_cast<std::int32_t>(items.size()));
    // A negative region index is written alone, with no flags byte and no point bytes, so the read
    // succeeds only if such an item is taken as empty and the next item follows at once.
    for (auto [region, flags] : items) {
        appendI32(f, region);
        if (region < 0) continue;
        f.push_back(flags);
        // Bytes 0, 4, 8 and 12 hold 1, 2, 3 and 4 and the rest of the first 16 are zero, so the
        // first four little-endian int32 values read as 1, 2, 3, 4; bytes past 16 are 0xEE, and
        // the expected masks show they are never taken as points.
        for (std::int32_t b = 0; b < itemSize; ++b)
            f.push_back(static_cast<std::uint8_t>(b < 16 ? (b % 4 == 0 ? b / 4 + 1 : 0) : 0xEE));
    }
    return f;
}

} // namespace

TEST(HotSpotMapMask, ItemsOfEverySizeLandOnTheirRegions) {
    struct Case {
        std::int32_t itemSize;
        HotSpotMask expected;
    };
    // Points are 1, 2, 3, 4 as far as the item holds them; bytes past 16 are skipped.
    const Case cases[] = {{16, {1, {1, 2}, {3, 4}}}, {20, {1, {1, 2}, {3, 4}}}, {8, {1, {1, 2}, {0, 0}}}};
    // Region 1 gets flags 0x05 but expects 1 in that place, since 0x05 & 3 = 1; an 8-byte item
    // holds only the first point, so the second stays {0, 0}; the item for region 7 names none of
    // the three regions and is dropped without failing the read.
    for (const Case& c : cases) {
        std::string error;
        const auto regions = ReadHotSpotMap(mapWithMask(c.itemSize, {{-1, 0}, {1, 0x05}, {7, 1}}), error);
        ASSERT_TRUE(regions) << c.itemSize << ": " << error;
        ASSERT_EQ(regions->size(), 3u);
        EXPECT_FALSE((*regions)[0].mask);
        ASSERT_TRUE((*regions)[1].mask) << c.itemSize;
        EXPECT_EQ(*(*regions)[1].mask, c.expected) << c.itemSize; // only flag bits 0 and 1 count
        EXPECT_FALSE((*regions)[2].mask);
    }
}

// Two items name region 2, the second with flags 0, and region 2 ends with no mask at all.
TEST(HotSpotMapMask, FlagsZeroRemovesTheMask) {
    std::string error;
    const auto regions = ReadHotSpotMap(mapWithMask(16, {{2, 3}, {2, 0}}), error);
    ASSERT_TRUE(regions) << error;
    EXPECT_FALSE((*regions)[2].mask);
}

TEST(HotSpotMapMask, WrittenOnlyWhenARegionHasOneAndReadBackTheSame) {
    HotSpotRegion a;
    a.keyIdx = 1, a.left = 1, a.top = 2, a.right = 30, a.bottom = 40;
    HotSpotRegion b = a;
    b.keyIdx = 2;
    // a and b differ only in keyIdx; with neither masked the writer adds no mask section, which
    // the size difference checked below relies on.
    const auto plain = WriteHotSpotMap({a, b});
    b.mask = HotSpotMask{2, {5, 6}, {7, 8}};
    const auto masked = WriteHotSpotMap({a, b});
    // "MASK", size 16, count 1, index 1, flags, 16 bytes of points.
    EXPECT_EQ(masked.size(), plain.size() + 4 + 4 + 4 + 4 + 1 + 16);
    std::string error;
    const auto back = ReadHotSpotMap(masked, error);
    ASSERT_TRUE(back) << error;
    // The read gives back a without a mask and b with the same mask, so nothing of the mask is
    // lost between writer and reader.
    EXPECT_EQ(*back, (std::vector<HotSpotRegion>{a, b}));
}

// The picture's hit tests work in doubled 64-bit products: a map whose coordinates could overflow
// them is refused whole.
TEST(HotSpotMapBounds, CoordinatesBeyondThePictureAreRefused) {
    constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t small = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t edge = kMaxSpotCoordinate;
    struct Case {
        const char* what;
        std::function<void(HotSpotRegion&)> set;
        bool read;
    };
    // Up to plus or minus kMaxSpotCoordinate a rectangle or polygon reads; one past it, a value at
    // either end of the int32 range, or a mask point at INT32_MAX makes the read fail.
    const Case cases[] = {
        {"rectangle at the bounds",
         [](HotSpotRegion& r) { r.left = -edge, r.top = -edge, r.right = edge, r.bottom = edge; }, true},
        {"rectangle right at 2^31 - 1", [](HotSpotRegion& r) { r.right = big; }, false},
        {"ellipse top at -2^31", [](HotSpotRegion& r) { r.shape = kSpotEllipse, r.top = small; }, false},
        {"rectangle one past the bound", [](HotSpotRegion& r) { r.bottom = edge + 1; }, false},
        {"polygon at the bounds",
         [](HotSpotRegion& r) {
             r.shape = kSpotPolygon, r.points = {{0, 0}, {edge, -edge}, {-edge, edge}};
         },
         true},
        {"polygon point near 2^31",
         [](HotSpotRegion& r) {
             r.shape = kSpotPolygon, r.points = {{0, 0}, {big - 1, 5}, {5, small + 1}};
         },
         false},
        {"mask point beyond",
         [](HotSpotRegion& r) {
             r.mask = HotSpotMask{1, {0, 0}, {big, 0}};
         },
         false},
    };
    // The valid region ok is written first and the changed one second; a failing case returns no
    // regions at all, not even ok, and leaves a message in error.
    for (const Case& c : cases) {
        HotSpotRegion ok;
        ok.left = 1, ok.top = 2, ok.right = 30, ok.bottom = 40;
        HotSpotRegion region = ok;
        c.set(region);
        std::string error;
        const auto back = ReadHotSpotMap(WriteHotSpotMap({ok, region}), error);
        EXPECT_EQ(back.has_value(), c.read) << c.what;
        if (!c.read) EXPECT_FALSE(error.empty()) << c.what;
    }
}

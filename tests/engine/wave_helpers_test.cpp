/*
 * Tests the low-level wave helpers that work on signed durations: positive values are marks,
 * negative values are spaces, and kOpenLength and kOpenLengthSpace get their own handling. The
 * cases pin down sign comparison, magnitude ordering, duration matching under mark and space
 * tolerances, merging of same-sign runs, normalizing to a wave that starts with a mark, absorbing
 * short gaps, prepending and the key sort order. Each table pairs an input with its exact output,
 * with the extremes of Int32 and Int64 included, so any change in rounding or overflow handling
 * shows up as a failing row.
 */
#include "engine/WaveHelpers.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace ir::engine;

namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

TEST(SameSign, ZeroMatchesNothing) {
    EXPECT_TRUE(SameSign(1, 5));
    EXPECT_TRUE(SameSign(-1, -2));
    EXPECT_FALSE(SameSign(1, -1));
    EXPECT_FALSE(SameSign(0, 0));
    EXPECT_FALSE(SameSign(0, 1));
    EXPECT_FALSE(SameSign(-1, 0));
}

TEST(IsNearer, ComparesMagnitudes) {
    // Only magnitudes are compared: against 100, |50| lies 50 away and |90| lies 10 away, so the
    // third value is nearer and the result is true. Equal distances give false.
    EXPECT_TRUE(IsNearer(100, 50, 90));
    EXPECT_FALSE(IsNearer(100, 90, 50));
    EXPECT_TRUE(IsNearer(-100, 50, -90));
    EXPECT_TRUE(IsNearer(100, -50, -90));
    EXPECT_FALSE(IsNearer(100, 90, 110)); // a tie is not nearer
    // The magnitude of Int64 min is 2^63, one more than max, so max is nearer than 0 and the
    // comparison must not overflow.
    EXPECT_TRUE(IsNearer(kInt64Min, 0, kInt64Max));
    EXPECT_FALSE(IsNearer(kInt64Min, kInt64Max, 0));
}

TEST(DurationMatches, RelativeAndAbsoluteTolerances) {
    struct Case {
        std::int32_t measured;
        std::int32_t reference;
        float markTolerance;
        float spaceTolerance;
        bool expected;
    };
    // Traced from the rows, a space tolerance below 1 makes both tolerances fractions of the
    // reference, and 1 or more makes them absolute amounts. So 400 against 100 passes with a mark
    // tolerance of 5 at space tolerance 0.5 (allowance 500), while 106 fails at 1.0 (allowance 5).
    // Any sign mismatch fails, and the allowance is rounded half to even.
    const std::vector<Case> cases = {
        {-110, -100, 0.2f, 0.2f, true},
        {110, -100, 0.2f, 0.2f, false},
        {-110, 100, 0.2f, 0.2f, false},
        {100, 100, 0.0f, 0.0f, true},
        // Marks use the mark tolerance, spaces the space tolerance.
        {130, 100, 0.3f, 0.1f, true},
        {-130, -100, 0.3f, 0.1f, false},
        {-110, -100, 0.0f, 0.1f, true},
        // The space tolerance alone decides between relative and absolute.
        {105, 100, 5.0f, 0.5f, true},
        {400, 100, 5.0f, 0.5f, true},
        {105, 100, 5.0f, 1.0f, true},
        {106, 100, 5.0f, 1.0f, false},
        {530, 500, 20.0f, 20.0f, false},
        {520, 500, 20.0f, 20.0f, true},
        {480, 500, 20.0f, 20.0f, true},
        {479, 500, 20.0f, 20.0f, false},
        // Halves round to even: 2.5 -> 2, 3.5 -> 4.
        {7, 5, 0.5f, 0.5f, true},
        {8, 5, 0.5f, 0.5f, false},
        {11, 7, 0.5f, 0.5f, true},
        {102, 100, 2.5f, 2.5f, true},
        {103, 100, 2.5f, 2.5f, false},
        {104, 100, 3.5f, 3.5f, true},
        // Open lengths and the extremes of Int32.
        {kOpenLength, kOpenLength, 0.2f, 0.2f, true},
        {100, kOpenLength, 0.2f, 0.2f, false},
        {2000000000, kOpenLength, 0.2f, 0.2f, true},
        {kOpenLength, 100, 0.2f, 0.2f, false},
        {kInt32Min, kOpenLengthSpace, 0.0f, 0.0f, false},
        {kInt32Min, kOpenLengthSpace, 1.0f, 1.0f, true},
        {kOpenLengthSpace, kInt32Min, 1.0f, 1.0f, true},
        {kInt32Min, kOpenLengthSpace, 0.9f, 0.9f, true},
        // A zero has no sign and is measured with the space tolerance.
        {0, -2, 0.1f, 2.0f, true},
        {0, 2, 0.1f, 2.0f, true},
        {0, 5, 9.0f, 3.0f, false},
        // Tolerances that are no usable number.
        {1000, 1, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), true},
        {101, 100, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), false},
        {101, 100, -1.0f, -1.0f, false},
    };
    for (const Case& c : cases) {
        // The message prints the inputs, so a failing row can be found without its index.
        EXPECT_EQ(DurationMatches(c.measured, c.reference, c.markTolerance, c.spaceTolerance), c.expected)
            << c.measured << " vs " << c.reference << " tolerances " << c.markTolerance << "/"
            << c.spaceTolerance;
    }
}

struct WaveCase {
    Int32List wave;
    Int32List expected;
};

TEST(MergeSameSign, AddsRunsAndLetsZerosAlternate) {
    // An open length absorbs the following values of its own sign and stays unchanged itself.
    const std::vector<WaveCase> cases = {
        {{}, {}},
        {{100, 50, -20, -30, 40}, {150, -50, 40}},
        {{100, 0, -30}, {100, -30}},     // the 0 starts the space run
        {{100, 0, 50}, {100, 0, 50}},    // an empty space between two marks
        {{100, 0, 0, 50}, {100, 0, 50}}, // the second 0 starts a mark run that 50 joins
        {{-30, 0, -20}, {-30, 0, -20}},
        {{0, -500, 100}, {-500, 100}}, // a leading 0 counts as a space
        {{kOpenLength, 1}, {kOpenLength}},
        {{kOpenLengthSpace, -5, 7}, {kOpenLengthSpace, 7}},
    };
    for (const WaveCase& c : cases) {
        EXPECT_EQ(MergeSameSign(c.wave), c.expected) << ::testing::PrintToString(c.wave);
        // The copying form and the in-place form must agree on every row.
        Int32List inPlace = c.wave;
        MergeSameSignInPlace(inPlace);
        EXPECT_EQ(inPlace, c.expected) << ::testing::PrintToString(c.wave);
    }
}

TEST(NormalizeWave, StartsAtAMarkMergesAndDropsTheTrailingSpace) {
    struct Case {
        Int32List wave;
        std::int32_t limit;
        Int32List expected;
    };
    // The limit counts input values: 4 keeps -5, 0, 100, 50, which give just 150, and 8 reaches
    // the 40. The trailing -10 is dropped in every case.
    const Int32List messy = {-5, 0, 100, 50, 0, -20, -30, 40, -10};
    const std::vector<Case> cases = {
        {messy, -1, {150, -50, 40}},
        {messy, 100, {150, -50, 40}},
        {messy, 4, {150}},
        {messy, 6, {150}},
        {messy, 8, {150, -50, 40}},
        {{100, 0, 50}, -1, {150}},
        {{-5, 0, -7}, -1, {}},
        {{}, -1, {}},
        {{kOpenLength, 10, -5}, -1, {kOpenLength}},
    };
    for (const Case& c : cases) {
        Int32List out = {7, 7};
        NormalizeWave(c.wave, c.limit, out);
        EXPECT_EQ(out, c.expected) << ::testing::PrintToString(c.wave) << " limit " << c.limit;
    }
    // A limit of 0 leaves the output as it was, while every other row replaces the {7, 7} it
    // started with.
    Int32List untouched = {7, 7};
    NormalizeWave(messy, 0, untouched);
    EXPECT_EQ(untouched, (Int32List{7, 7}));
}

TEST(MergeShortGaps, AbsorbsSpacesShorterThanNTimes60) {
    struct Case {
        Int32List wave;
        std::int32_t n;
        Int32List expected;
    };
    // With n = 10 the threshold is 600: after the mark 500, the space 50 gives 550, below 600, so
    // the space joins the marks as 500 + 50 + 300 = 850. After the mark 300, the space 2000 gives
    // 2300, so it stays.
    const std::vector<Case> cases = {
        {{500, -50, 300, -2000, 400}, 10, {850, -2000, 400}},
        // After an absorbed space the next space is measured alone: 300 < 600, not 300 + 400.
        {{400, -100, -300}, 10, {800}},
        // The last mark, not the mark sum, counts: 100 + 450 < 600 though the sum is 600.
        {{500, 100, -450}, 10, {1050}},
        {{500, 100, -500}, 10, {600, -500}},
        // A space that is written out leaves the last mark in place for the next space.
        {{100, -5000, -520, 100}, 10, {100, -5000, 0, -520, 100}},
        {{-5000, 100}, 10, {0, -5000, 100}},
        {{100, 0, 100}, 10, {200}},
        {{100, -5000}, 10, {100, -5000}},
        {{100, -1, 100}, 0, {100, -1, 100}},
        {{100, -1, 100}, -3, {100, -1, 100}},
        {{kOpenLength, 5, -1}, 10, {kOpenLength}},
        {{}, 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MergeShortGaps(c.wave, c.n), c.expected)
            << ::testing::PrintToString(c.wave) << " n " << c.n;
}

TEST(PrependValue, PutsTheValueFirst) {
    EXPECT_EQ(PrependValue({1, 2}, 0), (Int32List{0, 1, 2}));
    EXPECT_EQ(PrependValue({}, 5), (Int32List{5}));
}

// Turns the points into plain (key, index) pairs so each row compares as one value.
std::vector<std::pair<std::int32_t, std::int32_t>> AsPairs(const KeyIndexPairs& points) {
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (const KeyIndexPair& p : points)
        pairs.emplace_back(p.key, p.index);
    return pairs;
}

TEST(SortPairsByKey, ExchangeSortOrderIncludingEqualKeys) {
    struct Case {
        KeyIndexPairs pairs;
        std::vector<std::pair<std::int32_t, std::int32_t>> expected;
    };
    // In the four-entry row, the pass from the second position swaps (5, 0) with (3, 1), which
    // leaves (5, 0) behind (5, 2).
    const std::vector<Case> cases = {
        {{}, {}},
        {{{3, 0}, {1, 1}, {2, 2}}, {{1, 1}, {2, 2}, {3, 0}}},
        {{{1, 0}, {1, 1}, {1, 2}}, {{1, 0}, {1, 1}, {1, 2}}},
        // A smaller key swapped forward sends the first of two equal keys behind the second.
        {{{2, 0}, {2, 1}, {1, 2}}, {{1, 2}, {2, 1}, {2, 0}}},
        {{{5, 0}, {3, 1}, {5, 2}, {1, 3}}, {{1, 3}, {3, 1}, {5, 2}, {5, 0}}},
        {{{0, 0}, {-1, 1}, {kOpenLength, 2}, {kInt32Min, 3}},
         {{kInt32Min, 3}, {-1, 1}, {0, 0}, {kOpenLength, 2}}},
    };
    for (const Case& c : cases) {
        KeyIndexPairs pairs = c.pairs;
        SortPairsByKey(pairs);
        EXPECT_EQ(AsPairs(pairs), c.expected);
    }
}

} // namespace

/*
 * Exercises KeyPictureModel, which places keys on a picture, finds the key under a point, runs a
 * press animation and keeps a list of confirmed keys. Most tests start from twenty default search
 * keys at the grid positions the model itself reports, width 266 unless given. SearchKeyCode
 * values from codeOf give keys a protocol index, a parameter count and parameters, and the checked
 * list and the flash both depend on them. Edit mode adds snapping and dragging that keeps a key
 * inside the picture.
 */
#include "library/models/CodeSearchModel.h"
#include "library/models/KeyPictureModel.h"

#include <gtest/gtest.h>

namespace ir::library {
namespace {

// The height is 0 at first; each key is placed at the position the picture reports for its index
// before that key exists.
KeyPictureModel twentyKeys(std::int32_t width = 266) {
    KeyPictureModel picture;
    picture.setSize(width, 0);
    for (std::int32_t i = 0; i < 20; ++i)
        picture.addKey(picture.keyPosition(i), kDefaultSearchKeys[static_cast<std::size_t>(i)].name,
                       kDefaultSearchKeys[static_cast<std::size_t>(i)].keyId);
    return picture;
}

// count says how many of the eight parameters take part in comparisons, as the checked-list test
// shows.
SearchKeyCode codeOf(std::int32_t lib, std::int32_t count, std::array<std::int32_t, 8> params) {
    SearchKeyCode code;
    code.libIndex = lib;
    code.paramCount = count;
    code.params = params;
    return code;
}

TEST(KeyPictureModel, TwentyKeysOnTheGridOfFourColumns) {
    const KeyPictureModel picture = twentyKeys();
    // Columns step 64 from 37 to 229 and rows step 38 from 37 to 189; 229 leaves 37 to the width
    // of 266.
    const std::int32_t xs[] = {37, 101, 165, 229};
    const std::int32_t ys[] = {37, 75, 113, 151, 189};
    for (std::int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(picture.keyPosition(i), (KeyPoint{xs[i % 4], ys[i / 4]})) << i;
    // The fit height is the last row plus one step, 189 + 38 = 227; with no keys it is 37.
    EXPECT_EQ(picture.fitHeight(), 227);
    KeyPictureModel empty;
    EXPECT_EQ(empty.fitHeight(), 37);
}

TEST(KeyPictureModel, HitTestTakesTheFirstKeyWhoseRectangleHoldsThePoint) {
    KeyPictureModel picture;
    picture.addKey({50, 50}, "A", 0);
    picture.addKey({60, 50}, "B", 1); // overlaps A
    struct Case {
        std::optional<KeyPoint> button;
        KeyPoint point;
        std::int32_t hit;
    };
    // Without a button picture each key covers 68 x 58 around its centre, edges included: A at
    // (50,50) spans 16 to 84 by 21 to 79, and B at (60,50) ends at x 94.
    const Case cases[] = {
        {std::nullopt, {55, 50}, 0}, // in both: the earlier
        {std::nullopt, {16, 21}, 0}, // corner of A's 68 x 58 box
        {std::nullopt, {15, 21}, -1},
        {std::nullopt, {94, 79}, 1}, // B's far corner, inclusive
        {std::nullopt, {95, 79}, -1},
        {KeyPoint{20, 10}, {40, 45}, 0}, // button picture: 20 x 10 around
                                         // the centre
        {KeyPoint{20, 10}, {39, 45}, -1},
        {KeyPoint{20, 10}, {70, 55}, 1},
        {KeyPoint{20, 10}, {50, 56}, -1},
    };
    for (const Case& c : cases) {
        picture.setButtonSize(c.button);
        EXPECT_EQ(picture.hitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
    }
}

TEST(KeyPictureModel, APressOutsideTheKeysChangesNothing) {
    KeyPictureModel picture = twentyKeys();
    picture.setActive(3);
    // A press at (260,5) hits nothing: key -1, active stays 3 and nothing counts as pressed.
    EXPECT_EQ(picture.mouseDown({260, 5}).key, -1);
    EXPECT_EQ(picture.active(), 3);
    EXPECT_FALSE(picture.pressed());
    // Index 20 is past the twenty keys and clears the active key to -1.
    picture.setActive(20);
    EXPECT_EQ(picture.active(), -1);
}

TEST(KeyPictureModel, TheWaveRunsSixFramesOnAKeyWithACodeAndNoneWithout) {
    KeyPictureModel picture = twentyKeys();
    picture.setKeyCode(1, codeOf(4, 2, {1, 2}));
    // Key 0 has no code, so pressing it starts no flash and a tick does nothing.
    const KeyPictureModel::Press plain = picture.mouseDown(picture.keyPosition(0));
    EXPECT_EQ(plain.key, 0);
    EXPECT_FALSE(plain.flash);
    EXPECT_TRUE(picture.pressed());
    EXPECT_EQ(picture.flashTick(), KeyPictureModel::FlashStep::None);
    picture.mouseUp();

    const KeyPictureModel::Press press = picture.mouseDown(picture.keyPosition(1));
    EXPECT_EQ(press.key, 1);
    EXPECT_TRUE(press.flash);
    // Six Frame ticks report frames 1 to 6, then one Plain tick ends the wave and later ticks
    // return None.
    for (std::int32_t frame = 0; frame <= 5; ++frame) {
        EXPECT_EQ(picture.flashTick(), KeyPictureModel::FlashStep::Frame) << frame;
        EXPECT_EQ(picture.flashFrame(), frame + 1);
    }
    EXPECT_EQ(picture.flashTick(), KeyPictureModel::FlashStep::Plain);
    EXPECT_FALSE(picture.flashRunning());
    EXPECT_EQ(picture.flashTick(), KeyPictureModel::FlashStep::None);

    // The active key losing its code ends the wave at the next tick; edit mode stops it at once.
    picture.startFlash();
    // The active key is still 1 from the press, so clearing its code makes the next tick Plain.
    picture.setKeyCode(1, {});
    EXPECT_EQ(picture.flashTick(), KeyPictureModel::FlashStep::Plain);
    picture.setKeyCode(1, codeOf(4, 2, {1, 2}));
    picture.startFlash();
    picture.setEditMode(true);
    EXPECT_FALSE(picture.flashRunning());
    // Without rushing nothing animates.
    picture.setEditMode(false);
    picture.setShowRushing(false);
    picture.startFlash();
    EXPECT_FALSE(picture.flashRunning());
    // flashRadius gives 2 at frame 0 and 20 at frame 5.
    EXPECT_EQ(KeyPictureModel::flashRadius(0), 2);
    EXPECT_EQ(KeyPictureModel::flashRadius(5), 20);
}

TEST(KeyPictureModel, ConfirmedKeysAreKeptOncePerName) {
    KeyPictureModel picture = twentyKeys();
    // Key 20, named "power" with key id 99 and no code.
    picture.addKey({0, 0}, "power", 99); // same name, other key id
    picture.setKeyCode(0, codeOf(4, 2, {1, 2, 3}));
    picture.setActive(0);
    // A second check of key 0 adds nothing, nor does key 20, whose name matches the kept POWER;
    // the entry keeps key 0's id.
    picture.checkActiveKey();
    picture.checkActiveKey();
    picture.setActive(20);
    picture.checkActiveKey();
    ASSERT_EQ(picture.checkedCount(), 1);
    EXPECT_EQ(picture.checkedKeys()[0].keyId, 0);
    picture.setActive(3);
    // MUTE joins the list although key 3 has no code.
    picture.checkActiveKey();
    picture.setActive(20);
    picture.uncheckActiveKey(); // removes POWER by name
    ASSERT_EQ(picture.checkedCount(), 1);
    EXPECT_EQ(picture.checkedKeys()[0].name, "MUTE");
}

TEST(KeyPictureModel, AKeyIsInTheCheckedListByNameProtocolAndItsOwnParameterCount) {
    KeyPictureModel picture = twentyKeys();
    picture.setKeyCode(0, codeOf(4, 2, {1, 2, 3}));
    picture.setActive(0);
    picture.checkActiveKey();
    struct Case {
        SearchKeyCode code;
        bool in;
    };
    // Key 0 counts as checked while name and protocol match and the first paramCount parameters
    // agree; a count of 3 brings in the differing third, and protocol 5 differs outright.
    const Case cases[] = {
        {codeOf(4, 2, {1, 2, 3}), true},   {codeOf(4, 2, {1, 2, 99}), true}, // only the first two compared
        {codeOf(4, 3, {1, 2, 99}), false}, {codeOf(4, 2, {1, 5, 3}), false}, {codeOf(5, 2, {1, 2, 3}), false},
    };
    for (const Case& c : cases) {
        picture.setKeyCode(0, c.code);
        picture.updateCheckedFlags();
        EXPECT_EQ(picture.keyChecked(0), c.in) << c.code.libIndex << " " << c.code.paramCount;
        // Key 1 was never checked.
        EXPECT_FALSE(picture.keyChecked(1));
    }
    picture.clearChecked();
    EXPECT_EQ(picture.checkedCount(), 0);
    EXPECT_FALSE(picture.keyChecked(0));
}

TEST(KeyPictureModel, SnapToGridTakesTheFirstLineWithinFivePixels) {
    const KeyPictureModel picture = twentyKeys();
    struct Case {
        KeyPoint in;
        KeyPoint out;
    };
    // Each axis snaps to the first grid line within five pixels, inclusive: 32 goes to 37 but 31,
    // six away, stays, and 133 and 132 lie 32 and 19 from the nearest lines. Lines go on past the
    // last key, so 1400 snaps to 1405 = 37 + 36 x 38.
    const Case cases[] = {
        {{40, 40}, {37, 37}},    {{32, 80}, {37, 75}},     {{31, 81}, {31, 81}},
        {{98, 118}, {101, 113}}, {{133, 132}, {133, 132}}, {{234, 1400}, {229, 1405}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture.snapToGrid(c.in), c.out) << c.in.x << "," << c.in.y;
}

TEST(KeyPictureModel, DraggingInEditModeKeepsTheKeyInsideAndSnaps) {
    KeyPictureModel picture = twentyKeys();
    // The picture is sized to fit the twenty keys so dragging has a height to stay within.
    picture.setSize(266, 227);
    picture.setEditMode(true);
    // A press at key 0's centre in edit mode makes it active.
    picture.editMouseDown({37, 37});
    ASSERT_EQ(picture.active(), 0);
    // With the flag false the point snaps, (100,40) landing on (101,37); with true it is kept as
    // given even within five pixels of a line.
    EXPECT_EQ(picture.drag({100, 40}, false), (KeyPoint{101, 37}));
    EXPECT_EQ(picture.drag({99, 41}, true), (KeyPoint{99, 41}));
    // Points outside are clamped to the picture: x to 0 and y to its height, 227.
    EXPECT_EQ(picture.drag({-500, 1000}, true), (KeyPoint{0, 227}));
}

} // namespace
} // namespace ir::library

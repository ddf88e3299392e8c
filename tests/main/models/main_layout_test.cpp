// What a model load decides besides the project: panels, learning constants, device set, config keys.

#include "main/models/ModelLayout.h"

#include <gtest/gtest.h>

using namespace ir::main;

// panelsFor(learnable, entries) picks the four panel flags from the count of learnable keys. A
// single learnable key already gives the same split layout as twelve.
TEST(ModelLayout, PanelsFollowTheLearnableKeys) {
    struct Case {
        int learnable, entries;
        PanelLayout expected;
    };
    const Case cases[] = {
        {0, 40, {true, false, false, false}}, // code keys only: the upper grid alone
        {40, 40, {false, true, false, true}}, // every key learnable: the lower grid fills the page
        {12, 40, {true, true, true, false}},  // both, with the splitter
        {1, 40, {true, true, true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelsFor(c.learnable, c.entries), c.expected) << c.learnable << "/" << c.entries;
}

// Rules are tried in order. If every key is learnable, the first rule wins whatever the slot count
// and macro or special flags are. Otherwise four slots with macros, then two slots with macros or
// special keys, pick their own constants. When no rule holds, nullopt tells the caller to keep the
// previous model's values.
TEST(ModelLayout, LearningConstantsTakeTheFirstRuleThatHolds) {
    struct Case {
        int learnable, entries, slots;
        bool macro, special;
        std::optional<LearnConstants> expected;
    };
    const Case cases[] = {
        {18, 18, 2, false, false, LearnConstants{48, 18, 0x700}},
        {18, 18, 8, true, true, LearnConstants{48, 18, 0x700}}, // all learnable wins over the rest
        {10, 40, 4, true, false, LearnConstants{56, 8, 0x1000}},
        {10, 40, 2, true, false, LearnConstants{57, 8, 0x800}},
        {10, 40, 2, false, true, LearnConstants{57, 8, 0x800}},
        {10, 40, 2, false, false, std::nullopt}, // the previous model's values stay
        {0, 40, 2, false, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(learnConstantsFor(c.learnable, c.entries, c.slots, c.macro, c.special), c.expected)
            << c.learnable << "/" << c.entries << " slots " << c.slots;
}

// Device type 1 or 3 always uses one device and the USB config key. Type 2 takes its device count
// from usbMode and reads both keys. Type 0 uses no device and the plain key.
TEST(ModelLayout, DeviceSetAndConfigKeysFollowTheDeviceType) {
    struct Case {
        std::uint8_t deviceType, usbMode, devices;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {0, 0, 0, {"Model"}},
        {0, 1, 0, {"Model"}},
        {1, 0, 1, {"ModelUSB"}},
        {1, 1, 1, {"ModelUSB"}},
        {2, 0, 0, {"Model", "ModelUSB"}},
        {2, 1, 1, {"Model", "ModelUSB"}},
        {3, 0, 1, {"ModelUSB"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(workModeDevicesFor(c.deviceType, c.usbMode), c.devices)
            << int(c.deviceType) << int(c.usbMode);
        EXPECT_EQ(modelConfigKeysFor(c.deviceType), c.keys) << int(c.deviceType);
    }
}

// lowerPanelHeight(layout, wanted, total, toolbar) is only clamped when both panels are shown. A
// request of 20 rises to the toolbar height of 60, and 580 is cut to 532 so the upper grid stays
// visible. With the lower panel alone, 580 is kept.
TEST(ModelLayout, LowerPanelKeepsBothToolbarsInSight) {
    const PanelLayout both{true, true, true, false};
    const PanelLayout lowerOnly{false, true, false, true};
    EXPECT_EQ(lowerPanelHeight(both, 255, 600, 60), 255);
    EXPECT_EQ(lowerPanelHeight(both, 20, 600, 60), 60);   // raised to the toolbar
    EXPECT_EQ(lowerPanelHeight(both, 580, 600, 60), 532); // the upper grid keeps its toolbar
    EXPECT_EQ(lowerPanelHeight(lowerOnly, 580, 600, 60), 580);
}

// The id is zero padded to four upper-case hex digits, so 0xAB becomes "00AB".
TEST(ModelLayout, HotSpotMapNameIsTheModelIdInFourUpperCaseHexDigits) {
    EXPECT_EQ(hotSpotMapRelativeName(0x0101), "data\\Model0101.hmt");
    EXPECT_EQ(hotSpotMapRelativeName(0xAB), "data\\Model00AB.hmt");
    EXPECT_EQ(hotSpotMapRelativeName(0xBEEF), "data\\ModelBEEF.hmt");
}

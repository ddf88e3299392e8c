// The question before the slots are replaced: when it is asked and what each answer does.

#include "main/models/DiscardQuestion.h"

#include <gtest/gtest.h>

using namespace ir::main;

namespace {

// Four slots on two tabs with three model keys, and three empty key entries for every one of the
// kSlotCount slots.
ir::core::Project twoTabs() {
    ir::core::Project p;
    p.SlotCount = 4;
    p.TabCount = 2;
    p.Keys.resize(3);
    // Slots past SlotCount also get three entries, so the case for slot 5 can put a code there.
    for (std::size_t s = 0; s < ir::core::kSlotCount; ++s)
        p.SlotKeys[s].resize(3);
    return p;
}

} // namespace

TEST(DiscardQuestion, AskedOnlyForAHandEditedSlotWithCodes) {
    struct Case {
        const char* what;
        std::size_t slot;
        std::uint8_t state;
        bool withCode;
        bool asked;
    };
    // Only a slot in the edited state that holds a code asks, the last slot (3) included.
    // Factory-set, file-loaded and empty slots do not ask. Slot 5 lies beyond SlotCount 4 and is
    // ignored even when edited with a code.
    const Case cases[] = {
        {"edited with a code", 0, ir::core::kSlotEdited, true, true},
        {"edited, last slot", 3, ir::core::kSlotEdited, true, true},
        {"edited but empty", 0, ir::core::kSlotEdited, false, false},
        {"factory set", 0, ir::core::kSlotFactoryOrEmpty, true, false},
        {"from a file", 2, ir::core::kSlotFromFile, true, false},
        {"beyond the slot count", 5, ir::core::kSlotEdited, true, false},
    };
    for (const Case& c : cases) {
        auto p = twoTabs();
        p.SlotState[c.slot] = c.state;
        // LibIndex 0 on key 1 is what counts as a code here.
        if (c.withCode) p.SlotKeys[c.slot][1].LibIndex = 0;
        EXPECT_EQ(needsDiscardQuestion(p), c.asked) << c.what;
    }
}

TEST(DiscardQuestion, OnlyYesGoesOn) {
    // Only Yes continues. No stops the step, and Cancel aborts it.
    EXPECT_EQ(decideDiscard(DiscardAnswer::Yes), DiscardDecision::GoOn);
    EXPECT_EQ(decideDiscard(DiscardAnswer::No), DiscardDecision::Stop);
    EXPECT_EQ(decideDiscard(DiscardAnswer::Cancel), DiscardDecision::Abort);
}

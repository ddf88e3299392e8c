// The code sources chained over a slot that is no widget: what the user picks lands in the shown
// slot and row, a cancel at any step leaves the slot as it was, and the slot is shown again only
// when it changed.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "app/AppContext.h"
#include "engine/FormatQueries.h"
#include "main/controllers/CodeSlotView.h"
#include "main/controllers/CodeSourceChain.h"
#include "main/controllers/CodeSourceDialogs.h"
#include "main/models/GridRows.h"
#include "main/models/KeyGridModel.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace ir;
using namespace ir::main;
using ir::core::forms::PromptAnswer;
using ir::main::controllers::CodeSourceChain;

namespace {

constexpr std::int64_t kDuo2 = 0x0102; // two tabs, learnable keys in the lower grid

// Reports slot 0 of the upper grid with a fixed row list, and records what the chain asks of the
// view: endLearning arguments in order, each reshow of stored codes, and the last row selected.
class FakeSlot : public controllers::CodeSlotView {
  public:
    std::int32_t slotShown = 0;
    GridPlace placeShown = GridPlace::Upper;
    std::vector<std::int32_t> rows;
    int shownAgain = 0;
    int selected = -1;
    std::vector<bool> learningEnded; // waitForDevice of each end

    std::int32_t slot() const override { return slotShown; }
    GridPlace place() const override { return placeShown; }
    std::vector<std::int32_t> shownRowKeys() const override { return rows; }
    bool gridToPage() override { return true; }
    bool learning() const override { return false; }
    void endLearning(bool waitForDevice) override { learningEnded.push_back(waitForDevice); }
    void showStoredCodes(bool) override { ++shownAgain; }
    void refreshHeader() override {}
    void setCurrentRow(int row) override { selected = row; }
};

// Returns preset answers and logs each dialog in asked. The selector entry carries its label. The
// copy and assign dialogs always answer as cancelled, and the remaining dialogs all return false.
class FakeDialogs : public controllers::CodeSourceDialogs {
  public:
    std::optional<library::ChooserResult> chosen;
    std::optional<std::int32_t> key;
    std::vector<std::string> asked; // the dialogs shown, in order
    std::optional<std::string> page;

    std::optional<library::ChooserResult> chooseCodes(const std::optional<std::string>& pageName) override {
        asked.push_back("chooser");
        page = pageName;
        return chosen;
    }
    std::optional<std::int32_t> selectKey(const core::CodeKeys&, const std::string& label) override {
        asked.push_back("selector " + label);
        return key;
    }
    std::optional<KeyToCopy> selectKeyToCopy(const core::Project&) override {
        asked.push_back("copy");
        return std::nullopt;
    }
    bool assignKeys(AssignSourceModel&) override {
        asked.push_back("assign");
        return false;
    }
    bool editMacroSteps(std::int32_t) override { return false; }
    bool editSlotInfo(std::string&, std::string&, std::string&) override { return false; }
    bool logIn() override { return false; }
    void myDatabaseChanged() override {}
};

class CodeSourceChainTest : public ::testing::Test {
  protected:
    // Every test needs PID0051 in the loaded library and at least three shown rows in slot 0's
    // upper grid, because row 2 is the one used.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::LoadRunWithModel(run_.context(), app_.path(), kDuo2));
        pid51_ = engine::FindProtocolIn(run_.context().engine().ProtocolLib, "PID0051");
        ASSERT_GE(pid51_, 0);
        view_.rows = gridRowKeys(project(), 0, GridPlace::Upper);
        ASSERT_GE(view_.rows.size(), 3u);
    }
    void TearDown() override { run_.end(); }
    // Returns the live project by reference, so tests can change it and compare it with copies
    // taken before an action.
    core::Project& project() const { return run_.context().project().CurrCodeInfo; }
    // Builds a PID0051 key whose first parameter p0 tells the keys apart; the rest are fixed at 2,
    // 3 and zeros.
    core::CodeKey key51(std::string name, std::int64_t p0) const {
        core::CodeKey k;
        k.Name = std::move(name);
        k.LibIndex = pid51_;
        k.Params = {p0, 2, 3, 0, 0, 0, 0, 0};
        return k;
    }
    library::ChooserResult twoKeys() const {
        library::ChooserResult r;
        r.keys = {key51("Power", 0x41), key51("Mute", 0x42)};
        r.brand = "Acme";
        r.model = "RM-9";
        r.tab = library::ChooserTab::MyDatabase;
        return r;
    }

    test::TestRun run_;
    test::AppCopy app_;
    fakes::FakePrompts prompts_;
    FakeDialogs dialogs_;
    FakeSlot view_;
    int changed_ = 0;
    // Declared after the fakes it references, so they exist when the chain is built. Each change
    // callback bumps changed_.
    CodeSourceChain chain_{run_.context(), prompts_, dialogs_, [this] { ++changed_; }};
    std::int32_t pid51_ = -1;
};

} // namespace

// Key 1 of the chosen code is Mute (0x42). It lands on the key of shown row 2 in slot 0, with
// Source built as "name(brand / model)". The selector is labelled "brand / model".
TEST_F(CodeSourceChainTest, AChosenKeyLandsInTheShownSlotsRow) {
    dialogs_.chosen = twoKeys();
    dialogs_.key = 1;
    chain_.runRowButton(view_, 2, grid::kLibrary);
    const core::SlotKey& landed = project().SlotKeys[0][static_cast<std::size_t>(view_.rows[2])];
    EXPECT_EQ(landed.LibIndex, pid51_);
    EXPECT_EQ(landed.Params[0], 0x42);
    EXPECT_EQ(landed.Source, "Mute(Acme / RM-9)");
    EXPECT_EQ(dialogs_.asked, (std::vector<std::string>{"chooser", "selector Acme / RM-9"}));
    // The chooser opens on the slot's page, after the slot's learning ended.
    EXPECT_EQ(dialogs_.page, project().SlotName[0]);
    EXPECT_EQ(view_.learningEnded, std::vector<bool>{false});
    EXPECT_EQ(view_.shownAgain, 1);
    EXPECT_EQ(view_.selected, 2);
    EXPECT_EQ(changed_, 1);
    EXPECT_TRUE(prompts_.shown.empty());
}

// Each case ends at a different step, and the project must equal its snapshot afterwards, with no
// reshow and no change callback. Key index 2 lies past the two chosen keys. Row 99 is not among
// the shown rows, so no dialog is opened. The import case opens none of these dialogs.
TEST_F(CodeSourceChainTest, ACancelAtAnyStepLeavesTheSlotAsItWas) {
    struct Case {
        const char* what;
        bool chooserAnswers;
        std::optional<std::int32_t> key;
        std::function<void(CodeSourceChain&, controllers::CodeSlotView&)> act;
        std::vector<std::string> asked;
    };
    const auto chooseKey = [](CodeSourceChain& c, controllers::CodeSlotView& v) { c.chooseKey(v, 2); };
    const std::vector<Case> cases = {
        {"chooser cancelled", false, 1, chooseKey, {"chooser"}},
        {"selector cancelled", true, std::nullopt, chooseKey, {"chooser", "selector Acme / RM-9"}},
        {"selector beyond the code's keys", true, 2, chooseKey, {"chooser", "selector Acme / RM-9"}},
        {"a row that is not shown",
         true,
         1,
         [](CodeSourceChain& c, controllers::CodeSlotView& v) { c.chooseKey(v, 99); },
         {}},
        {"copy from another slot cancelled",
         true,
         1,
         [](CodeSourceChain& c, controllers::CodeSlotView& v) { c.copyKey(v, 0); },
         {"copy"}},
        {"import's file dialog cancelled",
         true,
         1,
         [](CodeSourceChain& c, controllers::CodeSlotView& v) { c.importFile(v); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_.asked.clear();
        dialogs_.chosen = c.chooserAnswers ? std::optional<library::ChooserResult>(twoKeys()) : std::nullopt;
        dialogs_.key = c.key;
        view_.shownAgain = 0;
        changed_ = 0;
        // The project is copied before the action so that operator== can confirm nothing in it
        // changed.
        const core::Project before = project();
        c.act(chain_, view_);
        EXPECT_TRUE(project() == before);
        EXPECT_EQ(dialogs_.asked, c.asked);
        EXPECT_EQ(view_.shownAgain, 0);
        EXPECT_EQ(changed_, 0);
    }
}

// A whole code set over codes edited by hand is asked about first; No keeps them.
TEST_F(CodeSourceChainTest, AWholeCodeSetOverHandEditsIsAskedAbout) {
    // SlotState 2 makes chooseWholeSlot ask exactly one question before replacing the slot. No
    // leaves the project equal to its snapshot, and Yes writes the chosen brand.
    project().SlotState[0] = 2;
    dialogs_.chosen = twoKeys();
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "Yes" : "No");
        prompts_.clear();
        prompts_.answer(answer);
        const core::Project before = project();
        chain_.chooseWholeSlot(view_);
        EXPECT_EQ(prompts_.questions().size(), 1u);
        EXPECT_EQ(project() == before, answer == PromptAnswer::No);
        EXPECT_EQ(project().Brand[0] == "Acme", answer == PromptAnswer::Yes);
    }
}

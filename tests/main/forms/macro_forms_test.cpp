// The macro grid in the main window and the small key dialogs, offscreen over the shipped data
// set: what OK, Cancel and Escape leave behind, what the results carry, refusals and their texts.
// With IR_SHOTS_DIR set, one test also saves pictures of each form in English and Chinese.

#include "AppCopy.h"
#include "ChooserAnswer.h"
#include "FakePrompts.h"
#include "FindChild.h"
#include "TestRun.h"
#include "core/LanguageTexts.h"
#include "core/SlotQueries.h"
#include "core/UserDatabase.h"
#include "core/forms/BrandInputDialog.h"
#include "main/forms/AssignSourceDialog.h"
#include "main/forms/CodeSourceActions.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/KeySelectorDialog.h"
#include "main/forms/MacroGridWidget.h"
#include "main/forms/MacroKeysDialog.h"
#include "main/forms/MacroStepsDialog.h"
#include "main/forms/MainWindow.h"
#include "mkdata/ModelSource.h"
#include "mkdata/SourceDocument.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace ir;
using namespace ir::main;
using namespace ir::main::forms;
using ir::main::test::AppCopy;

namespace fs = std::filesystem;

namespace {

// The window's side of the macro grid in a test's hands: the sent step recorded, the choosers'
// answers set beforehand.
class StandInSources : public ir::main::controllers::MacroGridSources {
  public:
    // The comma operator stores both values, so a single call records the slot and key of the step
    // that was sent.
    void sendTest(std::int32_t slot, std::int32_t key) override { sentSlot = slot, sentKey = key; }
    // Hands back whatever the test put into code beforehand; left unset, it is an empty optional.
    std::optional<ChosenCode> chooseCode() override { return code; }
    std::optional<MacroSlotCode> chooseWholeCode() override { return wholeCode; }
    // Always false.
    bool learningNow() const override { return false; }

    // -1 in either field means no step has been sent yet.
    std::int32_t sentSlot = -1;
    std::int32_t sentKey = -1;
    std::optional<ChosenCode> code;
    std::optional<MacroSlotCode> wholeCode;
};

// Parses the named model file from the data set's models folder and returns only its model id. The
// tests use it to pick a model for selectModel.
std::uint16_t ModelIdOf(const char* file) {
    const auto path = fs::path(IR_DATA_SRC_DIR) / "models" / file;
    return mkdata::ReadModelSource(mkdata::ReadSourceFile(path.string()), path.string()).modelId;
}

class MacroFormsTest : public ::testing::Test {
  protected:
    // Every test starts from the same state: the run is loaded from the application copy, and the
    // window is built with the macro model selected. HistoryMark is zeroed so that a later -1
    // shows an edit happened. The prompts are cleared so that told() holds only the test's own
    // messages.
    void SetUp() override {
        ir::main::test::LoadRun(run_.context(), app_.path());
        run_.context().core().UsbMode = 0;
        // The window stays hidden: the grid and dialogs are driven directly.
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        // A failed load stops the test here and prints the window's load error.
        ASSERT_TRUE(window_->selectModel(ModelIdOf("nv-macro8.model"), true, false))
            << window_->lastLoadError();
        project().HistoryMark = 0;
        prompts_.clear();
    }
    // The key selector's answer, each time it is shown.
    void answerSelector(std::function<bool(KeySelectorDialog&)> answer) {
        // Every dialog shown through the prompts gets this answer. Any dialog that is not a
        // KeySelectorDialog is refused, and the selector's return value decides acceptance.
        prompts_.standingDialog = [answer = std::move(answer)](QDialog& shown) {
            auto* selector = qobject_cast<KeySelectorDialog*>(&shown);
            return selector != nullptr && answer(*selector);
        };
    }
    // The messages the fake prompts have recorded so far, oldest first. Tests count them to see
    // whether a refusal was reported.
    std::vector<std::string> told() const { return prompts_.messages(); }
    // The window was built over the run's context and devices, so it is destroyed before the run
    // is ended.
    void TearDown() override {
        window_.reset();
        run_.end();
    }
    // A reference to the current code info. Tests edit it in place and compare whole copies with
    // == to prove nothing was written.
    core::Project& project() { return run_.context().project().CurrCodeInfo; }
    std::int32_t lib(const char* id) {
        return engine::FindProtocolIn(run_.context().engine().ProtocolLib, id);
    }
    // Fills one slot key with a protocol, its library index, a source name and a first parameter.
    // Params is reset first, so every other parameter is zero.
    void putCode(std::size_t slot, std::size_t k, const char* id, const char* source, std::int32_t p0 = 1) {
        core::SlotKey& key = project().SlotKeys[slot][k];
        key.LibIndex = lib(id);
        key.ProtocolId = id;
        key.Source = source;
        key.Params = {};
        key.Params[0] = p0;
    }
    // Returns an empty string when the cell has no item, so an absent cell compares equal to "".
    static std::string cell(QTableWidget* grid, int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item != nullptr ? item->text().toStdString() : std::string();
    }
    // Declared before window_, so the run outlives the window even without TearDown's explicit
    // reset.
    ir::main::test::TestRun run_;
    AppCopy app_;
    ir::fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
};

} // namespace

// The expectations below imply a mapping: step s of tab t is slot 1's key t + 8 × (s − 1). For
// example, tab 0 steps 1 to 3 are keys 0, 8 and 16, and tab 7 step 4 is key 31.
TEST_F(MacroFormsTest, TheMacroGridSitsInTheLowerAreaWithTheFixedSteps) {
    MacroGridWidget* grid = window_->macroGrid();
    ASSERT_NE(grid, nullptr);
    // The grid is placed inside the window's pnlPage2 panel.
    EXPECT_EQ(grid->parentWidget(), window_->findChild<QWidget*>(QStringLiteral("pnlPage2")));
    ASSERT_EQ(grid->tabs()->count(), 8);
    EXPECT_EQ(grid->tabs()->tabText(7), "ALL OFF");
    grid->tabs()->setCurrentIndex(7);
    // macfixed.txt: ALL OFF (key id 64) sends TV, satellite and amplifier power.
    QTableWidget* table = grid->grid();
    EXPECT_EQ(cell(table, 0, kMacColSource), "TV POWER");
    EXPECT_EQ(cell(table, 0, kMacColProtocol), "PID0003");
    EXPECT_EQ(cell(table, 2, kMacColSource), "AMP POWER");
    // Fixed steps from macfixed.txt cannot be edited, while step 4 of ALL OFF stays open to the
    // user.
    EXPECT_FALSE(table->item(0, kMacColSource)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(table->item(3, kMacColSource)->flags() & Qt::ItemIsEditable);
    // Slot 1's key 7 is step 1 of tab 7, so the fixed ALL OFF step already counts as assigned.
    EXPECT_TRUE(core::IsKeyAssigned(project(), 1, 7));
    EXPECT_EQ(grid->currentTab(), 7);
    auto* macroMenu = window_->findChild<QAction*>("mnuMacButtons");
    ASSERT_NE(macroMenu, nullptr);
    // The same action object is checked again after the model switch; it is disabled rather than
    // removed.
    EXPECT_TRUE(macroMenu->isEnabled());

    // A model without macro keys has no macro grid and no macro key dialog.
    ASSERT_TRUE(window_->selectModel(ModelIdOf("nv-tv1.model"), true, false)) << window_->lastLoadError();
    EXPECT_EQ(window_->macroGrid(), nullptr);
    EXPECT_FALSE(macroMenu->isEnabled());
}

TEST_F(MacroFormsTest, TypingInTheGridEditsTheSlotAndRefusalsSayWhy) {
    MacroGridWidget* grid = window_->macroGrid();
    ASSERT_NE(grid, nullptr);
    QTableWidget* table = grid->grid();
    // A bare number is completed to a full protocol id, "0051" becoming "PID0051", both in the
    // slot and in the cell.
    table->item(1, kMacColProtocol)->setText("0051"); // step 2 of M1: slot key 8
    EXPECT_EQ(project().SlotKeys[1][8].ProtocolId, "PID0051");
    EXPECT_EQ(cell(table, 1, kMacColProtocol), "PID0051");
    // Any accepted edit marks the history with -1.
    EXPECT_EQ(project().HistoryMark, -1);
    EXPECT_FALSE(table->isColumnHidden(kMacColFirstParam));
    // A parameter that does not read as a number is refused. Exactly one message is recorded, it
    // quotes the typed text, and the key's parameter keeps its old value of 0.
    table->item(1, kMacColFirstParam)->setText("1G");
    ASSERT_EQ(told().size(), 1u);
    EXPECT_NE(told()[0].find("1G"), std::string::npos);
    EXPECT_EQ(project().SlotKeys[1][8].Params[0], 0);
    // The text is read as hex. 0x80000001 does not fit a positive int32, so the stored value is
    // that bit pattern, a negative number.
    table->item(1, kMacColFirstParam)->setText("80000001");
    EXPECT_EQ(project().SlotKeys[1][8].Params[0], static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ(cell(table, 1, kMacColFirstParam).back(), '1');
    // An id missing from the protocol library is refused with a second message. Step 3 (key 16)
    // stays empty, with LibIndex -1, and its cell is cleared.
    table->item(2, kMacColProtocol)->setText("PID9999");
    EXPECT_EQ(told().size(), 2u);
    EXPECT_EQ(project().SlotKeys[1][16].LibIndex, -1);
    EXPECT_EQ(cell(table, 2, kMacColProtocol), "");
}

TEST_F(MacroFormsTest, CellButtonsTakeKeysFromSlotsAndCodes) {
    // Slot 0's key 0 gets a code so that copy mode has one key to list.
    putCode(0, 0, "PID0003", "Power", 0x15);
    MacroGridWidget* grid = window_->macroGrid();
    ASSERT_NE(grid, nullptr);
    StandInSources sources;
    grid->setSources(&sources);
    // Copy from a slot: the selector lists slot 0's keys with codes; the user takes the first.
    answerSelector([](KeySelectorDialog& selector) {
        EXPECT_TRUE(selector.model().copyMode());
        // Refusing when the list is empty makes the copy fail visibly instead of accepting a
        // missing row.
        if (selector.grid()->rowCount() < 1) return false;
        selector.grid()->setCurrentCell(0, 1);
        return true;
    });
    // pressCopy, pressTest and pressLibrary take step numbers counted from 1, so step 1 writes
    // slot 1's key 0.
    grid->pressCopy(1);
    // The copied key's name gains the source slot's name in parentheses.
    EXPECT_EQ(project().SlotKeys[1][0].Source, "Power(TV)");
    EXPECT_EQ(project().HistoryMark, -1);
    // Testing step 1 goes through the sources' sendTest with slot 1 and key 0.
    grid->pressTest(1);
    EXPECT_EQ(sources.sentSlot, 1);
    EXPECT_EQ(sources.sentKey, 0);

    // A key of a code: the chooser hands a list, the selector picks its second key.
    ChosenCode code;
    code.label = "Acme / R1";
    core::CodeKey key;
    key.Name = "MUTE";
    key.LibIndex = lib("PID0051");
    key.Params = {8, 0xF7, 0xD};
    // An empty first key makes the selector's row 1 the one that matters. Step 2, key 8, receives
    // MUTE with its third parameter 0xD.
    code.keys = {core::CodeKey{}, key};
    sources.code = code;
    answerSelector([](KeySelectorDialog& selector) {
        EXPECT_EQ(selector.findChild<QLabel*>("labRemote")->text(), "Acme / R1");
        selector.grid()->setCurrentCell(1, 1);
        return true;
    });
    grid->pressLibrary(2);
    EXPECT_EQ(project().SlotKeys[1][8].Source, "MUTE");
    EXPECT_EQ(project().SlotKeys[1][8].Params[2], 0xD);
    // Cancelled selector: nothing changes.
    answerSelector([](KeySelectorDialog&) { return false; });
    grid->pressLibrary(3);
    EXPECT_EQ(project().SlotKeys[1][16].LibIndex, -1);

    // Shown again, the filled steps are read-only; their buttons stay and still replace them.
    grid->pageToGrid();
    // Model rows count from 1, so row(2) is step 2, which became read-only once filled.
    ASSERT_FALSE(grid->model().row(2).editable);
    // The library and copy buttons of both filled steps are still present as cell widgets.
    for (const int c : {static_cast<int>(kMacColLibrary), static_cast<int>(kMacColCopy)}) {
        EXPECT_NE(grid->grid()->cellWidget(0, c), nullptr) << c;
        EXPECT_NE(grid->grid()->cellWidget(1, c), nullptr) << c;
    }
    key.Params = {8, 0xF7, 0xE};
    code.keys = {core::CodeKey{}, key};
    sources.code = code;
    answerSelector([](KeySelectorDialog& selector) {
        selector.grid()->setCurrentCell(1, 1);
        return true;
    });
    // Pressing the library button on a read-only step still replaces its code, here from 0xD to
    // 0xE. The cell shows the new value as two hex digits.
    grid->pressLibrary(2);
    EXPECT_EQ(project().SlotKeys[1][8].Params[2], 0xE);
    EXPECT_EQ(cell(grid->grid(), 1, kMacColFirstParam + 2), "0E");
}

TEST_F(MacroFormsTest, ExportImportAndWholeCodeThroughTheToolbar) {
    MacroGridWidget* grid = window_->macroGrid();
    ASSERT_NE(grid, nullptr);
    const auto file = app_.path() / "steps.txt";
    // Every file dialog answers with this path, and every other dialog is accepted, including the
    // slot information dialog the export shows first.
    prompts_.standingFile = file;
    // The export is the key grids': the slot information (taken as it is) first, then the file.
    prompts_.standingDialog = [](QDialog&) { return true; };
    putCode(1, 0, "PID0051", "first", 0x12);
    grid->exportFile();
    ASSERT_TRUE(fs::exists(file));
    // A successful export reports nothing.
    EXPECT_TRUE(told().empty());

    // Emptying the key and zeroing the history lets the import's effect on both be seen.
    project().SlotKeys[1][0] = {};
    project().HistoryMark = 0;
    grid->importFile();
    EXPECT_EQ(project().SlotKeys[1][0].Source, "first");
    EXPECT_EQ(project().SlotKeys[1][0].Params[0], 0x12);
    EXPECT_EQ(project().HistoryMark, -1);
    EXPECT_EQ(cell(grid->grid(), 0, kMacColSource), "first");

    // A file that does not read: a message, and the slot as it was.
    const core::Project before = project();
    prompts_.standingFile = app_.path() / "missing.txt";
    grid->importFile();
    ASSERT_EQ(told().size(), 1u);
    // A missing file is reported with this exact text.
    EXPECT_EQ(told()[0], "File error code: -255");
    EXPECT_TRUE(project() == before);
    // Cancelled file dialog: nothing.
    prompts_.standingFile.reset();
    grid->importFile();
    EXPECT_EQ(told().size(), 1u);

    // The whole code's only key has KeyIndex 8 and lands in step 2. The imported key 0 is emptied,
    // so the whole code replaces the slot, and the code's brand becomes slot 1's brand.
    MacroSlotCode code;
    core::CodeKey key;
    key.Name = "WHOLE";
    key.LibIndex = lib("PID0051");
    key.KeyIndex = 8;
    code.keys = {key};
    code.brand = "Acme";
    StandInSources sources;
    sources.wholeCode = code;
    grid->setSources(&sources);
    grid->chooseWholeCode();
    EXPECT_EQ(project().SlotKeys[1][0].LibIndex, -1);
    EXPECT_EQ(cell(grid->grid(), 1, kMacColSource), "WHOLE");
    EXPECT_EQ(project().Brand[1], "Acme");
}

// The macro grid's toolbar is the key grid's: the lower grid's editing mode and its switch, Select
// All, and export, "Add to my database" and upload done over the steps' slot as for a key grid.
TEST_F(MacroFormsTest, TheToolbarIsTheKeyGridsOverTheSteps) {
    MacroGridWidget* grid = window_->macroGrid();
    ASSERT_NE(grid, nullptr);
    // Looks up a toolbar action of the grid by its object name.
    const auto act = [grid](const char* name) { return grid->findChild<QAction*>(QLatin1String(name)); };
    // Every action must exist before the loops below dereference them.
    for (const char* name : {"actFarLearn", "RzToolButton6", "RzToolButton7", "actvSaveBase", "actUpload",
                             "EditSelectAll1", "RzToolButton9", "RzToolButton10"})
        ASSERT_NE(act(name), nullptr) << name;

    // For each mode, the lower grid's mode is set and the model reselected. The macro grid then
    // takes that mode, and the admin-only actions are visible only in admin mode, while
    // RzToolButton10 shows only outside it.
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        window_->lowerGrid()->setAdminMode(on);
        ASSERT_TRUE(window_->selectModel(ModelIdOf("nv-macro8.model"), false, false));
        EXPECT_EQ(grid->adminMode(), on);
        for (const char* name : {"actvSaveBase", "actUpload", "actMoveUp", "actLearned", "RzToolButton7"})
            EXPECT_EQ(act(name)->isVisible(), on) << name;
        EXPECT_EQ(act("RzToolButton10")->isVisible(), !on);
    }
    // The two switch buttons flip the mode back and forth directly.
    act("RzToolButton9")->trigger();
    EXPECT_FALSE(grid->adminMode());
    act("RzToolButton10")->trigger();
    EXPECT_TRUE(grid->adminMode());

    // Select All covers every step row and every column from the step column to the last, in a
    // single range.
    act("EditSelectAll1")->trigger();
    const auto ranges = grid->grid()->selectedRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].topRow(), 0);
    EXPECT_EQ(ranges[0].bottomRow(), kMacroStepCount - 1);
    EXPECT_EQ(ranges[0].leftColumn(), kMacColStep);
    EXPECT_EQ(ranges[0].rightColumn(), kMacColCount - 1);

    prompts_.clear();
    // Every question is answered Yes. The slot information dialog is filled with device, brand and
    // model, and any other dialog is refused.
    prompts_.standingAnswer = core::forms::PromptAnswer::Yes;
    prompts_.standingDialog = [](QDialog& shown) {
        auto* info = qobject_cast<core::forms::BrandInputDialog*>(&shown);
        if (info == nullptr) return false;
        ir::fakes::findChildNamed<QLineEdit>(info, "iptcmbDev")->setText("TV");
        ir::fakes::findChildNamed<QLineEdit>(info, "iptedtBrand")->setText("Acme");
        ir::fakes::findChildNamed<QLineEdit>(info, "iptedtModel")->setText("MAC-1");
        return true;
    };
    const auto file = app_.path() / "macro.txt";
    prompts_.standingFile = file;
    // Key 35 is step 5 of tab 3 (M4), near the top of the 0 to 39 range.
    putCode(1, 35, "PID0051", "last of M4", 0x21);
    // The export fills slot 1's brand and model from the dialog and writes the file without any
    // message.
    act("RzToolButton1")->trigger();
    EXPECT_EQ(project().Brand[1], "Acme");
    EXPECT_EQ(project().Model[1], "MAC-1");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(told().empty()) << told().front();
    // Keys 0 to 39 go out under their own index: the step comes back in its place.
    project().SlotKeys[1][35] = {};
    grid->importFile();
    EXPECT_EQ(project().SlotKeys[1][35].Source, "last of M4");
    EXPECT_EQ(project().SlotKeys[1][35].Params[0], 0x21);

    // Saving to the database reports message 25. Afterwards the user database holds an entry with
    // the brand and model entered above.
    act("actvSaveBase")->trigger();
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0], core::GetLangMessage(run_.context().core(), 25));
    core::UserCodeSets items;
    ASSERT_EQ(run_.context().userDatabase().LoadMyDatabase(items), core::MyDatabaseResult::Ok);
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const core::UserCodeSet& item) {
        return item.Brand == "Acme" && item.Model == "MAC-1";
    }));

    // An upload is only for steps edited by hand.
    project().SlotState[1] = core::kSlotFactoryOrEmpty;
    act("actUpload")->trigger();
    ASSERT_EQ(told().size(), 2u);
    EXPECT_EQ(told()[1], core::GetLangMessage(run_.context().core(), 23));
}

TEST_F(MacroFormsTest, ALearnedCodeGoesOnlyIntoAnEditableStepAndTheRowMovesOn) {
    MacroGridWidget* grid = window_->macroGrid();
    ASSERT_NE(grid, nullptr);
    // Tab 7, step 1: a fixed step of ALL OFF.
    grid->selectTab(7, 1); // ALL OFF: steps 1 .. 3 are fixed
    core::CodeKey learned;
    learned.Name = "Learned";
    learned.Wave = {38000, {9000, -4500, 560, -560}};
    const core::SlotKey fixed = project().SlotKeys[1][7];
    // Storing into a fixed step leaves key 7 exactly as it was but still moves the current row on,
    // to 2.
    grid->storeLearned(learned);
    EXPECT_TRUE(project().SlotKeys[1][7] == fixed);
    EXPECT_EQ(grid->currentRow(), 2);
    // Step 4 of tab 7 is key 7 + 8 × 3 = 31. The wave is stored per slot under that key, and the
    // grid's row 3 shows PIDAUTO.
    grid->setCurrentRow(4);
    grid->storeLearned(learned);
    EXPECT_EQ(project().SlotKeys[1][31].Source, "Learned");
    EXPECT_EQ(project().SlotWaves[1].at(31).carrierHz, 38000);
    EXPECT_EQ(cell(grid->grid(), 3, kMacColProtocol), "PIDAUTO");
    EXPECT_EQ(grid->currentRow(), 5);
    // At the last step the row stays where it is.
    grid->storeLearned(learned);
    EXPECT_EQ(grid->currentRow(), 5) << "not past the last step";
}

TEST_F(MacroFormsTest, ThePictureSelectsAMacroTab) {
    MacroGridWidget* grid = window_->macroGrid();
    ASSERT_NE(grid, nullptr);
    // Tab 3 with step 2 current. The step column numbers its rows from 1.
    grid->selectTab(3, 2);
    EXPECT_EQ(grid->tabs()->currentIndex(), 3);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(cell(grid->grid(), 0, kMacColStep), "1");
}

TEST_F(MacroFormsTest, KeySelectorOkCancelAndEscape) {
    core::CodeKey a, b;
    a.Name = "POWER";
    a.KeyIndex = 12;
    b.Name = "MUTE";
    b.KeyIndex = 20;
    struct Case {
        const char* what;
        std::function<void(KeySelectorDialog&)> act;
        int result;
    };
    // Button3 is OK and Button4 is Cancel. The double click is emitted straight on the grid's
    // signal.
    const Case cases[] = {
        {"ok", [](KeySelectorDialog& d) { d.findChild<QPushButton*>("Button3")->click(); },
         QDialog::Accepted},
        {"double click", [](KeySelectorDialog& d) { emit d.grid()->cellDoubleClicked(1, 1); },
         QDialog::Accepted},
        {"cancel", [](KeySelectorDialog& d) { d.findChild<QPushButton*>("Button4")->click(); },
         QDialog::Rejected},
        {"escape", [](KeySelectorDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
    };
    // Each case uses a fresh dialog, opened without a modal loop, with row 1 current before the
    // action.
    for (const Case& c : cases) {
        KeySelectorDialog dialog(run_.context().core());
        dialog.setKeys({a, b}, "Brand / Model");
        dialog.open();
        dialog.grid()->setCurrentCell(1, 1);
        c.act(dialog);
        EXPECT_EQ(dialog.result(), c.result) << c.what;
        EXPECT_FALSE(dialog.isVisible()) << c.what;
        // chosenIndex follows the current row even when the dialog was rejected.
        EXPECT_EQ(dialog.chosenIndex(), 1) << c.what;
    }
    // An empty list cannot be accepted.
    KeySelectorDialog empty(run_.context().core());
    empty.setKeys({}, "");
    empty.open();
    empty.findChild<QPushButton*>("Button3")->click();
    EXPECT_TRUE(empty.isVisible());
    EXPECT_FALSE(empty.chosenIndex().has_value());
}

// Slot 1's key 38 gets a code, so copy mode has a second slot with a key to show.
TEST_F(MacroFormsTest, KeySelectorCopyModeCarriesTheSlot) {
    putCode(0, 0, "PID0003", "Power");
    putCode(1, 38, "PID0051", "Learned"); // M2, a learnable key
    KeySelectorDialog dialog(run_.context().core());
    // In copy mode the combo lists the slots. Choosing slot 1 shows only its keys that hold a
    // code, here just key 38.
    dialog.setCopyMode(project());
    auto* combo = dialog.findChild<QComboBox*>("ComboBox1");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "TV LEARN");
    combo->setCurrentIndex(1);
    ASSERT_EQ(dialog.grid()->rowCount(), 1);
    EXPECT_EQ(cell(dialog.grid(), 0, 1), "Learned");
    dialog.open();
    dialog.grid()->setCurrentCell(0, 1);
    dialog.findChild<QPushButton*>("Button3")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The result carries the slot, and the key's own index rather than its row.
    EXPECT_EQ(dialog.chosenSlot(), 1);
    EXPECT_EQ(dialog.chosenIndex(), 38);
}

// Two source keys and two rows to assign them to; no row is assigned yet.
TEST_F(MacroFormsTest, AssignSourceNeedsAnAssignmentBeforeOk) {
    AssignSourceDialog dialog(run_.context().core());
    dialog.setPrompts(prompts_);
    dialog.model().setSourceKeys({"POWER", "MUTE"});
    dialog.model().addRow("M1", 48);
    dialog.model().addRow("M2", 49);
    dialog.refresh();
    dialog.open();
    // OK with nothing assigned keeps the dialog open and reports message 14.
    dialog.findChild<QPushButton*>("Button3")->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0], core::GetLangMessage(run_.context().core(), 14));
    dialog.sourceList()->setCurrentRow(1);
    dialog.grid()->setCurrentCell(1, 0);
    // Double-clicking source row 1 assigns MUTE to the current grid row. The grid's column 3 shows
    // the source's index, 1.
    emit dialog.sourceList()->itemDoubleClicked(dialog.sourceList()->item(1));
    EXPECT_EQ(cell(dialog.grid(), 1, 1), "MUTE");
    EXPECT_EQ(cell(dialog.grid(), 1, 3), "1");
    dialog.findChild<QPushButton*>("Button3")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.model().rows()[1].assignedIndex, 1);
    // Cancel and Escape close without OK.
    for (const bool escape : {false, true}) {
        AssignSourceDialog other(run_.context().core());
        other.open();
        if (escape)
            QTest::keyClick(&other, Qt::Key_Escape);
        else
            other.findChild<QPushButton*>("Button4")->click();
        EXPECT_EQ(other.result(), QDialog::Rejected);
        EXPECT_FALSE(other.isVisible());
    }
}

TEST_F(MacroFormsTest, MacroStepsDialogWritesOnlyOnOk) {
    putCode(0, 0, "PID0003", "Power", 0x15);
    // Key 37 is M1 in slot 0. The steps dialog reads step r from slot r's key 37.
    const std::int32_t macroKey = 37; // M1
    const core::Project before = project();
    struct Case {
        const char* what;
        bool escape;
    };
    for (const Case& c : {Case{"cancel", false}, Case{"escape", true}}) {
        // The dialog works on the same project object that project() returns, so the comparison
        // with before shows whether anything was written.
        MacroStepsDialog dialog(run_.context().project().CurrCodeInfo, run_.context().core(), macroKey);
        dialog.open();
        dialog.enabledBox()->setChecked(true);
        dialog.sourceList()->setCurrentRow(0);
        dialog.grid()->setCurrentCell(0, 1);
        // Taking source row 0 puts "TV\Power" (slot name and key name) into step 1, and the
        // current row moves to the next step.
        dialog.takeCurrent();
        EXPECT_EQ(cell(dialog.grid(), 0, 1), "TV\\Power") << c.what;
        EXPECT_EQ(dialog.grid()->currentRow(), 1) << c.what;
        if (c.escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.findChild<QPushButton*>("Button4")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.what;
        EXPECT_TRUE(project() == before) << c.what;
    }

    MacroStepsDialog dialog(run_.context().project().CurrCodeInfo, run_.context().core(), macroKey);
    dialog.setPrompts(prompts_);
    dialog.open();
    dialog.enabledBox()->setChecked(true);
    // OK while no step holds a code reports message 68, captioned "Info". The dialog stays open
    // and the project stays unchanged.
    dialog.findChild<QPushButton*>("Button3")->click();
    ASSERT_EQ(told().size(), 1u) << "no step holds a code";
    EXPECT_EQ(told()[0], core::GetLangMessage(run_.context().core(), 68));
    EXPECT_EQ(prompts_.shown.back().caption, "Info");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(project() == before);

    dialog.sourceList()->setCurrentRow(0);
    dialog.grid()->setCurrentCell(0, 1);
    dialog.takeCurrent();
    // A delay that is not a number is refused with a message, and the cell falls back to 500.
    dialog.grid()->item(0, 2)->setText("x1");
    ASSERT_EQ(told().size(), 2u) << "a delay that is no number";
    EXPECT_EQ(cell(dialog.grid(), 0, 2), "500");
    dialog.grid()->item(0, 2)->setText("750");
    // OK writes step 1's source, the delay and the enabled flag into slot 0's key 37, and marks
    // the history.
    dialog.findChild<QPushButton*>("Button3")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(project().SlotKeys[0][macroKey].Source, "TV\\Power");
    EXPECT_EQ(project().SlotKeys[0][macroKey].MacroDelay, 750);
    EXPECT_EQ(project().SlotKeys[0][macroKey].MacroEnabled, 1);
    EXPECT_EQ(project().HistoryMark, -1);
}

TEST_F(MacroFormsTest, MacroStepsDialogClearsAMacroWhenEveryStepIsCleared) {
    const std::int32_t macroKey = 37; // M1
    // Steps 1 and 2 of M1 sit in slots 0 and 1 under the same key 37, with the macro enabled.
    putCode(0, macroKey, "PID0003", "TV\\Power", 0x15);
    putCode(1, macroKey, "PID0003", "TV\\Mute", 0x16);
    project().SlotKeys[0][macroKey].MacroEnabled = 1;
    MacroStepsDialog dialog(run_.context().project().CurrCodeInfo, run_.context().core(), macroKey);
    dialog.setPrompts(prompts_);
    dialog.open();
    ASSERT_EQ(cell(dialog.grid(), 1, 1), "TV\\Mute");
    // Unlike an OK with nothing entered, an OK after clearing every step reports nothing. It
    // empties both keys and turns the macro off.
    dialog.clearAll();
    dialog.findChild<QPushButton*>("Button3")->click();
    EXPECT_TRUE(told().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(project().SlotKeys[0][macroKey].LibIndex, -1);
    EXPECT_EQ(project().SlotKeys[1][macroKey].LibIndex, -1);
    EXPECT_EQ(project().SlotKeys[0][macroKey].MacroEnabled, 0);
}

TEST_F(MacroFormsTest, MacroKeysDialogWritesOnlyOnOk) {
    putCode(0, 0, "PID0003", "Power", 0x15);
    const core::Project before = project();
    // Shared edits: protocol "0051" on model row 1, hex parameter "ab" in column 5, and source row
    // 0 copied into model row 2. The model rows 1 to 3 are keys 0, 8 and 16 of slot 1.
    const auto edit = [](MacroKeysDialog& dialog) {
        dialog.open();
        dialog.grid()->item(0, 2)->setText("0051");
        dialog.grid()->item(0, 5)->setText("ab");
        dialog.sourceList()->setCurrentRow(0);
        dialog.grid()->setCurrentCell(1, 1);
        dialog.copyFromList();
    };
    for (const bool escape : {false, true}) {
        MacroKeysDialog dialog(run_.context().project().CurrCodeInfo, run_.context().engine().ProtocolLib,
                               run_.context().core());
        edit(dialog);
        // The edits reach the dialog's model at once; only OK writes them to the project.
        EXPECT_EQ(dialog.model().row(1).protocolId, "PID0051");
        EXPECT_EQ(dialog.model().row(2).source, "Power");
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.findChild<QPushButton*>("btnCancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(project() == before) << (escape ? "escape" : "cancel");
    }
    MacroKeysDialog dialog(run_.context().project().CurrCodeInfo, run_.context().engine().ProtocolLib,
                           run_.context().core());
    ASSERT_EQ(dialog.macroTabs()->count(), 8);
    edit(dialog);
    // Prompts are set after the edits, which report nothing.
    dialog.setPrompts(prompts_);
    answerSelector([](KeySelectorDialog& selector) {
        selector.grid()->setCurrentCell(0, 1);
        return selector.grid()->rowCount() > 0;
    });
    // Choosing from the slot for row 3 goes through the selector and brings in the copied name
    // "Power(TV)".
    dialog.chooseFromSlot(3);
    EXPECT_EQ(dialog.model().row(3).source, "Power(TV)");
    dialog.findChild<QPushButton*>("btnOk")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(project().SlotKeys[1][0].ProtocolId, "PID0051");
    // "ab" in column 5 was read as hex into the first parameter.
    EXPECT_EQ(project().SlotKeys[1][0].Params[0], 0xAB);
    EXPECT_EQ(project().SlotKeys[1][8].Source, "Power");
    EXPECT_EQ(project().SlotKeys[1][16].Source, "Power(TV)");
    EXPECT_EQ(project().HistoryMark, -1);
}

// The code buttons of Mac. Buttons Setting open the window's code chooser: the key picked from the
// chosen code becomes the step, its source naming the code.
TEST_F(MacroFormsTest, MacroKeysDialogsCodeButtonTakesAKeyThroughTheWindowsChooser) {
    // The chooser's answer: a My Database code Acme / R1 with a single MUTE key.
    library::ChooserResult chosen;
    chosen.tab = library::ChooserTab::MyDatabase;
    chosen.brand = "Acme";
    chosen.model = "R1";
    core::CodeKey key;
    key.Name = "MUTE";
    key.LibIndex = lib("PID0051");
    key.Params = {8, 0xF7, 0xD};
    chosen.keys = {key};
    int choosers = 0;
    // The first function answers the code chooser and counts how often it is shown. The second
    // answers the selector with row 0. The macro keys dialog is answered by pressing step 2's code
    // button and then OK.
    prompts_.standingDialog = ir::main::test::answeringChooser(
        [&](library::forms::CodeChooserDialog&) {
            ++choosers;
            return chosen;
        },
        [](QDialog& dialog) {
            if (auto* selector = qobject_cast<KeySelectorDialog*>(&dialog)) {
                selector->grid()->setCurrentCell(0, 1);
                return true;
            }
            auto* keys = qobject_cast<MacroKeysDialog*>(&dialog);
            if (keys == nullptr) return false;
            ir::fakes::findChildNamed<QPushButton>(*keys, "btnCode_2")->click();
            ir::fakes::findChildNamed<QPushButton>(*keys, "btnOk")->click();
            return keys->result() == QDialog::Accepted;
        });
    ir::fakes::findChildNamed<QAction>(*window_, "mnuMacButtons")->trigger();
    EXPECT_EQ(choosers, 1);
    // Step 2 (key 8) takes the key with its parameters, its source naming the key followed by
    // brand / model in parentheses.
    EXPECT_EQ(project().SlotKeys[1][8].Source, "MUTE(Acme / R1)");
    EXPECT_EQ(project().SlotKeys[1][8].LibIndex, lib("PID0051"));
    EXPECT_EQ(project().SlotKeys[1][8].Params[2], 0xD);
}

// Pictures of each form in both languages for a person to look at; runs only with IR_SHOTS_DIR.
TEST_F(MacroFormsTest, Screenshots) {
    const char* folder = std::getenv("IR_SHOTS_DIR");
    // Without the folder the test is skipped, so ordinary runs produce no pictures.
    if (folder == nullptr) GTEST_SKIP() << "IR_SHOTS_DIR not set";
    fs::create_directories(folder);
    putCode(0, 0, "PID0003", "Power", 0x15);
    putCode(0, 4, "PID0051", "Volume up", 0x10);
    // Language 1 gives the _en pictures and language 2 the _zh pictures. The language texts are
    // reset after LangIndex changes, before any form of that pass is built.
    for (const int language : {1, 2}) {
        run_.context().core().LangIndex = static_cast<std::uint8_t>(language);
        run_.context().core().LanguageTexts.reset();
        const std::string suffix = language == 1 ? "_en.png" : "_zh.png";
        // The short wait gives the shown widget time to paint before it is grabbed. A failed save
        // aborts only this lambda, not the loop.
        const auto save = [&](QWidget& w, const char* name) {
            QTest::qWait(50);
            ASSERT_TRUE(w.grab().save(QString::fromStdString((fs::path(folder) / (name + suffix)).string())));
        };
        {
            // A standalone grid, outside the window, filled by buildMacroTabs and pageToGrid
            // before its tabs and cells are used. Each form sits in its own block, so it is
            // destroyed before the next one is made.
            MacroGridWidget grid(run_.context(), run_.devices());
            grid.buildMacroTabs();
            grid.pageToGrid();
            grid.tabs()->setCurrentIndex(7);
            // Step 4 of ALL OFF is editable, so the typed protocol appears next to the fixed
            // steps.
            grid.grid()->item(3, kMacColProtocol)->setText("PID0045");
            grid.resize(1100, 230);
            grid.show();
            save(grid, "macro_grid");
        }
        {
            MacroStepsDialog dialog(run_.context().project().CurrCodeInfo, run_.context().core(), 37);
            dialog.enabledBox()->setChecked(true);
            dialog.sourceList()->setCurrentRow(0);
            dialog.grid()->setCurrentCell(0, 1);
            dialog.takeCurrent();
            dialog.show();
            save(dialog, "macro_steps_dialog");
        }
        {
            KeySelectorDialog dialog(run_.context().core());
            // Copy mode lists the slots with the two codes of slot 0 put in above.
            dialog.setCopyMode(project());
            dialog.show();
            save(dialog, "key_selector_dialog");
        }
        {
            AssignSourceDialog dialog(run_.context().core());
            dialog.model().setSourceKeys({"POWER", "MUTE", "VOL+", "VOL-"});
            // One row arrives already assigned to POWER, and the second stays open.
            dialog.model().addRow("M1", 48, "POWER", 0);
            dialog.model().addRow("M2", 49);
            dialog.refresh();
            dialog.show();
            save(dialog, "assign_source_dialog");
        }
        {
            MacroKeysDialog dialog(run_.context().project().CurrCodeInfo, run_.context().engine().ProtocolLib,
                                   run_.context().core());
            // The same edits as the macro keys test: a protocol on row 1 and source row 0 copied
            // into row 2, with row 1 left current.
            dialog.grid()->item(0, 2)->setText("0051");
            dialog.sourceList()->setCurrentRow(0);
            dialog.grid()->setCurrentCell(1, 1);
            dialog.copyFromList();
            dialog.grid()->setCurrentCell(0, 1);
            dialog.show();
            save(dialog, "macro_keys_dialog");
        }
    }
}

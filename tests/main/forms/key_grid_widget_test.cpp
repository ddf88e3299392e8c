// The key grids in the main window over the shipped data set: the code-number entry and its test
// fills, hand edits and the close question, the toolbar, the language.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "core/LanguageTexts.h"
#include "core/ModelRecord.h"
#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/link/ProgrammerLink.h"
#include "main/controllers/ModelSwitch.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/MainWindow.h"
#include "main/models/CodeNumberShown.h"
#include "main/models/FixedCodeSets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace ir::main;
using namespace ir::main::grid;
using ir::core::forms::PromptAnswer;
using ir::fakes::FakePrompts;
using ir::main::forms::KeyGridWidget;
using ir::main::forms::MainWindow;
using ir::main::test::AppCopy;

namespace {

constexpr std::int64_t kDuo2 = 0x0102; // two tabs, learnable keys in the lower grid

// Each test gets a loaded run and a shown main window on kDuo2. Its prompts answer every question
// Yes unless a test changes standingAnswer.
class KeyGridWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ir::main::test::LoadRun(run_.context(), app_.path());
        prompts_.standingAnswer = PromptAnswer::Yes;
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        ASSERT_TRUE(window_->selectModel(kDuo2, true, false)) << window_->lastLoadError();
        // The window is shown and exposed so that visibility, focus and column widths behave as on
        // screen; several tests read them.
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    std::vector<std::string> messages() const { return prompts_.messages(); }
    // The grids' Yes/No questions, and the window's question before the slots are replaced.
    std::vector<std::string> questions() const {
        // Counts only questions without a Cancel button; the window's discard question, which has
        // one, is counted apart by discardQuestions.
        std::vector<std::string> out;
        for (const FakePrompts::Shown& s : prompts_.shown)
            if (s.kind == FakePrompts::Kind::Question && !s.withCancel) out.push_back(s.text);
        return out;
    }
    std::size_t discardQuestions() const {
        std::size_t n = 0;
        for (const FakePrompts::Shown& s : prompts_.shown)
            n += s.kind == FakePrompts::Kind::Question && s.withCancel ? 1 : 0;
        return n;
    }
    void TearDown() override {
        window_.reset();
        run_.end();
    }
    KeyGridWidget* upper() const { return window_->upperGrid(); }
    KeyGridWidget* lower() const { return window_->lowerGrid(); }
    ir::core::Project& project() const { return run_.context().project().CurrCodeInfo; }
    std::string text(std::int32_t n) const { return ir::core::GetLangMessage(run_.context().core(), n); }
    // The first row of the upper grid whose key holds a code; a code set fills only the keys of
    // its own functions. -1 when none.
    int firstCodedRow() const {
        for (int row = 0; row < upper()->model().rowCount(); ++row)
            if (!upper()->model().cellText(row, kProtocol).isEmpty()) return row;
        return -1;
    }

    ir::main::test::TestRun run_;
    AppCopy app_;
    FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(KeyGridWidgetTest, TheGridsShowTheTabsSlotsInTheWindowsAreas) {
    EXPECT_EQ(upper()->parentWidget(), window_->findChild<QWidget*>(QStringLiteral("pnlPage1")));
    EXPECT_EQ(lower()->parentWidget(), window_->findChild<QWidget*>(QStringLiteral("pnlPage2")));
    // On tab 0 the grids show slots 0 and 1; after switching to tab 1 they show slots 2 and 3.
    // Here the upper grid takes the even slot on both tabs.
    EXPECT_EQ(upper()->slot(), 0);
    EXPECT_EQ(lower()->slot(), 1);
    EXPECT_GT(upper()->model().rowCount(), 0);
    EXPECT_GT(lower()->model().rowCount(), 0);
    QHeaderView* header = upper()->table()->horizontalHeader();
    EXPECT_EQ(header->model()->headerData(kNumber, Qt::Horizontal).toString().toStdString(), text(36));
    // Parameter columns are numbered from 1: the column after kFirstParam is headed with text 109
    // followed by "2".
    EXPECT_EQ(header->model()->headerData(kFirstParam + 1, Qt::Horizontal).toString().toStdString(),
              text(109) + "2");
    window_->setCurrentTab(1);
    EXPECT_EQ(upper()->slot(), 2);
    EXPECT_EQ(lower()->slot(), 3);
    // Only the lower, learning grid shows the work mode.
    EXPECT_TRUE(lower()->workModeShown());
    EXPECT_FALSE(upper()->workModeShown());
}

TEST_F(KeyGridWidgetTest, ATestFillTypedInLowerCaseFillsEverySlotAndTheOtherGrid) {
    // A lone "z" finds no fill and is shown red. The full "zuvr" is accepted in lower case and
    // stored in upper case in every slot, whichever grid it was typed into.
    lower()->typeCode(QStringLiteral("z"));
    EXPECT_TRUE(lower()->codeShownRed());
    upper()->typeCode(QStringLiteral("zuvr"));
    for (std::int32_t s = 0; s < project().SlotCount; ++s)
        EXPECT_EQ(project().CodeNumber[static_cast<std::size_t>(s)], "ZUVR") << s;
    EXPECT_EQ(upper()->model().cellText(0, kProtocol), "PID0051");
    // The other grid was shown again: its rows show the test codes, its entry the fill.
    EXPECT_EQ(lower()->model().cellText(0, kProtocol), "PID0051");
    EXPECT_EQ(lower()->codeText(), "ZUVR");
    EXPECT_EQ(project().HistoryMark, -1);
}

TEST_F(KeyGridWidgetTest, KeystrokesThatFindNothingLeaveTheSlotUntilCommitted) {
    // "s12" loads a set, which gives a count of coded keys to compare against while the following
    // keystrokes find nothing.
    upper()->typeCode(QStringLiteral("s12"));
    const int codes = ir::core::CountSlotKeys(project(), 0);
    ASSERT_GT(codes, 0);
    EXPECT_FALSE(upper()->codeShownRed());
    // Each text, the empty one included, turns the entry red but leaves the slot's codes as they
    // were. Only commitCode empties the slot, and no question is asked because the loaded set was
    // never hand edited.
    for (const char* typed : {"9", "99", "", "S", "s99999"}) {
        upper()->typeCode(QString::fromLatin1(typed));
        EXPECT_TRUE(upper()->codeShownRed()) << typed;
        EXPECT_EQ(ir::core::CountSlotKeys(project(), 0), codes) << typed;
    }
    EXPECT_EQ(upper()->brandLabel(), "????");
    upper()->commitCode();
    EXPECT_EQ(ir::core::CountSlotKeys(project(), 0), 0);
    EXPECT_EQ(upper()->model().cellText(0, kProtocol), "");
    EXPECT_TRUE(questions().empty());
}

TEST_F(KeyGridWidgetTest, ASetTypedInTheLearningGridNamesTheKeysItLeavesOut) {
    // The set's keys that land on keys of the code grid are never programmed from the learning
    // slot: they are left out, and named once, when the entry is done.
    lower()->typeCode(QStringLiteral("s12"));
    EXPECT_TRUE(messages().empty());
    lower()->commitCode();
    // Every key that is neither learnable nor a macro must be unassigned in slot 1, the learning
    // grid's slot on tab 0.
    for (std::size_t k = 0; k < project().Keys.size(); ++k)
        if (project().Keys[k].Learnable == 0 && project().Keys[k].Kind != ir::core::kKeyKindMacro)
            EXPECT_FALSE(ir::core::IsKeyAssigned(project(), 1, static_cast<std::int64_t>(k)))
                << project().Keys[k].Name;
    ASSERT_EQ(messages().size(), 1u);
    // The message built with an empty key list is the fixed head. rfind(head, 0) == 0 checks that
    // it is a prefix, and the greater length shows that key names follow it.
    const std::string head =
        ir::core::GetLangMessage(run_.context().core(), ir::core::msg::kKeysNotPlacedOnLearning, {""});
    EXPECT_EQ(messages()[0].rfind(head, 0), 0u) << messages()[0];
    EXPECT_GT(messages()[0].size(), head.size()) << "the keys are named";
}

TEST_F(KeyGridWidgetTest, HandEditsMarkTheProjectAndAreAskedAbout) {
    upper()->typeCode(QStringLiteral("s12"));
    // Right after a code set is loaded, no discard question is shown.
    EXPECT_FALSE(window_->modelSwitch().confirmDiscardEdits());
    EXPECT_EQ(discardQuestions(), 0u) << "a loaded code set is no hand edit";
    // A typed parameter through the table's own editing.
    QTableView* table = upper()->table();
    const int row = firstCodedRow();
    ASSERT_GE(row, 0);
    // Goes through the view's editor so the edit takes the same path as a user's: open the editor,
    // type, then press Return.
    const QModelIndex cell = upper()->model().index(row, kFirstParam);
    ASSERT_TRUE(upper()->model().flags(cell) & Qt::ItemIsEditable);
    table->setCurrentIndex(cell);
    table->edit(cell);
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("7E"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits through a queued call
    const std::int32_t k = upper()->model().rowKeys()[static_cast<std::size_t>(row)];
    // "7E" is read as hex, which puts 0x7E in the key's first parameter, and the slot becomes
    // edited.
    EXPECT_EQ(project().SlotKeys[0][static_cast<std::size_t>(k)].Params[0], 0x7E);
    EXPECT_EQ(project().SlotState[0], ir::core::kSlotEdited);
    window_->modelSwitch().confirmDiscardEdits();
    // There is now exactly one discard question, the one with Cancel.
    EXPECT_EQ(discardQuestions(), 1u);

    // A test fill over hand-edited codes asks first; No keeps them and empties the entry.
    prompts_.standingAnswer = PromptAnswer::No;
    // kxqm typed in the lower grid would overwrite the upper slot as well. Answering No to text 17
    // keeps 0x7E and clears the lower entry.
    lower()->typeCode(QStringLiteral("kxqm"));
    ASSERT_EQ(questions().size(), 1u);
    EXPECT_EQ(questions()[0], text(17));
    EXPECT_EQ(project().SlotKeys[0][static_cast<std::size_t>(k)].Params[0], 0x7E);
    EXPECT_EQ(lower()->codeText(), "");
}

// Leaving the entry commits what was typed, and only that.
TEST_F(KeyGridWidgetTest, LeavingTheEntryCommitsOnlyATypedText) {
    upper()->typeCode(QStringLiteral("s12"));
    const int row = firstCodedRow();
    ASSERT_GE(row, 0);
    const std::int32_t k = upper()->model().rowKeys()[static_cast<std::size_t>(row)];
    // The parameter is changed through the model directly, not through the view, so no code entry
    // text is involved.
    ASSERT_FALSE(upper()->model().editCell(row, kFirstParam, QStringLiteral("7E")));
    auto* entry = upper()->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QFocusEvent out(QEvent::FocusOut);
    // Focus leaving an entry whose text was not retyped since the set loaded commits nothing: no
    // question is asked, and the edited parameter stays.
    QApplication::sendEvent(entry, &out);
    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(project().SlotKeys[0][static_cast<std::size_t>(k)].Params[0], 0x7E);

    upper()->typeCode(QStringLiteral("99999"));
    EXPECT_GT(ir::core::CountSlotKeys(project(), 0), 0);
    QApplication::sendEvent(entry, &out);
    ASSERT_EQ(questions().size(), 1u) << "the hand-edited codes are asked about";
    EXPECT_EQ(ir::core::CountSlotKeys(project(), 0), 0);
    EXPECT_EQ(upper()->brandLabel(), "????");
}

TEST_F(KeyGridWidgetTest, ABadParameterTypedIsRefusedWithItsMessage) {
    upper()->typeCode(QStringLiteral("zuvr"));
    QTableView* table = upper()->table();
    const QModelIndex cell = upper()->model().index(1, kFirstParam);
    const QString before = upper()->model().cellText(1, kFirstParam);
    table->setCurrentIndex(cell);
    table->edit(cell);
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // "1G" is not a valid number. The message is text 115 followed by the typed text, and the cell
    // keeps its old value.
    editor->setText(QStringLiteral("1G"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits through a queued call
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], text(115) + " 1G") << "the message names what was typed";
    EXPECT_EQ(upper()->model().cellText(1, kFirstParam), before);

    // No shipped field takes 32 bits: the value is refused with the field's range.
    QApplication::processEvents(); // the refused text is put back into an editor
    table->edit(cell);
    editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("FFFFFFFF"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(messages().size(), 2u);
    // The range text is built with "0-" in place of the range, and only the part up to and
    // including "0-" is compared, so the check holds whatever the field's upper bound is.
    const std::string range = ir::core::GetLangMessage(run_.context().core(), 345, {"0-"});
    EXPECT_EQ(messages()[1].rfind(range.substr(0, range.find("0-") + 2), 0), 0u) << messages()[1];
    // The message ends with the typed value after either of two separators, so the check does not
    // depend on the current language.
    EXPECT_TRUE(messages()[1].ends_with(": FFFFFFFF") || messages()[1].ends_with("\xEF\xBC\x9A"
                                                                                 "FFFFFFFF"))
        << messages()[1];
    EXPECT_EQ(upper()->model().cellText(1, kFirstParam), before);
}

TEST_F(KeyGridWidgetTest, ClipboardShortcutsCopyAndPasteWholeCodes) {
    upper()->typeCode(QStringLiteral("zuvr"));
    QTableView* table = upper()->table();
    // Selects rows 0 and 1, across only the columns from the number to the key name.
    table->selectionModel()->select(
        QItemSelection(upper()->model().index(0, kNumber), upper()->model().index(1, kKeyName)),
        QItemSelectionModel::ClearAndSelect);
    upper()->findChild<QAction*>(QStringLiteral("EditCopy1"))->trigger();
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    // Each copied line still has every field from kCopyFirst to kCopyLast, so the copy holds whole
    // codes, not just the selected columns.
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')).size(), kCopyLast - kCopyFirst + 1);
    const int last = upper()->model().rowCount() - 1;
    table->setCurrentIndex(upper()->model().index(last - 1, kSource));
    // Pasting two lines at the second-last row fills it and the last row. Row 0's parameters and
    // source land on the second-last key, and the row count does not grow.
    upper()->findChild<QAction*>(QStringLiteral("EditPaste1"))->trigger();
    const auto& keys = upper()->model().rowKeys();
    const auto& first = project().SlotKeys[0][static_cast<std::size_t>(keys[0])];
    const auto& pasted =
        project().SlotKeys[0][static_cast<std::size_t>(keys[static_cast<std::size_t>(last - 1)])];
    EXPECT_EQ(pasted.Params, first.Params);
    EXPECT_EQ(pasted.Source, first.Source);
    EXPECT_EQ(upper()->model().rowCount(), last + 1);
    EXPECT_EQ(project().SlotState[0], ir::core::kSlotEdited);
}

TEST_F(KeyGridWidgetTest, TheEditingToolsFollowTheAdminMode) {
    auto shown = [](KeyGridWidget* grid, const char* name) {
        return grid->findChild<QAction*>(QLatin1String(name))->isVisible();
    };
    for (KeyGridWidget* grid : {upper(), lower()}) {
        // Outside admin mode, actMoveUp and actnRead are hidden while RzToolButton10 and
        // ToolButtonW are shown. In admin mode, actnRead appears on the lower grid only and
        // RzToolButton10 hides.
        grid->setAdminMode(false);
        EXPECT_FALSE(shown(grid, "actMoveUp"));
        EXPECT_FALSE(shown(grid, "actnRead"));
        EXPECT_TRUE(shown(grid, "RzToolButton10"));
        EXPECT_TRUE(shown(grid, "ToolButtonW"));
        grid->setAdminMode(true);
        EXPECT_TRUE(shown(grid, "actMoveUp"));
        EXPECT_EQ(shown(grid, "actnRead"), grid == lower());
        EXPECT_FALSE(shown(grid, "RzToolButton10"));
    }
}

TEST_F(KeyGridWidgetTest, MoveAndDeleteThroughTheToolbar) {
    upper()->typeCode(QStringLiteral("zuvr"));
    upper()->setAdminMode(true);
    upper()->setCurrentRow(0);
    const auto& keys = upper()->model().rowKeys();
    const auto second = project().SlotKeys[0][static_cast<std::size_t>(keys[1])];
    // Moving row 0 down gives key 0 the second row's parameters and makes row 1 current; the
    // delete then clears key 1's code, leaving LibIndex -1.
    upper()->findChild<QAction*>(QStringLiteral("actMoveDown"))->trigger();
    EXPECT_EQ(upper()->currentRow(), 1);
    EXPECT_EQ(project().SlotKeys[0][static_cast<std::size_t>(keys[0])].Params, second.Params);
    upper()->findChild<QAction*>(QStringLiteral("actMoveDel"))->trigger();
    EXPECT_EQ(project().SlotKeys[0][static_cast<std::size_t>(keys[1])].LibIndex, -1);
    EXPECT_EQ(project().SlotState[0], ir::core::kSlotEdited);
    EXPECT_EQ(project().HistoryMark, -1);
}

TEST_F(KeyGridWidgetTest, WithoutAProgrammerATestSendSaysSo) {
    upper()->typeCode(QStringLiteral("zuvr"));
    // No programmer is connected here, so a test send ends in one message: text 6 for a model with
    // device type 0, otherwise text 67.
    ASSERT_FALSE(run_.devices().bridge().link().Connected());
    upper()->testSend(0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], text(project().DeviceType == 0 ? 6 : 67));
}

TEST_F(KeyGridWidgetTest, ChineseTextsReachTheGrid) {
    // With LangIndex 2, the grid's label and tool tip show the Chinese texts once translateGrid is
    // called. The header is compared through text(36), which already follows the language.
    run_.context().core().LangIndex = 2;
    upper()->translateGrid();
    EXPECT_EQ(upper()->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("品牌："));
    EXPECT_EQ(upper()->findChild<QAction*>(QStringLiteral("actMoveUp"))->toolTip(),
              QStringLiteral("将码值上移一行"));
    EXPECT_EQ(upper()->model().headerData(kNumber, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromStdString(text(36)));
}

// A model with fixed code sets offers them in place of the code-number entry; a set chosen fills
// slot 0 and names itself as the code number.
TEST_F(KeyGridWidgetTest, FixedCodeSetsFillTheCodeSlot) {
    ASSERT_TRUE(window_->selectModel(0x0101, true, false)) << window_->lastLoadError();
    ASSERT_GT(project().FixedCodeCount, 0);
    // Model 0x0101 has fixed sets, so the set combo replaces the code-number entry.
    EXPECT_FALSE(upper()->findChild<QWidget*>(QStringLiteral("cmbGD"))->isHidden());
    EXPECT_TRUE(upper()->findChild<QWidget*>(QStringLiteral("Edit1"))->isHidden());
    struct Case {
        std::int32_t set;
        std::int32_t power0; // first parameter of POWER
        const char* code;
    };
    const Case cases[] = {{0, 4, "固定码1"}, {1, 2, "固定码2"}};
    for (const Case& c : cases) {
        // Each case loads one set into slot 0 and reloads the page so the rows show it. The two
        // sets differ in POWER's first parameter, 4 against 2, and in the code number stored.
        upper()->loadFixedCodeSet(project().ModelId, c.set, 0);
        upper()->reloadPage();
        EXPECT_EQ(project().SlotState[0], ir::core::kSlotFixedSet) << c.set;
        EXPECT_EQ(project().CodeNumber[0], c.code) << c.set;
        EXPECT_GT(ir::core::CountSlotKeys(project(), 0), 0) << c.set;
        EXPECT_EQ(upper()->model().cellText(0, kKeyName), "POWER");
        EXPECT_EQ(project().SlotKeys[0][static_cast<std::size_t>(upper()->model().rowKeys()[0])].Params[0],
                  c.power0)
            << c.set;
    }
}

// A Program writes default set 1 only over a code slot that still holds set 0 exactly.
TEST_F(KeyGridWidgetTest, TheCodeSlotIsDefaultOnlyWhileItHoldsSetZero) {
    using ir::main::isCodePageDefault;
    using ir::main::readModelDefaultKeys;
    ASSERT_TRUE(window_->selectModel(0x0101, true, false)) << window_->lastLoadError();
    const auto& library = run_.context().engine().ProtocolLib;
    const auto set0 = readModelDefaultKeys(run_.context().models(), project().ModelId, 0, library);
    ASSERT_FALSE(set0.empty());
    // Gives the index of the first key in slot 0 that holds a code; each case calling it has just
    // loaded set 0, so such a key exists.
    const auto firstCoded = [&] {
        const auto& keys = project().SlotKeys[0];
        return static_cast<std::size_t>(
            std::find_if(keys.begin(), keys.end(), [](const auto& k) { return k.LibIndex >= 0; }) -
            keys.begin());
    };
    struct Case {
        const char* what;
        std::int32_t set;                               // loaded on slot 0, -1 = slot emptied
        std::function<void(ir::core::Project&)> change; // then applied
        bool expected;
    };
    const Case cases[] = {
        {"set 0 as loaded", 0, {}, true},
        {"set 1", 1, {}, false},
        {"an empty slot", -1, {}, true},
        {"one parameter changed", 0,
         [&](ir::core::Project& p) { p.SlotKeys[0][firstCoded()].Params[0] ^= 1; }, false},
        {"one code removed", 0, [&](ir::core::Project& p) { p.SlotKeys[0][firstCoded()].LibIndex = -1; },
         false},
    };
    // Each case reloads or empties slot 0 before applying its change, so no case depends on the
    // one before it.
    for (const Case& c : cases) {
        if (c.set >= 0) {
            upper()->loadFixedCodeSet(project().ModelId, c.set, 0);
        } else {
            // An emptied slot counts as default: setting every key's LibIndex to -1 gives true.
            for (auto& key : project().SlotKeys[0])
                key.LibIndex = -1;
        }
        if (c.change) c.change(project());
        // Only an untouched set 0 or an empty slot is default; set 1, one flipped parameter bit or
        // one removed code is not.
        EXPECT_EQ(isCodePageDefault(project(), set0, library), c.expected) << c.what;
    }
    // An empty set 0 gives false for the slot as the last case left it.
    EXPECT_FALSE(isCodePageDefault(project(), {}, library)) << "a model without set 0";
}

// Pictures of a filled grid in both languages for the eye (IR_SHOTS_DIR names the folder); every
// label and tool button of both grids shows its whole text.
TEST_F(KeyGridWidgetTest, AWiderWindowGivesTheSourceColumnTheRoomAndANarrowOneKeepsItsWidth) {
    QTableView* table = upper()->table();
    window_->resize(900, 700);
    QApplication::processEvents();
    // Widths are read after processEvents so that the layout has applied each resize.
    const int narrow = table->columnWidth(kSource);
    window_->resize(1600, 900);
    QApplication::processEvents();
    const int wide = table->columnWidth(kSource);
    // Going from 900 to 1600 pixels wide must give the source column at least 500 of the 700 added
    // pixels.
    EXPECT_GE(wide, narrow + 500);
    // The columns then fill the grid: no blank band after the last one.
    const int last = table->horizontalHeader()->logicalIndexAt(table->viewport()->width() - 1);
    EXPECT_NE(last, -1);
    window_->resize(700, 600);
    QApplication::processEvents();
    // Shrinking the window to 700 does not squeeze the source column below its default width in
    // kWidths.
    EXPECT_GE(table->columnWidth(kSource), kWidths[kSource]);
}

TEST_F(KeyGridWidgetTest, FilledGridsShowEveryTextWhole) {
    const QByteArray folder = qgetenv("IR_SHOTS_DIR");
    // Skipped unless IR_SHOTS_DIR names a folder for the pictures.
    if (folder.isEmpty()) GTEST_SKIP() << "IR_SHOTS_DIR not set";
    window_->resize(1100, 760);
    QApplication::processEvents();
    // Room for the learning grid, as a user drags the splitter.
    window_->findChild<QSplitter*>(QStringLiteral("Splitter1"))->setSizes({380, 260});
    upper()->setAdminMode(true);
    lower()->setAdminMode(true);
    upper()->typeCode(QStringLiteral("s12"));
    lower()->typeCode(QStringLiteral("kxqm"));
    // kxqm in the lower grid also fills the upper slot, so s12 is typed again to put the upper
    // grid back.
    upper()->typeCode(QStringLiteral("s12"));
    for (const auto& [index, name] : {std::pair{1, "english"}, std::pair{2, "chinese"}}) {
        run_.context().core().LangIndex = static_cast<std::uint8_t>(index);
        for (KeyGridWidget* grid : {upper(), lower()})
            grid->translateGrid();
        QApplication::processEvents();
        // In both languages, each visible label must be at least as wide as its size hint,
        // otherwise its text is cut.
        for (KeyGridWidget* grid : {upper(), lower()})
            for (QLabel* label : grid->findChildren<QLabel*>())
                if (label->isVisible())
                    EXPECT_GE(label->width(), label->sizeHint().width())
                        << name << " " << label->objectName().toStdString() << " "
                        << label->text().toStdString();
        const QPixmap shot = window_->grab();
        ASSERT_FALSE(shot.isNull());
        // Saved as filled-grid-english.png and filled-grid-chinese.png in that folder.
        EXPECT_TRUE(shot.save(QString::fromUtf8(folder) + QStringLiteral("/filled-grid-") +
                              QLatin1String(name) + QStringLiteral(".png")));
    }
}

} // namespace

namespace {

// The code-number box shows code numbers a person can type back; the markers of where a slot's
// codes came from stay in the project only.
TEST_F(KeyGridWidgetTest, TheCodeBoxShowsCodeNumbersNotSourceMarkers) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    // The source markers "File" and "null", the latter also padded and in upper case, and the
    // empty text all show an empty box. Real code numbers such as "S12" or "01234", leading zero
    // kept, show as stored.
    const Case cases[] = {{"File", ""},   {"null", ""},       {" NULL ", ""},
                          {"S12", "S12"}, {"01234", "01234"}, {"", ""}};
    for (const Case& c : cases) {
        project().CodeNumber[0] = c.stored;
        upper()->refreshHeader();
        EXPECT_EQ(upper()->codeText().toStdString(), c.shown) << c.stored;
        // Only the display changes: the project keeps the marker as it was stored.
        EXPECT_EQ(project().CodeNumber[0], c.stored);
    }
}

// NV-T5's tables are code tables, not fixed sets: it offers no fixed set, and the code-number
// entry shows the code of a set taken. A model with fixed sets shows such a code in the combo.
TEST_F(KeyGridWidgetTest, OnlyTheFixedSetsTheModelHoldsAreOffered) {
    // UsbMode 1 lets serial model 0x0501 load; that model has fixed code tables, yet it hides the
    // combo and keeps the entry.
    run_.context().core().UsbMode = 1; // a serial model
    ASSERT_TRUE(window_->selectModel(0x0501, true, false)) << window_->lastLoadError();
    ASSERT_GT(project().FixedCodeCount, 0);
    auto* combo = upper()->findChild<QComboBox*>(QStringLiteral("cmbGD"));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isHidden());
    EXPECT_FALSE(upper()->findChild<QWidget*>(QStringLiteral("Edit1"))->isHidden());
    project().CodeNumber[0] = "S12";
    upper()->refreshHeader();
    EXPECT_EQ(upper()->codeText(), "S12");

    // Back to UsbMode 0 for model 0x0101; the combo is the same widget found above, now shown.
    run_.context().core().UsbMode = 0;
    ASSERT_TRUE(window_->selectModel(0x0101, true, false)) << window_->lastLoadError();
    ASSERT_FALSE(combo->isHidden());
    auto* items = qobject_cast<QStandardItemModel*>(combo->model());
    ASSERT_NE(items, nullptr);
    // Every offered set is enabled in the combo's item model.
    for (int set = 0; set < combo->count(); ++set)
        EXPECT_TRUE(items->item(set)->isEnabled()) << set;
    project().CodeNumber[0] = "S12";
    upper()->refreshHeader();
    // "S12" is no fixed set, so no entry is selected and the combo shows the code as its text.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), "S12");
}

// A fixed set chosen in the combo is stored by its own name in either language and shown in the
// language of the moment, also after the language changes and when a project names it.
TEST_F(KeyGridWidgetTest, AFixedSetIsStoredByItsNameAndShownInTheLanguage) {
    ASSERT_TRUE(window_->selectModel(0x0101, true, false)) << window_->lastLoadError();
    auto* combo = upper()->findChild<QComboBox*>(QStringLiteral("cmbGD"));
    ASSERT_NE(combo, nullptr);
    struct Case {
        std::uint8_t chosenIn;
        std::uint8_t shownIn;
        int set;
    };
    // The chosen-in and shown-in languages cover all four English and Chinese pairs, with sets 1
    // and 0 alternating.
    const Case cases[] = {{1, 1, 1}, {1, 2, 0}, {2, 1, 1}, {2, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.chosenIn) << " " << int(c.shownIn) << " " << c.set);
        run_.context().core().LangIndex = c.chosenIn;
        upper()->translateGrid();
        combo->setCurrentIndex(c.set);
        // setCurrentIndex alone does not emit activated, so the signal is sent by hand, as a
        // user's choice would send it.
        emit combo->activated(c.set);
        // The stored code number comes from kFixedSetCodeNumbers by set index alone, whatever
        // language it was chosen in.
        EXPECT_EQ(project().CodeNumber[0],
                  std::string(kFixedSetCodeNumbers[static_cast<std::size_t>(c.set)]));
        EXPECT_EQ(combo->currentText().toStdString(), text(kFixedSetTexts[static_cast<std::size_t>(c.set)]));
        run_.context().core().LangIndex = c.shownIn;
        upper()->translateGrid();
        // After the language change and a header refresh, the combo still points at the set and
        // shows its text in the new language.
        upper()->refreshHeader();
        EXPECT_EQ(combo->currentIndex(), c.set);
        EXPECT_EQ(combo->currentText().toStdString(), text(kFixedSetTexts[static_cast<std::size_t>(c.set)]));
    }
    run_.context().core().LangIndex = 1;
    const std::string english = text(kFixedSetTexts[0]);
    run_.context().core().LangIndex = 2;
    // The two languages must name set 0 differently, or the cases above could not tell them apart.
    EXPECT_NE(english, text(kFixedSetTexts[0]));
}

} // namespace

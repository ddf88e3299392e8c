// The code sources through the real main window over the shipped data set: the menus and the
// chooser's requests open their forms, chooser results and imports land in the slot and mark the
// project as changed, device-text and Pronto files go out and come back, a slot stored in the user
// database comes back through "M<id>" in the code entry.

#include "../../core/DeviceTextFixture.h"
#include "AppCopy.h"
#include "ChooserAnswer.h"
#include "FakePrompts.h"
#include "FindChild.h"
#include "TestRun.h"
#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "core/UserDatabase.h"
#include "core/forms/BrandInputDialog.h"
#include "core/forms/SettingsDialog.h"
#include "engine/FormatQueries.h"
#include "library/forms/CodeChooserDialog.h"
#include "main/forms/AssignSourceDialog.h"
#include "main/forms/CodeSourceActions.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/KeySelectorDialog.h"
#include "main/forms/MacroGridWidget.h"
#include "main/forms/MainWindow.h"
#include "mkdata/ModelSource.h"
#include "mkdata/SourceDocument.h"
#include "web/WebState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

using namespace ir::main;
using ir::core::forms::PromptAnswer;
using ir::core::testing::TempDir;
using ir::fakes::FakePrompts;
using ir::main::forms::CodeSourceActions;
using ir::main::forms::KeyGridWidget;
using ir::main::forms::MainWindow;
using ir::main::test::answeringChooser;
using ir::main::test::AppCopy;

namespace {

constexpr std::int64_t kDuo2 = 0x0102; // two tabs, learnable keys in the lower grid

// Each line ends with CRLF. {"a", "b"} gives "a\r\nb\r\n".
std::string CrLfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

// Drives the real main window over the copied folder. Questions are answered by prompts_, and
// opened forms are recorded in opened and closed.
class CodeSourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ir::main::test::LoadRun(run_.context(), app_.path());
        // Questions are answered Yes; the slot information is typed as below.
        prompts_.standingAnswer = PromptAnswer::Yes;
        prompts_.standingDialog = [](QDialog& shown) { return typeSlotInfo(shown); };
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        // The model is loaded through the window itself, so its grids are built for kDuo2.
        ASSERT_TRUE(window_->selectModel(kDuo2, true, false)) << window_->lastLoadError();
        window_->show();
        // The window must be exposed before modal forms and grabs work on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // The index of PID0051 in the engine's library. key51 builds every test key with it.
        pid51 = ir::engine::FindProtocolIn(run_.context().engine().ProtocolLib, "PID0051");
        ASSERT_GE(pid51, 0);
        // Prompts from set-up are cleared so each test counts only its own.
        prompts_.clear();
        connect();
    }
    // The slot information dialog, answered "TV", "Acme", "RM-7"; any other dialog is cancelled.
    static bool typeSlotInfo(QDialog& shown) {
        auto* info = qobject_cast<ir::core::forms::BrandInputDialog*>(&shown);
        if (info == nullptr) return false;
        // The three fields are found by object name, and a missing field fails inside
        // findChildNamed.
        ir::fakes::findChildNamed<QLineEdit>(info, "iptcmbDev")->setText("TV");
        ir::fakes::findChildNamed<QLineEdit>(info, "iptedtBrand")->setText("Acme");
        ir::fakes::findChildNamed<QLineEdit>(info, "iptedtModel")->setText("RM-7");
        return true;
    }
    std::vector<std::string> messages() const { return prompts_.messages(); }
    std::vector<std::string> questions() const { return prompts_.questions(); }
    void TearDown() override {
        window_.reset();
        run_.end();
    }
    void connect() {
        // Every formOpened name is appended to opened, which the tests clear before each case.
        QObject::connect(sources(), &CodeSourceActions::formOpened,
                         [this](const QString& name) { opened << name; });
    }
    CodeSourceActions* sources() const { return window_->codeSources(); }
    KeyGridWidget* upper() const { return window_->upperGrid(); }
    KeyGridWidget* lower() const { return window_->lowerGrid(); }
    ir::core::Project& project() const { return run_.context().project().CurrCodeInfo; }
    std::string text(std::int32_t n) const { return ir::core::GetLangMessage(run_.context().core(), n); }

    // Params[0] is p0, the value the tests later read back with param0. The other parameters are
    // fixed at 2 and 3.
    ir::core::CodeKey key51(std::string name, std::int64_t p0) const {
        ir::core::CodeKey k;
        k.Name = std::move(name);
        k.LibIndex = pid51;
        k.Params = {p0, 2, 3, 0, 0, 0, 0, 0};
        return k;
    }
    // Names of the first keys of the upper grid's rows, with a PID0051 code each.
    void fillUpper(std::int64_t base) {
        // Rows 0 to 2 get base plus the row number. fillUpper(0x10) stores 0x10, 0x11 and 0x12
        // under each row's own key name in slot 0.
        for (std::size_t r = 0; r < 3; ++r) {
            const std::int32_t k = upper()->model().rowKeys()[r];
            ir::core::StoreKeyInSlot(
                project(), 0, k,
                key51(project().Keys[static_cast<std::size_t>(k)].Name, base + static_cast<std::int64_t>(r)),
                run_.context().engine().ProtocolLib);
        }
        // After the reload the grid shows the stored keys. HistoryMark 0 lets a later -1 show a
        // change made after filling.
        upper()->reloadPage();
        project().HistoryMark = 0;
    }
    // Params[0] of the key in the given row of the grid, read from the given slot.
    std::int64_t param0(std::int32_t slot, std::size_t row, KeyGridWidget* grid) const {
        const std::int32_t k = grid->model().rowKeys()[row];
        return project().SlotKeys[static_cast<std::size_t>(slot)][static_cast<std::size_t>(k)].Params[0];
    }
    // Closes the next modal form (whatever opened it) with Escape and notes its objectName.
    void closeNextModal() {
        // The timer is parented to the window and polls every 20 ms until a modal widget is
        // active.
        auto* timer = new QTimer(window_.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            // The modal's name is noted before it is closed. A QDialog is rejected, and any other
            // widget is closed.
            closed << modal->objectName();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            // The timer deletes itself after one close, so only the next modal is touched.
            timer->deleteLater();
        });
        // The timer is started before the action, because the action's modal loop blocks the test
        // until the form is closed.
        timer->start();
    }

    ir::main::test::TestRun run_;
    AppCopy app_;
    TempDir dir;
    FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    QStringList opened;
    QStringList closed;
    std::int32_t pid51 = -1;
};

TEST_F(CodeSourcesTest, MenusAndRequestsOpenTheirForms) {
    // A shown result no caller waits on: every form here is shown and closed unanswered.
    prompts_.standingDialog = [](QDialog& shown) { return shown.exec() == QDialog::Accepted; };
    // startUp builds the chooser the cases below emit on.
    sources()->startUp();
    ASSERT_NE(sources()->chooser(), nullptr);
    auto* chooser = sources()->chooser();
    struct Case {
        const char* what;
        std::function<void()> open;
        QString form;
    };
    // Each case has a way to open a form and the objectName of the form it should open.
    const std::vector<Case> cases = {
        {"whole-slot chooser",
         [this] { emit upper()->codeSourceAction(ir::main::CodeSourceAction::WholeCodeSet); }, "frmCodeList"},
        {"row library button", [this] { emit upper()->rowSourceButton(0, ir::main::grid::kLibrary); },
         "frmCodeList"},
        {"row copy button", [this] { emit lower()->rowSourceButton(0, ir::main::grid::kCopy); },
         "frmKeysSelector"},
        {"KeyID management", [this] { window_->findChild<QAction*>("mnuKeyIdManage")->trigger(); },
         "frmModelEditor"},
        {"similar key names", [this] { window_->findChild<QAction*>("mnuKeyNames")->trigger(); },
         "frmKeyCare"},
        {"tips page", [chooser] { emit chooser->tipsRequested(); }, "frtmwebtips"},
        {"uploaded text",
         [chooser] { emit chooser->editUploadRequested(7, QStringLiteral("FileFormat=NUVASTO")); },
         "frmTxtEditor"},
    };
    // Both menu actions must be enabled, or their trigger opens nothing.
    for (QAction* a :
         {window_->findChild<QAction*>("mnuKeyIdManage"), window_->findChild<QAction*>("mnuKeyNames")})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    for (const Case& c : cases) {
        opened.clear();
        closed.clear();
        // The closer is armed before c.open(), since opening blocks until the modal is closed.
        closeNextModal();
        c.open();
        EXPECT_TRUE(opened.contains(c.form)) << c.what << ": " << opened.join(',').toStdString();
        // The first modal closed must be that case's form, and no modal may be left open
        // afterwards.
        EXPECT_EQ(closed.value(0), c.form) << c.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    }
}

TEST_F(CodeSourcesTest, EveryChooserResultLandsAndMarksTheProjectChanged) {
    ir::library::ChooserResult chosen;
    chosen.keys = {key51("Power", 0x41), key51("Mute", 0x42)};
    chosen.brand = "Acme";
    chosen.model = "RM-9";
    chosen.device = "TV";
    chosen.codeName = "M1";
    chosen.tab = ir::library::ChooserTab::MyDatabase;
    // The chooser always closes with chosen. In other dialogs, the key selector picks row 1, the
    // assign dialog assigns 0 to 0, and every other dialog is accepted.
    prompts_.standingDialog =
        answeringChooser([&chosen](ir::library::forms::CodeChooserDialog&) { return chosen; },
                         [](QDialog& dialog) {
                             if (auto* selector = qobject_cast<ir::main::forms::KeySelectorDialog*>(&dialog))
                                 selector->grid()->selectRow(1);
                             if (auto* assign = qobject_cast<ir::main::forms::AssignSourceDialog*>(&dialog))
                                 assign->model().assign(0, 0);
                             return true;
                         });
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<bool()> landed;
    };
    // Cases run in order over the same project. The copy case reads slot 0, which the first two
    // cases filled.
    const std::vector<Case> cases = {
        {"whole slot, upper",
         [this] { emit upper()->codeSourceAction(ir::main::CodeSourceAction::WholeCodeSet); },
         [this] {
             return project().Brand[0] == "Acme" && upper()->brandLabel().contains(QStringLiteral("Acme"));
         }},
        {"one key, upper", [this] { emit upper()->rowSourceButton(2, ir::main::grid::kLibrary); },
         [this] {
             // The key selector picked row 1 of the result, so the row gets Mute's 0x42, with its
             // source named as key(brand / model), and slot 0's state becomes 2.
             const auto k = static_cast<std::size_t>(upper()->model().rowKeys()[2]);
             return project().SlotKeys[0][k].Params[0] == 0x42 &&
                    project().SlotKeys[0][k].Source == "Mute(Acme / RM-9)" && project().SlotState[0] == 2;
         }},
        {"copy from another slot, learning grid",
         [this] { emit lower()->rowSourceButton(0, ir::main::grid::kCopy); },
         [this] {
             const auto k = static_cast<std::size_t>(lower()->model().rowKeys()[0]);
             // Slot 1's key in the first lower row gets a PID0051 code copied from slot 0.
             return project().SlotKeys[1][k].LibIndex == pid51 && project().SlotState[1] == 2;
         }},
        {"whole slot, learning grid",
         [this] { emit lower()->codeSourceAction(ir::main::CodeSourceAction::WholeCodeSet); },
         [this] { return ir::core::CountSlotKeys(project(), 1) > 0 && project().Brand[1] == "Acme"; }},
    };
    for (const Case& c : cases) {
        // HistoryMark is reset per case, and -1 after the action shows the project was marked
        // changed.
        project().HistoryMark = 0;
        c.act();
        EXPECT_TRUE(c.landed()) << c.what;
        EXPECT_EQ(project().HistoryMark, -1) << c.what;
    }
}

TEST_F(CodeSourcesTest, RefusalsLeaveTheSlotAsItWas) {
    ir::library::ChooserResult chosen;
    chosen.keys = {key51("Power", 0x51)};
    chosen.brand = "Other";
    chosen.tab = ir::library::ChooserTab::MyDatabase;
    prompts_.standingDialog =
        answeringChooser([&chosen](ir::library::forms::CodeChooserDialog&) { return chosen; },
                         [](QDialog& shown) { return typeSlotInfo(shown); });
    // Any file prompt gets a path that does not exist.
    prompts_.standingFile = "/nonexistent/never.txt";
    struct Case {
        const char* what;
        bool filled;        // the upper slot holds codes
        std::uint8_t state; // the upper slot's state
        bool answerYes;
        ir::main::CodeSourceAction action;
        // The number of questions the case must have asked.
        std::int32_t message; // language text shown, 0 none
        std::size_t questionsAsked;
    };
    const std::vector<Case> cases = {
        {"export of an empty slot", false, 0, true, ir::main::CodeSourceAction::ExportFile, 20, 0},
        {"store of an empty slot", false, 0, true, ir::main::CodeSourceAction::AddToMyDatabase, 20, 0},
        {"upload of an empty slot", false, 0, true, ir::main::CodeSourceAction::Upload, 20, 0},
        {"upload of a slot not edited by hand", true, 0, true, ir::main::CodeSourceAction::Upload, 23, 0},
        {"whole slot over hand edits, answered No", true, 2, false, ir::main::CodeSourceAction::WholeCodeSet,
         0, 1},
        {"import over hand edits, answered No", true, 2, false, ir::main::CodeSourceAction::ImportFile, 0, 1},
    };
    for (const Case& c : cases) {
        // The slot is emptied, optionally refilled, and given the case's state before the
        // snapshot, so only the action itself is compared.
        ir::core::ClearSlot(project(), 0, true);
        if (c.filled) fillUpper(0x60);
        project().SlotState[0] = c.state;
        project().HistoryMark = 0;
        upper()->reloadPage();
        prompts_.clear();
        prompts_.standingAnswer = c.answerYes ? PromptAnswer::Yes : PromptAnswer::No;
        // A full copy of the project. The == afterwards shows the refused action changed nothing
        // at all.
        const ir::core::Project before = project();
        emit upper()->codeSourceAction(c.action);
        EXPECT_TRUE(project() == before) << c.what;
        EXPECT_EQ(questions().size(), c.questionsAsked) << c.what;
        if (c.message == 0)
            EXPECT_TRUE(messages().empty()) << c.what;
        else
            EXPECT_EQ(messages(), std::vector<std::string>{text(c.message)}) << c.what;
    }
}

// An upload of a hand-edited slot by a logged-in user always ends in a message: the service's reply
// or, with no service there, the failure.
TEST_F(CodeSourcesTest, AnUploadAlwaysEndsInAMessage) {
    // State 2 is the hand-edited state the refusal cases use, and a logged-in user skips the login
    // form.
    fillUpper(0x70);
    project().SlotState[0] = 2;
    run_.context().web().UserInfo.Logged = true;
    emit upper()->codeSourceAction(ir::main::CodeSourceAction::Upload);
    const std::vector<std::string> dialogs = prompts_.texts(FakePrompts::Kind::Dialog);
    // frmInputWebInfo must not appear among the dialogs shown.
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), "frmInputWebInfo"), 0) << "no login asked";
    ASSERT_NE(sources()->uploadRunner(), nullptr);
    // qWaitFor keeps events running for up to 30 s while the upload runner ends.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !messages().empty(); }, 30000));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_FALSE(messages()[0].empty());
    EXPECT_EQ(project().Brand[0], "Acme"); // the slot information typed for it
}

TEST_F(CodeSourcesTest, DeviceTextAndProntoFilesGoOutAndComeBack) {
    fillUpper(0x10);
    std::string out = (dir / "out.txt").string();
    prompts_.standingFile = out;
    // The export asks for the slot information, answered by typeSlotInfo, so slot 0's brand
    // becomes Acme.
    emit upper()->codeSourceAction(ir::main::CodeSourceAction::ExportFile);
    ASSERT_TRUE(std::filesystem::exists(out));
    EXPECT_EQ(project().Brand[0], "Acme");

    // Slot 0 is emptied, its device cleared and its state zeroed, so the import must bring
    // everything back from the file.
    ir::core::ClearSlot(project(), 0, true);
    project().Device[0].clear();
    project().SlotState[0] = 0;
    upper()->reloadPage();
    project().HistoryMark = 0;
    emit upper()->codeSourceAction(ir::main::CodeSourceAction::ImportFile);
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(project().HistoryMark, -1);
    // Rows 0 and 2 come back with fillUpper's 0x10 and 0x12, and the device and model come back as
    // typed at export.
    EXPECT_EQ(param0(0, 0, upper()), 0x10);
    EXPECT_EQ(param0(0, 2, upper()), 0x12);
    EXPECT_EQ(project().Device[0], "TV");
    EXPECT_EQ(project().Model[0], "RM-7");
    // The slot is marked as read from a file; the code box shows no code number for it.
    EXPECT_EQ(project().CodeNumber[0], "File");
    EXPECT_EQ(upper()->codeText(), QString());

    // Pronto: an NEC code into the first row's key.
    const std::string name = project().Keys[static_cast<std::size_t>(upper()->model().rowKeys()[0])].Name;
    prompts_.standingFile =
        dir.put("pronto.txt", CrLfText({"FileFormat=Pronto", "keymap=universal", "  Brand=Pron",
                                        "Button's counts=1", "1," + name + "=900A 006D 0000 0001 04FB 08F7"}))
            .string();
    project().HistoryMark = 0;
    emit upper()->codeSourceAction(ir::main::CodeSourceAction::ImportFile);
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(project().HistoryMark, -1);
    EXPECT_EQ(project().Brand[0], "Pron");
    EXPECT_EQ(project().SlotState[0], 3);
    // Only the one key in the file is stored in slot 0.
    EXPECT_EQ(ir::core::CountSlotKeys(project(), 0), 1);
}

// A Pronto file imported into the learning grid: its key that lands on a key only the code grid
// shows is left out and named; the learnable key's code lands.
TEST_F(CodeSourcesTest, AProntoFileOnTheLearningGridNamesTheKeysItLeavesOut) {
    // p refers to the live project, so the reads after the import see its result.
    const ir::core::Project& p = project();
    const std::size_t learnKey = static_cast<std::size_t>(lower()->model().rowKeys()[0]);
    const std::size_t codeKey = static_cast<std::size_t>(upper()->model().rowKeys()[0]);
    // These are the preconditions of the case: the first lower-row key is learnable and the first
    // upper-row key is not.
    ASSERT_NE(p.Keys[learnKey].Learnable, 0);
    ASSERT_EQ(p.Keys[codeKey].Learnable, 0);
    // Each line is "DefaultKeyId,Name=" followed by the Pronto words.
    const auto line = [&p](std::size_t k) {
        return std::to_string(p.Keys[k].DefaultKeyId) + "," + p.Keys[k].Name +
               "=900A 006D 0000 0001 04FB 08F7";
    };
    prompts_.standingFile =
        dir.put("learn.txt", CrLfText({"FileFormat=Pronto", "keymap=universal", "Button's counts=2",
                                       line(codeKey), line(learnKey)}))
            .string();
    emit lower()->codeSourceAction(ir::main::CodeSourceAction::ImportFile);
    // One message, text 437, takes the left-out key's name as its argument.
    EXPECT_EQ(messages(), std::vector<std::string>{
                              ir::core::GetLangMessage(run_.context().core(), 437, {p.Keys[codeKey].Name})});
    EXPECT_GE(p.SlotKeys[1][learnKey].LibIndex, 0);
    // Only the learnable key landed in slot 1.
    EXPECT_EQ(ir::core::CountSlotKeys(p, 1), 1);
}

TEST_F(CodeSourcesTest, AFailedImportLeavesTheSlotAndNamesTheLine) {
    fillUpper(0x20);
    const ir::core::Project before = project();
    // The key line is the fourth line of the file, which the message must name.
    const std::string bad =
        dir.put("bad.txt",
                CrLfText({"FileFormat=NUVASTO", "  Brand=X", "Button's counts=1", "1,Power=00ZZ 1 2"}))
            .string();
    prompts_.standingFile = bad;
    emit upper()->codeSourceAction(ir::main::CodeSourceAction::ImportFile);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("Line 4"), std::string::npos) << messages()[0];
    EXPECT_TRUE(project() == before);
    // The untouched row still holds 0x21, stored by fillUpper(0x20).
    EXPECT_EQ(param0(0, 1, upper()), 0x21);
}

TEST_F(CodeSourcesTest, StoringAPageNamesTheLearnedRawKeysItCannotHold) {
    fillUpper(0x40);
    // Row 1's key is turned into a raw learned key: no library code, a source name, and a wave.
    const std::int32_t raw = upper()->model().rowKeys()[1];
    auto& key = project().SlotKeys[0][static_cast<std::size_t>(raw)];
    key.LibIndex = -1;
    key.Source = "VOL+ learned";
    // SlotWaves gets one entry per key of the slot. Only the raw key's entry holds a carrier of
    // 38000 and four durations.
    project().SlotWaves[0].assign(project().SlotKeys[0].size(), {});
    project().SlotWaves[0][static_cast<std::size_t>(raw)] = {38000, {9000, 4500, 560, 560}};
    upper()->reloadPage();
    emit upper()->codeSourceAction(ir::main::CodeSourceAction::AddToMyDatabase);
    ASSERT_EQ(messages().size(), 1u);
    // The message is text 25, a blank line, text 344, then the raw key's source on its own line.
    EXPECT_EQ(messages()[0], text(25) + "\n\n" + text(344) + "\nVOL+ learned");

    // Without raw keys only the confirmation.
    project().SlotWaves[0].clear();
    prompts_.clear();
    emit upper()->codeSourceAction(ir::main::CodeSourceAction::AddToMyDatabase);
    EXPECT_EQ(messages(), std::vector<std::string>{text(25)});
}

TEST_F(CodeSourcesTest, ASlotStoredInTheUserDatabaseComesBackThroughItsNumber) {
    fillUpper(0x30);
    emit upper()->codeSourceAction(ir::main::CodeSourceAction::AddToMyDatabase);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), text(25));
    ir::core::UserCodeSets items;
    ASSERT_EQ(run_.context().userDatabase().LoadMyDatabase(items), ir::core::MyDatabaseResult::Ok);
    ASSERT_FALSE(items.empty());
    // The last stored record's id is what "M<id>" in the code box refers to.
    const std::string id = items.back().RecordId;
    EXPECT_EQ(items.back().Brand, "Acme");

    // Stored again: the same record is replaced after the question.
    emit upper()->codeSourceAction(ir::main::CodeSourceAction::AddToMyDatabase);
    // With a standing Yes, the second store asks once and replaces the record, so the count stays
    // the same.
    EXPECT_EQ(questions().size(), 1u);
    ir::core::UserCodeSets again;
    ASSERT_EQ(run_.context().userDatabase().LoadMyDatabase(again), ir::core::MyDatabaseResult::Ok);
    EXPECT_EQ(again.size(), items.size());

    ir::core::ClearSlot(project(), 0, true);
    upper()->reloadPage();
    ASSERT_EQ(ir::core::CountSlotKeys(project(), 0), 0);
    // Typing "M" followed by the id and committing brings rows 0 and 2 back as 0x30 and 0x32.
    upper()->typeCode(QString::fromStdString("M" + id));
    upper()->commitCode();
    EXPECT_EQ(param0(0, 0, upper()), 0x30);
    EXPECT_EQ(param0(0, 2, upper()), 0x32);

    // The chooser's "edit" of that record opens the code set editor on it.
    prompts_.standingDialog = [](QDialog& shown) { return shown.exec() == QDialog::Accepted; };
    sources()->startUp();
    closeNextModal();
    // The chooser's record index is the position of that record in the loaded list.
    emit sources()->chooser()->editMyCodeRequested(static_cast<qint32>(items.size() - 1));
    EXPECT_EQ(closed.value(0), QStringLiteral("frmCodeEditor"));
}

} // namespace

namespace {

// The macro grid of a model with macro keys takes its codes from the window's chooser and sends
// its tests through the learning grid (which refuses without a programmer, as the grids do).
TEST_F(CodeSourcesTest, TheMacroGridUsesTheWindowsChooserAndTestSend) {
    // The macro model's id is read from its source file under IR_DATA_SRC_DIR.
    const auto source = std::filesystem::path(IR_DATA_SRC_DIR) / "models" / "nv-macro8.model";
    const auto macroModel =
        ir::mkdata::ReadModelSource(ir::mkdata::ReadSourceFile(source.string()), source.string()).modelId;
    ASSERT_TRUE(window_->selectModel(macroModel, true, false)) << window_->lastLoadError();
    ir::main::forms::MacroGridWidget* grid = window_->macroGrid();
    ASSERT_NE(grid, nullptr);
    ir::library::ChooserResult chosen;
    chosen.keys = {key51("Power", 0x71), key51("Mute", 0x72)};
    chosen.brand = "Acme";
    chosen.model = "R1";
    prompts_.standingDialog =
        answeringChooser([&chosen](ir::library::forms::CodeChooserDialog&) { return chosen; },
                         [](QDialog& shown) {
                             auto* selector = qobject_cast<ir::main::forms::KeySelectorDialog*>(&shown);
                             if (selector == nullptr) return false;
                             // The key selector answers with the cell at row 1, column 1.
                             selector->grid()->setCurrentCell(1, 1);
                             return true;
                         });
    project().HistoryMark = 0;
    // Row 2's library button stores Mute's 0x72 in slot 1's key 8 and marks the project changed.
    grid->pressLibrary(2);
    EXPECT_EQ(project().SlotKeys[1][8].Params[0], 0x72);
    EXPECT_EQ(project().HistoryMark, -1);

    grid->pressTest(2);
    ASSERT_EQ(messages().size(), 1u);
    // Without a programmer, the test send is refused with text 6 when DeviceType is 0 and text 67
    // otherwise.
    EXPECT_EQ(messages()[0], text(project().DeviceType == 0 ? 6 : 67));
}

// Pictures of the main window with the chooser open from the upper grid, in English and Chinese;
// runs only with IR_SHOTS_DIR.
TEST_F(CodeSourcesTest, Screenshots) {
    const char* folder = std::getenv("IR_SHOTS_DIR");
    if (folder == nullptr) GTEST_SKIP() << "IR_SHOTS_DIR not set";
    std::filesystem::create_directories(folder);
    for (const int language : {1, 2}) {
        // The window is remade for each language after the language texts are reset, so it is
        // built with the new LangIndex.
        window_.reset();
        run_.context().core().LangIndex = static_cast<std::uint8_t>(language);
        run_.context().core().LanguageTexts.reset();
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        ASSERT_TRUE(window_->selectModel(kDuo2, true, false));
        window_->resize(1400, 920);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        fillUpper(0x40);
        prompts_.standingDialog = [](QDialog& shown) { return shown.exec() == QDialog::Accepted; };
        const QString file = QDir(QString::fromLocal8Bit(folder))
                                 .filePath(language == 1 ? QStringLiteral("chooser_from_grid_en.png")
                                                         : QStringLiteral("chooser_from_grid_zh.png"));
        bool saved = false;
        auto* timer = new QTimer(window_.get());
        timer->setInterval(50);
        // The lambda runs inside the chooser's modal loop and captures saved and file by
        // reference.
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (chooser == nullptr) return;
            timer->stop();
            // The wait gives the chooser time to paint before it is grabbed.
            QTest::qWait(300);
            QPixmap picture = window_->grab();
            const QPixmap over = chooser->grab();
            QPainter painter(&picture);
            // The chooser is drawn 20 px from the window's right edge and 30 px from its bottom,
            // never above the top.
            const QPoint at(picture.width() - over.width() - 20,
                            std::max(0, picture.height() - over.height() - 30));
            painter.drawPixmap(at, over);
            painter.setPen(Qt::darkGray);
            painter.drawRect(QRect(at, over.size()).adjusted(-1, -1, 0, 0));
            painter.end();
            saved = picture.save(file);
            // Rejecting the chooser ends its modal loop, so the emit below returns and saved can
            // be checked.
            chooser->reject();
            timer->deleteLater();
        });
        timer->start();
        emit upper()->rowSourceButton(0, ir::main::grid::kLibrary);
        EXPECT_TRUE(saved) << file.toStdString();
    }
}

} // namespace

// The settings dialog of the main window reaches a chooser that is already open; a config.ini
// without the chooser's keys gives the settings dialog's defaults.
TEST_F(CodeSourcesTest, TheChooserFollowsTheMainWindowsSettings) {
    // config.ini is replaced by one holding only the model, 258 (that is kDuo2, 0x0102), so the
    // chooser's options take the settings dialog's defaults.
    std::ofstream(app_.path() / "config.ini") << "[Config]\nModel=258\n";
    prompts_.standingDialog = [](QDialog& shown) { return shown.exec() == QDialog::Accepted; };
    sources()->startUp();
    ir::library::forms::CodeChooserDialog* chooser = sources()->chooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->options().brandLeft);
    EXPECT_FALSE(chooser->options().autoSearch);
    EXPECT_FALSE(chooser->options().typeByPage);

    auto* timer = new QTimer(window_.get());
    timer->setInterval(20);
    // Once the settings dialog is modal, three boxes are flipped, Edit1 is set to "-", and Button1
    // is clicked.
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* dialog = qobject_cast<ir::core::forms::SettingsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        ir::fakes::findChildNamed<QCheckBox>(dialog, "CheckBox1")->setChecked(true);
        ir::fakes::findChildNamed<QCheckBox>(dialog, "CheckBox2")->setChecked(false);
        ir::fakes::findChildNamed<QCheckBox>(dialog, "CheckBox3")->setChecked(true);
        ir::fakes::findChildNamed<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("-"));
        // The timer is released before the click, because the click may close the dialog and end
        // the trigger.
        timer->deleteLater();
        QTest::mouseClick(ir::fakes::findChildNamed<QPushButton>(dialog, "Button1"), Qt::LeftButton);
    });
    timer->start();
    window_->findChild<QAction*>(QStringLiteral("mnuConfiguration"))->trigger();
    // After the trigger returns, the chooser already open shows the new options, and the factory
    // database ignores "-" in searches.
    EXPECT_FALSE(chooser->options().brandLeft);
    EXPECT_TRUE(chooser->options().autoSearch);
    EXPECT_TRUE(chooser->options().typeByPage);
    EXPECT_EQ(run_.context().factoryDb().SearchIgnoreChars, "-");
}

// The macro grid learning against the simulated programmer, through the real main window: learned
// waves stored into the current step (a recognised code and a raw wave), one learner at a time,
// and the learning claim given back when learning stops or the macro grid goes away.

#include "AppCopy.h"
#include "ChooserAnswer.h"
#include "EventSpin.h"
#include "FakePrompts.h"
#include "SimDriving.h"
#include "TestRun.h"
#include "core/FileVersion.h"
#include "core/LanguageTexts.h"
#include "core/SlotEditing.h"
#include "core/TextIds.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/link/DeviceManager.h"
#include "library/forms/CodeChooserDialog.h"
#include "main/controllers/ProjectFiles.h"
#include "main/forms/CodeSourceActions.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/MacroGridWidget.h"
#include "main/forms/MainWindow.h"
#include "main/models/MacroGridModel.h"
#include "mkdata/ModelSource.h"
#include "mkdata/SourceDocument.h"
#include "sim_support/SimProcess.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ir::main;
using ir::main::forms::KeyGridWidget;
using ir::main::forms::MacroGridWidget;
using ir::main::forms::MainWindow;

using ir::main::test::EncodedWave;
using ir::main::test::SendLearnedWave;
using ir::main::test::SimField;
using ir::main::test::SpinUntil;

namespace {

constexpr std::int64_t kDuo2 = 0x0102; // no macro keys: the learning grid comes back
constexpr std::int32_t kDevice = 4;    // a HID programmer that learns, sends and cancels learning

std::int64_t MacroModelId() {
    const auto source = std::filesystem::path(IR_DATA_SRC_DIR) / "models" / "nv-macro8.model";
    return ir::mkdata::ReadModelSource(ir::mkdata::ReadSourceFile(source.string()), source.string()).modelId;
}

class MacroGridLearningTest : public ::testing::Test {
  protected:
    // The programmer's product index.
    virtual std::int32_t device() const { return kDevice; }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim_.Start(
            100, 1.0, {"--hid", std::to_string(device()), "--chip", "09090000", "--report-length", "65"},
            error))
            << error;
        ir::main::test::LoadRun(run_.context(), app_.path());
        ir::main::test::InstallSimProgrammer(run_.context(), sim_);
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        ASSERT_TRUE(window_->selectModel(MacroModelId(), true, false)) << window_->lastLoadError();
        ASSERT_TRUE(SpinUntil([this] { return run_.devices().manager().Connected(); }));
        window_->selectModel(MacroModelId(), false, false);
        ASSERT_NE(grid(), nullptr);
    }
    void TearDown() override {
        window_.reset();
        run_.end();
    }
    MacroGridWidget* grid() const { return window_->macroGrid(); }
    ir::core::Project& project() const { return run_.context().project().CurrCodeInfo; }
    std::string text(std::int32_t n) const { return ir::core::GetLangMessage(run_.context().core(), n); }
    QAction* upperLearn() const {
        return window_->upperGrid()->findChild<QAction*>(QStringLiteral("actLearned"));
    }
    bool claimed() const { return run_.devices().bridge().isLearningClaimed(); }
    // The first editable step of the current tab followed by another editable one; 0 when none.
    std::int32_t twoEditableSteps() const {
        const MacroGridModel& model = grid()->model();
        for (std::int32_t r = 1; r < kMacroStepCount; ++r)
            if (model.row(r).editable && model.row(r).slotKey >= 0 && model.row(r + 1).editable &&
                model.row(r + 1).slotKey >= 0)
                return r;
        return 0;
    }
    void learn(bool on) {
        QAction* button = grid()->learnAction();
        if (button->isChecked() != on) button->trigger();
    }
    // The device-wait box over the learner `over` (the macro grid when none), when one is shown.
    QDialog* waitBox(const QWidget* over = nullptr) const {
        auto* box = (over != nullptr ? over : grid())->findChild<QDialog*>(QStringLiteral("frmUSBMsg"));
        return box != nullptr && box->isVisible() ? box : nullptr;
    }
    // While `end` runs, `act` runs once the wait box is up; a box still up 5 s later is closed
    // (and counted) so that a box that never closes fails the test instead of holding it.
    struct WaitSeen {
        bool shown = false;
        bool closedByTest = false;
    };
    WaitSeen duringWait(const std::function<void()>& end, const std::function<void()>& act,
                        const QWidget* over = nullptr) {
        WaitSeen seen;
        QTimer poll;
        QElapsedTimer since;
        since.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QDialog* box = waitBox(over);
            if (box == nullptr) return;
            if (!seen.shown) {
                seen.shown = true;
                since.restart();
                act();
            } else if (since.elapsed() > 5000) {
                seen.closedByTest = true;
                box->reject();
            }
        });
        poll.start(50);
        end();
        return seen;
    }
    // The remote in front of the programmer sends an NEC code.
    void press(std::int32_t command) {
        SendLearnedWave(sim_, 38000, EncodedWave(run_.context().engine(), "PID0051", {0x12, 0x34, command}));
    }
    std::int32_t filledSteps() const {
        std::int32_t n = 0;
        for (std::int32_t r = 1; r <= kMacroStepCount; ++r)
            n += grid()->model().row(r).hasProtocol ? 1 : 0;
        return n;
    }

    ir::device::testing::SimProcess sim_;
    ir::main::test::TestRun run_;
    ir::main::test::AppCopy app_;
    ir::fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    // What the window and its grids showed: texts and captions.
    std::vector<std::string> messages() const { return prompts_.messages(); }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const auto& s : prompts_.shown)
            if (s.kind == ir::fakes::FakePrompts::Kind::Tell) out.push_back(s.caption);
        return out;
    }
};

TEST_F(MacroGridLearningTest, LearnedWavesFillTheStepsAndTheClaimIsGivenBack) {
    const std::int32_t r = twoEditableSteps();
    ASSERT_GT(r, 0);
    grid()->setCurrentRow(r);
    project().HistoryMark = 0;
    learn(true);
    ASSERT_TRUE(grid()->learnAction()->isChecked());
    EXPECT_TRUE(claimed());
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; })) << sim_.Command("status");

    // Another learner is refused while the macro grid learns.
    upperLearn()->trigger();
    EXPECT_FALSE(window_->upperGrid()->nearLearning());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], text(53));

    // An NEC wave becomes a protocol step; the row moves on.
    SendLearnedWave(sim_, 38000, EncodedWave(run_.context().engine(), "PID0051", {0x12, 0x34, 0x56}));
    ASSERT_TRUE(SpinUntil([&] { return grid()->model().row(r).hasProtocol; }));
    const MacroGridRow& step = grid()->model().row(r);
    EXPECT_EQ(step.protocolId, "PID0051");
    EXPECT_FALSE(step.rawWave);
    const ir::core::SlotKey& key =
        project().SlotKeys[MacroGridModel::kSlot][static_cast<std::size_t>(step.slotKey)];
    EXPECT_EQ(key.Params[0], 0x12);
    EXPECT_EQ(key.Params[1], 0x34);
    EXPECT_EQ(key.Params[2], 0x56);
    EXPECT_EQ(grid()->currentRow(), r + 1);
    EXPECT_EQ(project().HistoryMark, -1);

    // A wave nothing recognises is kept raw in the next step.
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; }));
    SendLearnedWave(sim_, 36000, {3100, 1300, 410, 2700, 1900, 620, 410, 410, 2300, 800, 410, 5100, 700});
    ASSERT_TRUE(SpinUntil([&] { return grid()->model().row(r + 1).rawWave; }));
    EXPECT_EQ(grid()->model().row(r + 1).protocolId, kRawProtocolId);
    EXPECT_EQ(grid()->model().row(r).protocolId, "PID0051");

    // Learning off: the claim is free and the key grid may learn.
    learn(false);
    EXPECT_FALSE(claimed());
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "0"; }));
    upperLearn()->trigger();
    EXPECT_TRUE(window_->upperGrid()->nearLearning());
    EXPECT_EQ(messages().size(), 1u);
    upperLearn()->trigger();
    EXPECT_FALSE(claimed());
}

TEST_F(MacroGridLearningTest, RefusedWhileAKeyGridLearns) {
    upperLearn()->trigger();
    ASSERT_TRUE(window_->upperGrid()->nearLearning());
    learn(true);
    EXPECT_FALSE(grid()->learnAction()->isChecked());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], text(53));
    EXPECT_EQ(captions()[0], text(10));
    // The key grid keeps its claim.
    EXPECT_TRUE(window_->upperGrid()->nearLearning());
    EXPECT_TRUE(claimed());
}

// Whatever takes the macro grid away ends its learning on the programmer and frees the claim.
TEST_F(MacroGridLearningTest, TheMacroGridsLearningEndsWithTheGridOrTheWindow) {
    const std::vector<std::pair<const char*, std::function<void()>>> ends = {
        {"a model without macro keys",
         [this] {
             ASSERT_TRUE(window_->selectModel(kDuo2, true, false)) << window_->lastLoadError();
             EXPECT_EQ(grid(), nullptr);
         }},
        {"the window shut down", [this] { window_->shutDown(); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        if (grid() == nullptr) ASSERT_TRUE(window_->selectModel(MacroModelId(), true, false));
        learn(true);
        ASSERT_TRUE(claimed());
        ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; }));
        end();
        EXPECT_FALSE(claimed());
        EXPECT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "0"; }));
    }
}

// Unplugged and plugged in again, the programmer has forgotten learning: the grid that learned is
// unticked and gives its claim back, so Read and Program are not refused.
TEST_F(MacroGridLearningTest, APlugInAgainEndsLearningOfTheGridThatLearned) {
    const std::vector<std::pair<const char*, QAction*>> learners = {
        {"macro grid", grid()->learnAction()},
        {"code grid", upperLearn()},
    };
    for (const auto& [name, button] : learners) {
        SCOPED_TRACE(name);
        button->trigger();
        ASSERT_TRUE(button->isChecked());
        ASSERT_TRUE(claimed());
        ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; }));
        ASSERT_EQ(sim_.Command("unplug"), "ok");
        ASSERT_TRUE(SpinUntil([this] { return !run_.devices().manager().Connected(); }));
        ASSERT_EQ(sim_.Command("plug").rfind("ok", 0), 0u);
        ASSERT_TRUE(SpinUntil([this] { return run_.devices().manager().Connected(); }));
        EXPECT_TRUE(SpinUntil([&] { return !claimed(); }));
        EXPECT_FALSE(button->isChecked());
    }
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// The steps go into the remote's learning memory and come back from it through the macro grid's
// read and write buttons.
TEST_F(MacroGridLearningTest, TheStepsAreWrittenToTheLearningMemoryAndReadBack) {
    const std::int32_t r = twoEditableSteps();
    ASSERT_GT(r, 0);
    grid()->grid()->item(r - 1, kMacColProtocol)->setText(QStringLiteral("0051"));
    grid()->grid()->item(r - 1, kMacColFirstParam)->setText(QStringLiteral("12"));
    const std::int32_t k = grid()->model().row(r).slotKey;
    ASSERT_GE(k, 0);
    const std::string address = std::to_string(run_.context().core().LearnBaseAddress);
    const std::string memoryBefore = sim_.Command("peek " + address + " 64");
    grid()->findChild<QAction*>(QStringLiteral("RzToolButton7"))->trigger();
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    EXPECT_NE(sim_.Command("peek " + address + " 64"), memoryBefore);

    ir::core::ClearSlotKeys(project(), MacroGridModel::kSlot, true);
    ASSERT_EQ(project().SlotKeys[MacroGridModel::kSlot][static_cast<std::size_t>(k)].LibIndex, -1);
    project().HistoryMark = 0;
    grid()->findChild<QAction*>(QStringLiteral("RzToolButton6"))->trigger();
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    const ir::core::SlotKey& read = project().SlotKeys[MacroGridModel::kSlot][static_cast<std::size_t>(k)];
    EXPECT_EQ(read.ProtocolId, "PID0051");
    EXPECT_EQ(read.Params[0], 0x12);
    EXPECT_EQ(grid()->model().row(r).protocolId, "PID0051");
    EXPECT_EQ(project().HistoryMark, -1);

    // Refused while learning, as on a key grid.
    learn(true);
    ASSERT_TRUE(claimed());
    grid()->findChild<QAction*>(QStringLiteral("RzToolButton6"))->trigger();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], text(53));
    learn(false);
}

// Opening the code chooser from a step's button or the whole-code button ends the macro grid's
// learning first, as a key grid's chooser does: the claim is free while the chooser is open (a
// docked learning search may learn) and nothing the programmer learns meanwhile lands in a step.
TEST_F(MacroGridLearningTest, TheCodeChooserEndsTheMacroGridsLearningFirst) {
    const std::int32_t r = twoEditableSteps();
    ASSERT_GT(r, 0);
    struct Opening {
        const char* name;
        std::function<void()> open;
    };
    const Opening openings[] = {
        {"step button", [this, r] { grid()->pressLibrary(r); }},
        {"whole-code button", [this] { grid()->chooseWholeCode(); }},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        grid()->setCurrentRow(r);
        learn(true);
        ASSERT_TRUE(claimed());
        ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; }));
        bool claimedInChooser = true;
        bool checkedInChooser = true;
        prompts_.standingDialog =
            ir::main::test::answeringChooser([&](ir::library::forms::CodeChooserDialog&) {
                claimedInChooser = claimed();
                checkedInChooser = grid()->learnAction()->isChecked();
                return std::optional<ir::library::ChooserResult>();
            });
        opening.open();
        EXPECT_FALSE(claimedInChooser);
        EXPECT_FALSE(checkedInChooser);
        EXPECT_FALSE(claimed());
        EXPECT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "0"; }));
        EXPECT_FALSE(grid()->model().row(r).hasProtocol);
    }
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// A project file opened into the window: the grid shows the steps it brought at once, each
// read-only with its test button, as it does after a tab change (a Read and a history entry show
// the slots again the same way).
TEST_F(MacroGridLearningTest, AnOpenedProjectShowsTheStepsItBrought) {
    prompts_.standingAnswer = ir::core::forms::PromptAnswer::Yes;
    std::vector<std::int32_t> typed;
    for (std::int32_t r = 1; r <= kMacroStepCount; ++r) {
        const MacroGridRow& step = grid()->model().row(r);
        if (!step.editable || step.slotKey < 0 || step.hasProtocol) continue;
        grid()->grid()->item(r - 1, kMacColProtocol)->setText(QStringLiteral("0051"));
        grid()->grid()->item(r - 1, kMacColFirstParam)->setText(QString::number(r));
        typed.push_back(r);
    }
    ASSERT_GE(typed.size(), 3u);
    const std::filesystem::path file = app_.path() / "steps.irp";
    prompts_.answerFile(file);
    window_->projectFiles().saveProject();
    ASSERT_TRUE(std::filesystem::exists(file)) << ::testing::PrintToString(messages());
    // The model loaded again: empty steps, as a Read's model load leaves them.
    ASSERT_TRUE(window_->selectModel(MacroModelId(), true, false));
    ASSERT_FALSE(grid()->model().row(typed[0]).hasProtocol);
    prompts_.answerFile(file);
    window_->projectFiles().openProject();

    for (const std::int32_t r : typed) {
        SCOPED_TRACE(r);
        const MacroGridRow& step = grid()->model().row(r);
        EXPECT_EQ(step.protocolId, "PID0051");
        ASSERT_FALSE(step.params.empty());
        EXPECT_EQ(step.params[0], "0" + std::to_string(r));
        EXPECT_FALSE(step.editable);
        EXPECT_EQ(grid()->grid()->item(r - 1, kMacColProtocol)->text(), QStringLiteral("PID0051"));
        EXPECT_NE(grid()->grid()->cellWidget(r - 1, kMacColTest), nullptr);
        EXPECT_NE(grid()->grid()->cellWidget(r - 1, kMacColLibrary), nullptr);
    }
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// The steps' test buttons take the language chosen, whichever language made them.
TEST_F(MacroGridLearningTest, TheTestButtonsFollowALanguageChange) {
    const std::int32_t r = twoEditableSteps();
    ASSERT_GT(r, 0);
    const auto testButton = [this, r] {
        auto* b = qobject_cast<QPushButton*>(grid()->grid()->cellWidget(r - 1, kMacColTest));
        return b != nullptr ? b->text().toStdString() : std::string("(none)");
    };
    for (const int first : {0, 1}) {
        SCOPED_TRACE(first);
        window_->findChild<QAction*>(QStringLiteral("mnuLanguage%1").arg(first))->trigger();
        QCoreApplication::processEvents();
        grid()->grid()->item(r - 1, kMacColProtocol)->setText(QStringLiteral("0051"));
        const std::string made = text(80);
        ASSERT_EQ(testButton(), made);
        window_->findChild<QAction*>(QStringLiteral("mnuLanguage%1").arg(1 - first))->trigger();
        ASSERT_NE(text(80), made);
        EXPECT_TRUE(SpinUntil([&] { return testButton() == text(80); }, 3000)) << testButton();
        // The step emptied again for the next round.
        grid()->setCurrentRow(r);
        grid()->deleteStep();
        ASSERT_EQ(testButton(), "(none)");
    }
    window_->findChild<QAction*>(QStringLiteral("mnuLanguage0"))->trigger();
}

// As on a key grid, the learn buttons need a programmer, and far learning one that can.
TEST_F(MacroGridLearningTest, TheLearnButtonsFollowTheProgrammer) {
    grid()->setAdminMode(true); // the editing mode, where the buttons are shown
    ASSERT_FALSE(run_.devices().manager().CanFarLearn());
    EXPECT_TRUE(grid()->learnAction()->isEnabled());
    EXPECT_FALSE(grid()->farLearnAction()->isEnabled());
    ASSERT_EQ(sim_.Command("unplug"), "ok");
    ASSERT_TRUE(SpinUntil([this] { return !run_.devices().manager().Connected(); }));
    EXPECT_TRUE(SpinUntil([this] { return !grid()->learnAction()->isEnabled(); }));
    EXPECT_FALSE(grid()->farLearnAction()->isEnabled());
    ASSERT_EQ(sim_.Command("plug").rfind("ok", 0), 0u);
    ASSERT_TRUE(SpinUntil([this] { return run_.devices().manager().Connected(); }));
    EXPECT_TRUE(SpinUntil([this] { return grid()->learnAction()->isEnabled(); }));
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// A change of language reaches the macro grid's column headers, and the caption keeps the
// program's version after the translated title.
TEST_F(MacroGridLearningTest, ALanguageChangeReachesTheStepHeadersAndTheCaption) {
    const auto header = [this](int column) {
        return grid()->grid()->horizontalHeaderItem(column)->text().toStdString();
    };
    const std::string version = " [" + ir::core::ProgramVersionStr() + "]";
    window_->findChild<QAction*>(QStringLiteral("mnuLanguage0"))->trigger();
    ASSERT_EQ(run_.context().core().LangIndex, 1);
    QCoreApplication::processEvents();
    const std::string english = header(kMacColProtocol);
    EXPECT_EQ(english, text(110));
    const std::string englishCaption = window_->windowTitle().toStdString();
    EXPECT_TRUE(englishCaption.ends_with(version)) << englishCaption;

    window_->findChild<QAction*>(QStringLiteral("mnuLanguage1"))->trigger();
    ASSERT_EQ(run_.context().core().LangIndex, 2);
    EXPECT_TRUE(SpinUntil([&] { return header(kMacColProtocol) != english; }, 3000));
    for (const auto& [column, n] : std::vector<std::pair<int, std::int32_t>>{
             {kMacColStep, 36}, {kMacColProtocol, 110}, {kMacColSource, 38}, {kMacColLibrary, 112}})
        EXPECT_EQ(header(column), text(n)) << column;
    EXPECT_EQ(header(kMacColFirstParam), text(109) + "1");
    // The grid's own tools follow too, not only its headers.
    const QAction* learn = grid()->findChild<QAction*>(QStringLiteral("actLearned"));
    ASSERT_NE(learn, nullptr);
    EXPECT_EQ(learn->text().toStdString(), "学习");
    const std::string chineseCaption = window_->windowTitle().toStdString();
    EXPECT_NE(chineseCaption, englishCaption);
    EXPECT_TRUE(chineseCaption.ends_with(version)) << chineseCaption;
    EXPECT_EQ(chineseCaption.find(version), chineseCaption.size() - version.size()); // once only
    window_->findChild<QAction*>(QStringLiteral("mnuLanguage0"))->trigger();
}

// A programmer that cannot cancel learning (product 0): learning ends on it only when it speaks
// again, so the program waits for that, and what it sent meanwhile reaches no step.
class MacroGridNoCancelTest : public MacroGridLearningTest {
  protected:
    std::int32_t device() const override { return 0; }
};

TEST_F(MacroGridNoCancelTest, TheWaitBoxClosesWhenTheProgrammerSpeaksAgain) {
    ASSERT_FALSE(run_.devices().manager().CanCancelLearn());
    learn(true);
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; })) << sim_.Command("status");
    const WaitSeen seen =
        duringWait([this] { learn(false); }, [this] { EXPECT_EQ(sim_.Command("ack"), "ok"); });
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(seen.closedByTest) << "the box stayed up after the acknowledgement";
    EXPECT_FALSE(claimed());
}

// Every learner ends learning one way: a key grid asked to wait for the programmer waits too.
TEST_F(MacroGridNoCancelTest, AKeyGridEndedWithTheWaitWaitsForTheProgrammer) {
    KeyGridWidget* upper = window_->upperGrid();
    upperLearn()->trigger();
    ASSERT_TRUE(upper->nearLearning());
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; })) << sim_.Command("status");
    const WaitSeen seen = duringWait([upper] { upper->endLearning(true); },
                                     [this] { EXPECT_EQ(sim_.Command("ack"), "ok"); }, upper);
    EXPECT_TRUE(seen.shown) << "the key grid did not wait for the programmer";
    EXPECT_FALSE(seen.closedByTest) << "the box stayed up after the acknowledgement";
    EXPECT_FALSE(upper->nearLearning());
    EXPECT_FALSE(claimed());
}

TEST_F(MacroGridNoCancelTest, AKeyPressedAfterTheChooserEndedLearningLandsInNoStep) {
    const std::int32_t r = twoEditableSteps();
    ASSERT_GT(r, 0);
    grid()->setCurrentRow(r);
    learn(true);
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; })) << sim_.Command("status");
    // The chooser from a step ends learning and waits for the programmer; a key pressed at it
    // meanwhile ends the wait.
    prompts_.standingDialog = ir::main::test::answeringChooser(
        [](ir::library::forms::CodeChooserDialog&) { return std::optional<ir::library::ChooserResult>(); });
    const WaitSeen seen = duringWait([this, r] { grid()->pressLibrary(r); }, [this] { press(0x56); });
    EXPECT_TRUE(seen.shown);
    EXPECT_FALSE(seen.closedByTest) << "the box stayed up after the programmer sent the key";
    EXPECT_FALSE(claimed());
    QCoreApplication::processEvents();
    EXPECT_EQ(filledSteps(), 0);

    // Learning again: the key pressed before is not taken; one press gives one step.
    grid()->setCurrentRow(r);
    learn(true);
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; })) << sim_.Command("status");
    EXPECT_FALSE(SpinUntil([this] { return filledSteps() > 0; }, 1500));
    press(0x57);
    ASSERT_TRUE(SpinUntil([this] { return filledSteps() > 0; }));
    EXPECT_FALSE(SpinUntil([this] { return filledSteps() > 1; }, 1500));
    ASSERT_EQ(grid()->model().row(r).params.size(), 3u);
    EXPECT_EQ(grid()->model().row(r).params[2], "57");
    duringWait([this] { learn(false); }, [this] { sim_.Command("ack"); });
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// A programmer that learns from afar (product 7): the far button asks for mode 2, and a wave
// learned so fills the step like a near one.
class MacroGridFarLearningTest : public MacroGridLearningTest {
  protected:
    std::int32_t device() const override { return 7; }
};

TEST_F(MacroGridFarLearningTest, FarLearningFillsTheSteps) {
    const std::int32_t r = twoEditableSteps();
    ASSERT_GT(r, 0);
    grid()->setCurrentRow(r);
    QAction* far = grid()->farLearnAction();
    far->trigger();
    ASSERT_TRUE(far->isChecked());
    EXPECT_TRUE(claimed());
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "far") == "1"; })) << sim_.Command("status");
    SendLearnedWave(sim_, 38000, EncodedWave(run_.context().engine(), "PID0051", {0x21, 0x43, 0x65}));
    ASSERT_TRUE(SpinUntil([&] { return grid()->model().row(r).hasProtocol; }));
    EXPECT_EQ(grid()->model().row(r).protocolId, "PID0051");
    far->trigger();
    EXPECT_FALSE(claimed());
    EXPECT_FALSE(far->isChecked());
    EXPECT_FALSE(grid()->learnAction()->isChecked());
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

} // namespace

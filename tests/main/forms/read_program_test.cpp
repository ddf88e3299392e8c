// The whole loop through the real main window against the simulated programmer: a project is
// programmed, read back into an empty window, found in the history, saved as a project file and
// opened again; every slot compared each time.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "SimDriving.h"
#include "SimWindowRun.h"
#include "TestRun.h"
#include "core/FactoryDb.h"
#include "core/History.h"
#include "core/LanguageTexts.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "device/link/DeviceManager.h"
#include "device/link/SteadyLinkClock.h"
#include "fixtures/CodeKeyFill.h"
#include "fixtures/ModelIdPoke.h"
#include "fixtures/SlotDifferences.h"
#include "main/controllers/ProjectFiles.h"
#include "main/controllers/ReadProgram.h"
#include "main/forms/MainWindow.h"
#include "sim_support/SimProcess.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

using namespace ir;
using namespace ir::main;
using ir::main::forms::MainWindow;

using ir::core::forms::PromptAnswer;

namespace {

// This time scale is passed to SimWindowRun for the simulated programmer.
constexpr double kTimeScale = 0.25;

// The name becomes the test-name suffix through the generator in INSTANTIATE_TEST_SUITE_P. modelId
// is both the remote's model word and the model loaded in the window.
struct ModelCase {
    const char* name;
    std::uint16_t modelId;
};

class ReadProgramWindow : public ::testing::TestWithParam<ModelCase> {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(run_.startProgrammer());
        // The programmer must be connected before the window is made.
        ASSERT_TRUE(run_.devices().manager().Connected());
        // A remote of the model, programmed before: the programming thread asks nothing.
        const std::uint16_t id = GetParam().modelId;
        ASSERT_EQ(sim_.Command(fixtures::ModelIdPoke(id)), "ok");
        run_.makeWindow();
        window_->show();
        ASSERT_TRUE(window_->selectModel(id, true, false)) << window_->lastLoadError();
    }

    void TearDown() override { run_.end(); }

    test::SimWindowRun run_{kTimeScale};
    device::testing::SimProcess& sim_ = run_.sim;
    std::unique_ptr<MainWindow>& window_ = run_.window;
    std::vector<std::string> messages() const { return run_.prompts.captioned(); }
    std::vector<std::string> questions() const { return run_.prompts.questions(); }
};

// One model goes through the whole loop: Program with a history save, a Read into cleared slots,
// reopening the history entry, then a project file save and reopen. Each step is compared slot by
// slot with the programmed copy.
TEST_P(ReadProgramWindow, ProgramReadBackHistoryAndProjectFile) {
    ASSERT_TRUE(fixtures::FillEveryCodeKey(run_.context().project().CurrCodeInfo,
                                           run_.context().engine().ProtocolLib));
    const core::Project programmed = run_.context().project().CurrCodeInfo;
    // The fill must assign keys. Otherwise every later comparison against an empty project would
    // pass trivially.
    ASSERT_GT(core::CountAssignedKeys(programmed), 0);

    // Program: the image goes out and the history gains the project.
    ASSERT_TRUE(window_->readProgram().prepareTransfer(ir::device::TransferOperation::Program))
        << ::testing::PrintToString(messages());
    window_->readProgram().runTransferDialog();
    window_->projectFiles().waitForHistorySave();
    // lastHistorySave is read only after waitForHistorySave has returned.
    ASSERT_EQ(window_->projectFiles().lastHistorySave(), core::HistorySaveResult::Saved)
        << ::testing::PrintToString(messages());
    // HistoryMark 0 ties the current project to history entry 0; the failed-save test expects -1
    // instead.
    EXPECT_EQ(run_.context().project().CurrCodeInfo.HistoryMark, 0);
    ASSERT_EQ(window_->findChild<QMenu*>(QStringLiteral("mnuHistory"))->actions().size(), 1);
    EXPECT_TRUE(window_->findChild<QMenu*>(QStringLiteral("mnuHistory"))->actions()[0]->isEnabled());
    // The model id stored in history entry 0 must be the parameter's model.
    EXPECT_EQ(core::ReadHistoryEntryModel(core::HistoryFileName(run_.context().core(), 0), 0),
              GetParam().modelId);

    // Read into an empty window.
    core::ClearAllSlots(run_.context().project().CurrCodeInfo);
    ASSERT_EQ(core::CountAssignedKeys(run_.context().project().CurrCodeInfo), 0);
    // AutoIdentify is on, so this Read runs with automatic identification.
    run_.context().core().AutoIdentify = true;
    window_->readProgram().readOrProgram(ir::device::TransferOperation::ReadBack);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(fixtures::SlotDifferences(run_.context().project().CurrCodeInfo, programmed), "");
    // After the Read the first tab is selected.
    EXPECT_EQ(window_->findChild<QTabBar*>(QStringLiteral("TabControl1"))->currentIndex(), 0);

    // The history entry restores the project.
    core::ClearAllSlots(run_.context().project().CurrCodeInfo);
    window_->projectFiles().openHistoryEntry(0);
    EXPECT_EQ(fixtures::SlotDifferences(run_.context().project().CurrCodeInfo, programmed), "");
    EXPECT_TRUE(questions().empty()) << "same model: no question";

    // Saved as a project file and opened again.
    QTemporaryDir dir;
    // The path is given without an extension. The save adds ".irp", as the exists check below
    // shows, while opening needs the full name.
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "remote";
    // answerFile supplies the path that the save dialog would otherwise ask the user for.
    run_.prompts.answerFile(file);
    window_->projectFiles().saveProject();
    ASSERT_TRUE(std::filesystem::exists(file.string() + ".irp"));
    core::ClearAllSlots(run_.context().project().CurrCodeInfo);
    run_.prompts.answerFile(file.string() + ".irp");
    window_->projectFiles().openProject();
    EXPECT_EQ(fixtures::SlotDifferences(run_.context().project().CurrCodeInfo, programmed), "");
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// Three models run each TEST_P. The generator returns param.name, so test names end in NV_TV1,
// NV_TRIO3 or NV_DUO2.
INSTANTIATE_TEST_SUITE_P(Models, ReadProgramWindow,
                         ::testing::Values(ModelCase{"NV_TV1", 0x0101}, ModelCase{"NV_TRIO3", 0x0103},
                                           ModelCase{"NV_DUO2", 0x0102}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST_P(ReadProgramWindow, AFailedHistorySaveIsReportedAndTheProjectStaysUnsaved) {
    ASSERT_TRUE(fixtures::FillEveryCodeKey(run_.context().project().CurrCodeInfo,
                                           run_.context().engine().ProtocolLib));
    const auto file = core::HistoryFileName(run_.context().core(), 0);
    std::filesystem::create_directories(
        file); // a folder where the file should go: the save cannot replace it
    ASSERT_TRUE(window_->readProgram().prepareTransfer(ir::device::TransferOperation::Program));
    window_->readProgram().runTransferDialog();
    window_->projectFiles().waitForHistorySave();
    // A failed save gives exactly one message naming the entry's file. HistoryMark stays -1, so
    // the project counts as unsaved.
    EXPECT_EQ(window_->projectFiles().lastHistorySave(), core::HistorySaveResult::Failed);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("History0.dat"), std::string::npos) << messages()[0];
    EXPECT_EQ(run_.context().project().CurrCodeInfo.HistoryMark, -1);
}

// The Read at start-up.
TEST_P(ReadProgramWindow, TheReadAtStartDecodesTheRemote) {
    ASSERT_TRUE(fixtures::FillEveryCodeKey(run_.context().project().CurrCodeInfo,
                                           run_.context().engine().ProtocolLib));
    const core::Project programmed = run_.context().project().CurrCodeInfo;
    ASSERT_TRUE(window_->readProgram().prepareTransfer(ir::device::TransferOperation::Program));
    window_->readProgram().runTransferDialog();
    window_->projectFiles().waitForHistorySave();

    core::ClearAllSlots(run_.context().project().CurrCodeInfo);
    run_.context().core().AutoIdentify = true;
    // Auto-read is switched on before startUp, which is given the model to load.
    window_->setAutoRead(true);
    window_->startUp(GetParam().modelId, false);
    // startUp can return before the Read is done. The loop spins events every 20 ms until a key is
    // assigned, or 30 s pass and the comparison below fails.
    QDeadlineTimer deadline(30000);
    while (core::CountAssignedKeys(run_.context().project().CurrCodeInfo) == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(fixtures::SlotDifferences(run_.context().project().CurrCodeInfo, programmed), "");
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// The Read at start-up decodes against the factory database: with a broken one it never starts
// (the run ends with the database's box instead).
TEST_P(ReadProgramWindow, NoReadAtStartWithABrokenFactoryDatabase) {
    ASSERT_TRUE(fixtures::FillEveryCodeKey(run_.context().project().CurrCodeInfo,
                                           run_.context().engine().ProtocolLib));
    ASSERT_TRUE(window_->readProgram().prepareTransfer(ir::device::TransferOperation::Program));
    window_->readProgram().runTransferDialog();
    window_->projectFiles().waitForHistorySave();
    core::ClearAllSlots(run_.context().project().CurrCodeInfo);

    const core::CoreState& core = run_.context().core();
    // The keys data file is overwritten with a few bytes that make the factory database fail to
    // load.
    std::ofstream(core.appFile(core::kKeysDataFileName), std::ios::binary | std::ios::trunc) << "damaged";
    // The database is reloaded from the damaged file. ASSERT_FALSE confirms the load really failed
    // before startUp runs.
    core::FactoryDb& db = run_.context().factoryDbWithoutWaiting();
    db.StartLoad(core.appFile(core::kKeysDataFileName), core.appFile(core::kRemoteDbFileName));
    ASSERT_FALSE(db.AwaitLoad().loaded());
    window_->setAutoRead(true);
    window_->startUp(GetParam().modelId, false);
    // Long enough for the Read the test above sees.
    QDeadlineTimer deadline(3000);
    while (core::CountAssignedKeys(run_.context().project().CurrCodeInfo) == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // No key was decoded within the 3 s window, so no start-up Read placed codes.
    EXPECT_EQ(core::CountAssignedKeys(run_.context().project().CurrCodeInfo), 0);
}

// Entries and files made for another model: No keeps the loaded model and its slots, Yes loads the
// recorded model and places the codes.
class OtherModelWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        test::LoadRun(run_.context(), app_.path());
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        // The fixture builds a TV1 with one code: slot 0, key 0, using the library protocol found
        // by name, with parameters 1, 2, 3. It is stored both as history entry 0 and as tv1.irp.
        // Then 0x0103 is loaded, so both sources belong to another model.
        ASSERT_TRUE(window_->selectModel(0x0101, true, false));
        core::Project& p = run_.context().project().CurrCodeInfo;
        const std::int32_t nec = engine::FindProtocolIn(run_.context().engine().ProtocolLib, "PID0051");
        p.SlotKeys[0][0].LibIndex = nec;
        p.SlotKeys[0][0].Params = {1, 2, 3, 0, 0, 0, 0, 0};
        p.SlotKeys[0][0].Source = p.Keys[0].Name;
        // HistoryMark is set to -1 before the project is saved into history entry 0.
        p.HistoryMark = -1;
        ASSERT_EQ(core::SaveCurrentToHistory(p, core::HistoryFileName(run_.context().core(), 0),
                                             run_.context().engine().ProtocolLib),
                  core::HistorySaveResult::Saved);
        file_ = std::filesystem::path(dir_.path().toStdString()) / "tv1.irp";
        // standingFile answers every file prompt: here for saveProject, and later for openProject
        // in the tests.
        prompts_.standingFile = file_;
        window_->projectFiles().saveProject();
        ASSERT_TRUE(std::filesystem::exists(file_));
        ASSERT_TRUE(window_->selectModel(0x0103, true, false));
    }
    void TearDown() override {
        window_.reset();
        run_.end();
    }

    test::TestRun run_;
    test::AppCopy app_;
    QTemporaryDir dir_;
    std::filesystem::path file_;
    fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::string> messages() const { return prompts_.messages(); }
    std::vector<std::string> questions() const { return prompts_.questions(); }
};

TEST_F(OtherModelWindow, AskedBeforeCodesOfAnotherModelArePlaced) {
    struct Case {
        const char* what;
        bool fromHistory;
        bool answer;
    };
    const Case cases[] = {
        {"history, No", true, false},
        {"history, Yes", true, true},
        {"project file, No", false, false},
        {"project file, Yes", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0x0103 is reloaded each round, so a Yes in the previous round does not carry TV1 into
        // the next.
        ASSERT_TRUE(window_->selectModel(0x0103, true, false));
        prompts_.clear();
        prompts_.standingAnswer = c.answer ? PromptAnswer::Yes : PromptAnswer::No;
        if (c.fromHistory)
            window_->projectFiles().openHistoryEntry(0);
        else
            window_->projectFiles().openProject();
        ASSERT_EQ(questions().size(), 1u);
        EXPECT_NE(questions()[0].find("NV-TV1"), std::string::npos) << questions()[0];
        const core::Project& p = run_.context().project().CurrCodeInfo;
        // With Yes, the recorded TV1 is loaded and has its one code, whose third parameter is 3 as
        // set in SetUp. With No, the loaded 0x0103 stays with no keys.
        EXPECT_EQ(p.ModelId, c.answer ? 0x0101 : 0x0103);
        EXPECT_EQ(core::CountAssignedKeys(p), c.answer ? 1 : 0);
        if (c.answer) EXPECT_EQ(p.SlotKeys[0][0].Params[2], 3);
    }
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// F9 is Program; an empty project is refused before the transfer dialog opens.
TEST_F(OtherModelWindow, F9ProgramsAndAnEmptyProjectIsRefused) {
    window_->show();
    // F9 acts as a shortcut, so the window must be active before the key is sent.
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // The project is empty because SetUp ended by selecting 0x0103, so F9 must be refused with
    // message 14.
    ASSERT_EQ(core::CountAssignedKeys(run_.context().project().CurrCodeInfo), 0);
    QTest::keyClick(window_.get(), Qt::Key_F9);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], core::GetLangMessage(run_.context().core(), 14));
}

TEST_F(OtherModelWindow, TheLanguageMenuTranslatesEveryOpenForm) {
    QMenu* languages = window_->findChild<QMenu*>(QStringLiteral("mnuLanguage"));
    ASSERT_GE(languages->actions().size(), 2);
    QAction* read = window_->findChild<QAction*>(QStringLiteral("actRead"));
    ASSERT_NE(read, nullptr);
    const QString english = read->text();
    // Menu entry 1 gives LangIndex 2 and checks the second action. After going back to entry 0,
    // config.ini must hold lang=1.
    window_->findChild<QAction*>(QStringLiteral("mnuLanguage1"))->trigger();
    // Processing events lets the retranslation run before the action text is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(run_.context().core().LangIndex, 2);
    EXPECT_NE(read->text(), english);
    EXPECT_TRUE(languages->actions()[1]->isChecked());
    window_->findChild<QAction*>(QStringLiteral("mnuLanguage0"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(read->text(), english);
    // The whole config.ini is read into one string through istreambuf_iterator.
    const std::string config = [&] {
        std::ifstream in(run_.context().core().appFile("config.ini"));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    EXPECT_NE(config.find("lang=1"), std::string::npos);
}

} // namespace

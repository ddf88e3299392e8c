// A person's whole session through the real main window against the simulated programmer and the
// web service: from a fresh program folder a model is chosen, slots get a factory code set through
// the chooser, a shared code from the service's public list, a typed code number and a learned key;
// the remote is programmed and read back into an emptied window, the history entry and a project
// file bring the project back, the labels print to PDF, and the language goes to Chinese and back.
// With IR_SHOTS_DIR set, each step leaves a picture there.

#include "../../library/forms/ChooserWidgets.h"
#include "../../web/WebFixture.h"
#include "AppCopy.h"
#include "ChooserAnswer.h"
#include "EventSpin.h"
#include "FakePrompts.h"
#include "SimDriving.h"
#include "TestRun.h"
#include "app/AppContext.h"
#include "core/History.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "device/link/DeviceManager.h"
#include "device/link/SteadyLinkClock.h"
#include "engine/EngineState.h"
#include "engine/FormatQueries.h"
#include "fixtures/ModelIdPoke.h"
#include "fixtures/PdfPages.h"
#include "fixtures/SlotDifferences.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/forms/CodeSetGridView.h"
#include "main/controllers/ProjectFiles.h"
#include "main/controllers/ReadProgram.h"
#include "main/forms/AssignSourceDialog.h"
#include "main/forms/CodeSourceActions.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/MainWindow.h"
#include "sim_support/SimProcess.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace ir;
using namespace ir::main;
using ir::main::forms::KeyGridWidget;
using ir::main::forms::MainWindow;

using ir::main::test::EncodedWave;
using ir::main::test::SendLearnedWave;
using ir::main::test::SimField;
using ir::main::test::SpinUntil;

namespace {

constexpr std::uint16_t kDuo2 = 0x0102; // two tabs; the upper grids hold slots 0 and 2
constexpr double kTimeScale = 0.25;

class WholeSessionTest : public web::testing::WebFixture {
  protected:
    void SetUp() override {
        WebFixture::SetUp();
        test::LoadRun(run_.context(), app_.path());
        serveTo(run_.context().web());
        std::string error;
        ASSERT_TRUE(
            sim_.Start(100, kTimeScale, {"--hid", "4", "--chip", "09090000", "--report-length", "65"}, error))
            << error;
        ir::main::test::InstallSimProgrammer(run_.context(), sim_, &clock_);
        // The remote on the programmer is of the model: programming asks nothing about it.
        ASSERT_EQ(sim_.Command(fixtures::ModelIdPoke(kDuo2)), "ok");
        prompts_.standingAnswer = core::forms::PromptAnswer::Yes;
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        window_->resize(1400, 920);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override {
        window_.reset();
        WebFixture::TearDown();
        run_.end();
    }
    KeyGridWidget* upper() const { return window_->upperGrid(); }
    core::Project& project() const { return run_.context().project().CurrCodeInfo; }
    void shot(const char* name, QWidget* widget = nullptr) {
        const char* folder = std::getenv("IR_SHOTS_DIR");
        if (folder == nullptr) return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        QCoreApplication::processEvents();
        QWidget* shown = widget != nullptr ? widget : window_.get();
        EXPECT_TRUE(
            shown->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name))));
    }
    // The public list's Update button; its download dialog runs modally, is pictured, and is
    // closed should it not end by itself.
    void refreshShared(library::forms::CodeChooserDialog& c, const char* picture) {
        bool seen = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (seen || modal == nullptr || modal->objectName() != QLatin1String("frmDownShare")) return;
            seen = true;
            shot(picture, modal);
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget();
                modal != nullptr && modal->objectName() != "frmCodeList")
                modal->close();
        });
        watch.start();
        guard.start(20000);
        QTest::mouseClick(library::test::ChooserWidgets(c).publicUpdateButton, Qt::LeftButton);
        EXPECT_TRUE(seen);
    }
    // The chooser as the user works it: the public list's tab, its Update button, a double click
    // on the code set's row; the chooser's answer, or nothing when it was not taken.
    std::optional<library::ChooserResult> takeSharedCode(library::forms::CodeChooserDialog& c,
                                                         const char* picture) {
        c.setWindowModality(Qt::ApplicationModal);
        c.show();
        const library::test::ChooserWidgets w(c);
        w.tabs->setCurrentIndex(3);
        refreshShared(c, "1a_share_download_en.png");
        if (w.publicGrid->rowCount() != 1) {
            ADD_FAILURE() << "shared codes listed: " << w.publicGrid->rowCount();
            c.reject();
            return std::nullopt;
        }
        w.publicGrid->setCurrentCell(0, 2);
        shot(picture, &c);
        const QRect cell = w.publicGrid->visualRect(w.publicGrid->model()->index(0, 2));
        QTest::mouseClick(w.publicGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(w.publicGrid->viewport(), Qt::LeftButton, {}, cell.center());
        if (!SpinUntil([&] { return !c.isVisible(); })) {
            ADD_FAILURE() << "the chooser stayed open";
            c.reject();
        }
        if (c.result() != QDialog::Accepted) return std::nullopt;
        return c.chosen();
    }
    // The remote in front of the programmer sends this code.
    void sendWave(const char* protocol, const engine::Int32List& values) {
        SendLearnedWave(sim_, 38000, EncodedWave(run_.context().engine(), protocol, values));
    }

    test::TestRun run_;
    test::AppCopy app_;
    device::testing::SimProcess sim_;
    device::SteadyLinkClock clock_{kTimeScale};
    fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::string> messages() const { return prompts_.captioned(); }
};

TEST_F(WholeSessionTest, SetUpProgramReadBackRestoreSavePrintAndTranslate) {
    // A fresh folder has no history; the model is chosen.
    ASSERT_TRUE(window_->findChild<QMenu*>(QStringLiteral("mnuHistory"))->actions().isEmpty() ||
                !window_->findChild<QMenu*>(QStringLiteral("mnuHistory"))->actions()[0]->isEnabled());
    ASSERT_TRUE(window_->selectModel(kDuo2, true, false)) << window_->lastLoadError();
    ASSERT_TRUE(SpinUntil([this] { return run_.devices().manager().Connected(); }));
    run_.devices().manager().SetWorkModeDevices(0xFF);

    // Slot 0: a factory code set taken in the code chooser.
    const core::FactoryDb& factory = run_.context().factoryDb();
    const std::int32_t typedIndex = factory.IndexOfCodeNumber(12);
    ASSERT_GE(typedIndex, 0);
    library::ChooserResult chosen;
    for (std::int32_t i = 0; i < factory.CodeCount() && chosen.keys.size() < 3; ++i) {
        if (i == typedIndex) continue;
        chosen.keys.clear();
        factory.KeysOfCode(run_.context().keyNames(), run_.context().engine().ProtocolLib, "", i,
                           chosen.keys);
        chosen.index = i;
    }
    ASSERT_GE(chosen.keys.size(), 3u);
    chosen.brand = "Acme";
    chosen.model = "RM-9";
    chosen.device = "TV";
    chosen.tab = library::ChooserTab::Factory;
    prompts_.standingDialog =
        ir::main::test::answeringChooser([&chosen](library::forms::CodeChooserDialog&) { return chosen; });
    for (KeyGridWidget* grid : {window_->upperGrid(), window_->lowerGrid()}) {
        grid->setAdminMode(true);
    }
    emit upper()->codeSourceAction(ir::main::CodeSourceAction::WholeCodeSet);
    const int fromChooser = core::CountSlotKeys(project(), 0);
    EXPECT_GT(fromChooser, 0);
    EXPECT_EQ(project().Brand[0], "Acme");
    shot("1_factory_code_en.png");

    // Slot 1: a shared code from the service's public list, its key placed on a learnable key.
    server_->codeLists().putShared("s1", {"NUVASTO", "TV", "Zenith", "Z-1"}, "irremote", 0,
                                   deviceText("Zenith", "Z-1", "TV", "1,Mute=0051 1 2 3\r\n"));
    std::string assigned;
    prompts_.standingDialog = [&](QDialog& dialog) {
        // The shared lists' download runs as the user sees it.
        if (dialog.objectName() == QLatin1String("frmDownShare")) return dialog.exec() == QDialog::Accepted;
        // The chooser closes by itself when the code is taken.
        if (auto* chooser = qobject_cast<library::forms::CodeChooserDialog*>(&dialog))
            return takeSharedCode(*chooser, "1b_chooser_shared_en.png").has_value();
        auto* assign = qobject_cast<ir::main::forms::AssignSourceDialog*>(&dialog);
        if (assign == nullptr) return false;
        assign->show();
        assign->grid()->setCurrentCell(0, 1);
        assign->sourceList()->setCurrentRow(0);
        QTest::mouseClick(assign->findChild<QPushButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        assigned = assign->model().rows()[0].learnableKey;
        shot("1c_assign_shared_en.png", assign);
        QTest::mouseClick(assign->findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
        return assign->result() == QDialog::Accepted;
    };
    ASSERT_EQ(window_->lowerGrid()->slot(), 1);
    emit window_->lowerGrid()->codeSourceAction(ir::main::CodeSourceAction::WholeCodeSet);
    ASSERT_EQ(core::CountSlotKeys(project(), 1), 1) << ::testing::PrintToString(messages());
    EXPECT_EQ(project().Brand[1], "Zenith");
    EXPECT_EQ(project().Model[1], "Z-1");
    std::size_t sharedKey = 0;
    while (sharedKey < project().SlotKeys[1].size() && project().SlotKeys[1][sharedKey].LibIndex < 0)
        ++sharedKey;
    ASSERT_LT(sharedKey, project().SlotKeys[1].size());
    const core::SlotKey shared = project().SlotKeys[1][sharedKey];
    EXPECT_EQ(shared.LibIndex, engine::FindProtocolIn(run_.context().engine().ProtocolLib, "PID0051"));
    EXPECT_EQ(shared.Params[0], 1);
    EXPECT_EQ(shared.Params[2], 3);
    shot("1d_shared_code_en.png");

    // Slot 2: a typed code number, then one key learned from a remote over it.
    window_->setCurrentTab(1);
    ASSERT_EQ(upper()->slot(), 2);
    upper()->typeCode(QStringLiteral("S12"));
    upper()->commitCode();
    const int typed = core::CountSlotKeys(project(), 2);
    ASSERT_GT(typed, 0);
    // The first key the set filled (it fills only keys of its own functions).
    int row = 0;
    while (row < upper()->model().rowCount() && upper()->model().cellText(row, grid::kProtocol).isEmpty())
        ++row;
    ASSERT_LT(row, upper()->model().rowCount());
    upper()->setCurrentRow(row);
    const auto k0 = static_cast<std::size_t>(upper()->model().rowKeys()[static_cast<std::size_t>(row)]);
    const std::string typedSource = project().SlotKeys[2][k0].Source;
    upper()->findChild<QAction*>(QStringLiteral("actLearned"))->trigger();
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; })) << sim_.Command("status");
    sendWave("PID0051", {0x12, 0x34, 0x56});
    ASSERT_TRUE(SpinUntil([&] { return project().SlotKeys[2][k0].Params[2] == 0x56; }));
    upper()->findChild<QAction*>(QStringLiteral("actLearned"))->trigger();
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "0"; }));
    EXPECT_EQ(project().SlotKeys[2][k0].LibIndex,
              engine::FindProtocolIn(run_.context().engine().ProtocolLib, "PID0051"));
    // A key learned over a typed code keeps the source it had.
    EXPECT_EQ(project().SlotKeys[2][k0].Source, typedSource);
    EXPECT_EQ(upper()->model().cellText(row, grid::kSource).toStdString(), typedSource);
    EXPECT_EQ(project().SlotKeys[2][k0].Params[0], 0x12);
    shot("2_typed_and_learned_en.png");
    const core::Project made = project();

    // Program: the image goes out and the history gains the project.
    ASSERT_TRUE(window_->readProgram().prepareTransfer(ir::device::TransferOperation::Program))
        << ::testing::PrintToString(messages());
    window_->readProgram().runTransferDialog();
    window_->projectFiles().waitForHistorySave();
    ASSERT_EQ(window_->projectFiles().lastHistorySave(), core::HistorySaveResult::Saved)
        << ::testing::PrintToString(messages());
    ASSERT_EQ(window_->findChild<QMenu*>(QStringLiteral("mnuHistory"))->actions().size(), 1);

    // Read back into an emptied window: every slot as made.
    core::ClearAllSlots(project());
    run_.context().core().AutoIdentify = true;
    window_->readProgram().readOrProgram(ir::device::TransferOperation::ReadBack);
    EXPECT_EQ(fixtures::SlotDifferences(project(), made), "");
    // The shared code came back from the remote on the key it was placed on.
    EXPECT_EQ(project().SlotKeys[1][sharedKey].LibIndex, shared.LibIndex);
    EXPECT_EQ(project().SlotKeys[1][sharedKey].Params, shared.Params);
    shot("3_read_back_en.png");

    // The history entry restores the project.
    core::ClearAllSlots(project());
    window_->projectFiles().openHistoryEntry(0);
    EXPECT_EQ(fixtures::SlotDifferences(project(), made), "");

    // Saved as a project file and opened again.
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "living room.irp";
    prompts_.standingFile = file;
    window_->projectFiles().saveProject();
    ASSERT_TRUE(std::filesystem::exists(file));
    core::ClearAllSlots(project());
    window_->projectFiles().openProject();
    EXPECT_EQ(fixtures::SlotDifferences(project(), made), "");

    // The labels print to a PDF with pages.
    const std::filesystem::path pdf = std::filesystem::path(dir.path().toStdString()) / "labels.pdf";
    window_->setPrintToPdf(pdf.string());
    window_->findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
    QFile printed(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_GE(fixtures::PdfPages(printed.readAll()), 1);
    if (const char* folder = std::getenv("IR_SHOTS_DIR"))
        std::filesystem::copy_file(pdf, std::filesystem::path(folder) / "labels.pdf",
                                   std::filesystem::copy_options::overwrite_existing);

    // Chinese and back through the language menu; the project stays.
    QMenu* languages = window_->findChild<QMenu*>(QStringLiteral("mnuLanguage"));
    ASSERT_GE(languages->actions().size(), 2);
    QAction* read = window_->findChild<QAction*>(QStringLiteral("actRead"));
    ASSERT_NE(read, nullptr);
    const QString english = read->text();
    languages->actions()[1]->trigger();
    QCoreApplication::processEvents();
    EXPECT_NE(read->text(), english);
    shot("4_session_zh.png");
    // The forms of the shared code step, in Chinese.
    library::forms::CodeChooserDialog* chooser = window_->codeSources()->chooser();
    ASSERT_NE(chooser, nullptr);
    library::test::ChooserWidgets(*chooser).tabs->setCurrentIndex(3);
    chooser->show();
    refreshShared(*chooser, "4a_share_download_zh.png");
    shot("4b_chooser_shared_zh.png", chooser);
    chooser->hide();
    {
        ir::main::forms::AssignSourceDialog assign(run_.context().core(), window_.get());
        assign.model().setSourceKeys({"Mute"});
        assign.model().addRow(assigned, 0, "Mute", 0);
        assign.refresh();
        assign.show();
        shot("4c_assign_shared_zh.png", &assign);
    }
    languages->actions()[0]->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(read->text(), english);
    EXPECT_EQ(fixtures::SlotDifferences(project(), made), "");
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

} // namespace

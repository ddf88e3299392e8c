// The main window's print, template editor entry and batch tool actions over a copy of the
// staged program folder with its print module and batch tool.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "core/LanguageTexts.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "fixtures/PdfPages.h"
#include "main/controllers/BatchToolStart.h"
#include "main/forms/MainWindow.h"
#include "main/models/ImageHandOver.h"

#include <QAction>
#include <QFile>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace ir::main;
using ir::main::forms::MainWindow;
using ir::main::test::AppCopy;

namespace fs = std::filesystem;

namespace {

class MainWindowPrintTest : public ::testing::Test {
  protected:
    void SetUp() override { ir::main::test::LoadRun(run_.context(), app_.path()); }
    void TearDown() override { run_.end(); }
    ir::main::test::TestRun run_;
    AppCopy app_;
    ir::fakes::FakePrompts prompts_;
    // The window's messages: text and caption.
    std::vector<std::pair<std::string, std::string>> shown() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& s : prompts_.shown)
            if (s.kind == ir::fakes::FakePrompts::Kind::Tell) out.emplace_back(s.text, s.caption);
        return out;
    }
};

} // namespace

TEST_F(MainWindowPrintTest, PrintsTheLoadedModelWithACopyOfTheDefaultTemplate) {
    MainWindow window(run_.context(), run_.devices(), &prompts_);
    ASSERT_TRUE(window.selectModel(0x0102, true, false)) << window.lastLoadError();
    const std::string printName = run_.context().project().CurrCodeInfo.PrintName;
    ASSERT_FALSE(printName.empty());
    ASSERT_LT(run_.context().project().CurrCodeInfo.SlotCount, 5);
    const fs::path own = app_.path() / "data" / ("pm" + printName + ".frf");
    ASSERT_FALSE(fs::exists(own));
    const fs::path pdf = app_.path() / "labels.pdf";
    window.setPrintToPdf(pdf.string());
    window.findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
    EXPECT_TRUE(shown().empty()) << shown().front().first;
    EXPECT_TRUE(fs::exists(own));
    QFile file(QString::fromStdString(pdf.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(ir::fixtures::PdfPages(file.readAll()), 1);
}

// NV-SPECIAL: one tab, its learning page holding the four app keys. The sheet prints the two
// boxes of its pages only; saved to IR_SHOTS_DIR in both languages when set.
TEST_F(MainWindowPrintTest, PrintsTheBoxesOfAOneTabModelWithLearnableSpecialKeys) {
    run_.context().core().UsbMode = 1;
    for (const std::uint8_t lang : {1, 2}) {
        run_.context().core().LangIndex = lang;
        MainWindow window(run_.context(), run_.devices(), &prompts_);
        ASSERT_TRUE(window.selectModel(0x0402, true, false)) << window.lastLoadError();
        ir::core::Project& p = run_.context().project().CurrCodeInfo;
        ASSERT_EQ(p.SlotCount, 2);
        for (std::size_t k = 0; k < p.Keys.size(); ++k)
            if (p.Keys[k].Name == "NETFLIX") p.SlotKeys[1][k].Source = "learned";
        const fs::path pdf = app_.path() / ("labels-" + std::to_string(lang) + ".pdf");
        window.setPrintToPdf(pdf.string());
        window.findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
        EXPECT_TRUE(shown().empty()) << shown().front().first;
        QFile file(QString::fromStdString(pdf.string()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(ir::fixtures::PdfPages(file.readAll()), 1);
        const QString shots = qEnvironmentVariable("IR_SHOTS_DIR");
        if (!shots.isEmpty())
            fs::copy_file(pdf, fs::path(shots.toStdString()) / pdf.filename(),
                          fs::copy_options::overwrite_existing);
    }
}

TEST_F(MainWindowPrintTest, ATemplateMissingEverywhereIsSaidWithCaptionError) {
    fs::remove(app_.path() / "data/pm4.frf");
    fs::remove(app_.path() / "data/pm6.frf");
    MainWindow window(run_.context(), run_.devices(), &prompts_);
    ASSERT_TRUE(window.selectModel(0x0102, true, false)) << window.lastLoadError();
    window.setPrintToPdf((app_.path() / "labels.pdf").string());
    window.findChild<QAction*>(QStringLiteral("actPrint"))->trigger();
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown()[0],
              std::make_pair(ir::core::GetLangMessage(run_.context().core(), 100), std::string("Error")));
    EXPECT_FALSE(fs::exists(app_.path() / "labels.pdf"));
}

TEST_F(MainWindowPrintTest, TheStartedBatchToolTakesTheImageOnceWithItsToken) {
    fs::copy_file(fs::path(IR_APP_DIR) / "batchProgram", app_.path() / "batchProgram");
    // The tool looks for programmers on a socket that is not there rather than on this machine.
    qputenv("IR_HID_SOCKET", (app_.path() / "no-programmer").string().c_str());
    MainWindow window(run_.context(), run_.devices(), &prompts_);
    ASSERT_TRUE(window.selectModel(0x0102, true, false)) << window.lastLoadError();
    // The image as a Program would have built it; building one is the transfer's own test.
    window.batchTool().start({0x10, 0x20, 0x30});
    EXPECT_TRUE(shown().empty());
    ASSERT_NE(window.batchTool().imageHandOver(), nullptr);
    ASSERT_GT(window.batchTool().processId(), 0);
    // Only a limit for a tool that never asks; the tool asks once, at its start.
    for (int i = 0; i < 6000 && window.batchTool().imageHandOver()->handedOver() == 0; ++i)
        QTest::qWait(10);
    ::kill(static_cast<pid_t>(window.batchTool().processId()), SIGTERM);
    EXPECT_EQ(window.batchTool().imageHandOver()->handedOver(), 1);
    EXPECT_EQ(window.batchTool().imageHandOver()->refused(), 0);
    qunsetenv("IR_HID_SOCKET");
}

// The tool is handed what a Program would write: with no code assigned there is nothing to hand.
TEST_F(MainWindowPrintTest, TheBatchToolIsNotStartedForAProjectWithoutCodes) {
    fs::copy_file(fs::path(IR_APP_DIR) / "batchProgram", app_.path() / "batchProgram");
    MainWindow window(run_.context(), run_.devices(), &prompts_);
    ASSERT_TRUE(window.selectModel(0x0102, true, false)) << window.lastLoadError();
    window.findChild<QAction*>(QStringLiteral("mnuBatchProgram"))->trigger();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0],
              std::make_pair(ir::core::GetLangMessage(run_.context().core(), 14), std::string("Error")));
    EXPECT_EQ(window.batchTool().imageHandOver(), nullptr);
}

TEST_F(MainWindowPrintTest, BatchItemShowsOnlyWithTheToolAndIsRefusedWhileLearning) {
    // The folder copy holds the data files only; the tool is put beside them as the build stages it.
    fs::copy_file(fs::path(IR_APP_DIR) / "batchProgram", app_.path() / "batchProgram");
    {
        MainWindow window(run_.context(), run_.devices(), &prompts_);
        EXPECT_TRUE(window.findChild<QAction*>(QStringLiteral("mnuBatchProgram"))->isVisible());
        QObject learner;
        auto claim = run_.devices().bridge().claimLearning(&learner, [](const auto&...) {});
        ASSERT_TRUE(claim);
        window.findChild<QAction*>(QStringLiteral("mnuBatchProgram"))->trigger();
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0], std::make_pair(ir::core::GetLangMessage(run_.context().core(), 53),
                                             ir::core::GetLangMessage(run_.context().core(), 10)));
        EXPECT_EQ(window.batchTool().imageHandOver(), nullptr);
    }
    fs::remove(app_.path() / "batchProgram");
    MainWindow without(run_.context(), run_.devices());
    EXPECT_FALSE(without.findChild<QAction*>(QStringLiteral("mnuBatchProgram"))->isVisible());
}

// A tool that does not start (here: not executable) is reported, not passed over in silence.
TEST_F(MainWindowPrintTest, ABatchToolThatDoesNotStartIsReported) {
    std::ofstream(app_.path() / "batchProgram") << "not a program";
    fs::permissions(app_.path() / "batchProgram", fs::perms::owner_read | fs::perms::owner_write);
    MainWindow window(run_.context(), run_.devices(), &prompts_);
    ASSERT_TRUE(window.selectModel(0x0102, true, false)) << window.lastLoadError();
    window.batchTool().start({});
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].first.find((app_.path() / "batchProgram").string()), std::string::npos)
        << shown()[0].first;
    EXPECT_EQ(shown()[0].first.rfind(ir::core::GetLangMessage(run_.context().core(), 401).substr(0, 20), 0),
              0u)
        << shown()[0].first;
}

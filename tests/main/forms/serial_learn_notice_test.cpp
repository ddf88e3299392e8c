// Learning through a serial programmer in the real main window, against the simulated programmer on
// a pseudo-terminal: an upload the serial decoder cannot take (too few symbols) shows language text
// 105 in the wait window for about two seconds, the wait then ends, and the grid goes on learning.

#include "AppCopy.h"
#include "EventSpin.h"
#include "FakePrompts.h"
#include "FindChild.h"
#include "SimDriving.h"
#include "TestRun.h"
#include "core/LanguageTexts.h"
#include "core/forms/WaitDialog.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/forms/LearningSwitch.h"
#include "device/link/DeviceManager.h"
#include "device/link/TermiosPort.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/MainWindow.h"
#include "sim_support/SimProcess.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <gtest/gtest.h>

using ir::main::forms::KeyGridWidget;
using ir::main::forms::MainWindow;
using ir::main::test::SimField;
using ir::main::test::SpinUntil;

namespace {

constexpr std::int64_t kSerialModel = 0x0501; // device type 1: the serial family
constexpr std::int32_t kSerialKind = 100;     // the 38400-baud programmer, which learns until stopped

QString WaitText() {
    ir::core::forms::WaitDialog* window = ir::core::forms::waitWindow();
    return window != nullptr && window->isVisible()
               ? ir::fakes::findChildNamed<QLabel>(window, "Label1")->text()
               : QString();
}

class SerialLearnNoticeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim_.Start(kSerialKind, 1.0, {}, error)) << error;
        ir::main::test::LoadRun(run_.context(), app_.path());
        run_.context().core().UsbMode = 1;
        ir::device::HidLinkParts parts;
        parts.serialPort = std::make_unique<ir::device::TermiosPort>();
        parts.serialPorts = [port = sim_.PortPath()] { return std::vector<std::string>{port}; };
        auto manager = std::make_unique<ir::device::DeviceManager>(std::move(parts));
        manager->SetAllowSerial(true); // as the program's start-up does for the serial family
        run_.context().installDeviceManager(std::move(manager));
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        ASSERT_TRUE(window_->selectModel(kSerialModel, true, false)) << window_->lastLoadError();
        ASSERT_TRUE(SpinUntil([this] { return run_.devices().manager().Connected(); }));
        ASSERT_EQ(run_.devices().manager().DeviceIndex(), kSerialKind);
        window_->selectModel(kSerialModel, false, false);
        window_->upperGrid()->setAdminMode(true);
    }
    void TearDown() override {
        window_.reset();
        run_.end();
        ir::core::forms::resetWaitWindow();
    }

    ir::device::testing::SimProcess sim_;
    ir::main::test::TestRun run_;
    ir::main::test::AppCopy app_;
    ir::fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::string> messages() const { return prompts_.messages(); }
};

TEST_F(SerialLearnNoticeTest, AnUploadThatDoesNotDecodeShowsText105ForTwoSecondsAndLearningGoesOn) {
    KeyGridWidget* grid = window_->upperGrid();
    QAction* learn = grid->findChild<QAction*>(QStringLiteral("actLearned"));
    ASSERT_TRUE(learn->isEnabled());
    learn->trigger();
    ASSERT_TRUE(grid->nearLearning());
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; })) << sim_.Command("status");

    // One mark and one space: one symbol, where the serial decoder needs three.
    ASSERT_EQ(sim_.Command("learn 38000 900 -450").rfind("ok", 0), 0u);
    const std::string failed = ir::core::GetLangMessage(run_.context().core(), 105);
    ASSERT_FALSE(failed.empty());
    ASSERT_TRUE(SpinUntil([&] { return WaitText().toStdString() == failed; }, 10000));
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(SpinUntil([] { return WaitText().isEmpty(); }, 10000));
    const qint64 ms = shown.elapsed();
    // Seen from the test's polling, which a loaded machine delays: shown for a while, not flashed.
    EXPECT_GE(ms, ir::device::LearningSwitch::kFailedNoticeMs / 2);
    RecordProperty("text105_shown_ms", static_cast<int>(ms));

    // The grid still learns.
    EXPECT_TRUE(grid->nearLearning());
    EXPECT_TRUE(run_.devices().bridge().isLearningClaimed());
    EXPECT_EQ(SimField(sim_, "learning"), "1");
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

} // namespace

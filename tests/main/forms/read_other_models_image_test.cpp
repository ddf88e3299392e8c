// A remote keeps its own model word when a project of another model is programmed into it. Through
// the real window against the simulated serial programmer (a remote of NV-SPECIAL): a Read takes
// the codes back into the model they were written for, never onto another model's keys by
// position, and says which model that is when another one is loaded.

#include "AppCopy.h"
#include "EventSpin.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "core/LanguageTexts.h"
#include "core/SlotQueries.h"
#include "device/link/DeviceManager.h"
#include "device/link/TermiosPort.h"
#include "fixtures/CodeKeyFill.h"
#include "fixtures/SlotDifferences.h"
#include "main/controllers/ProjectFiles.h"
#include "main/controllers/ReadProgram.h"
#include "main/forms/MainWindow.h"
#include "sim_support/SimProcess.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ir;
using ir::main::forms::MainWindow;
using ir::main::test::SpinUntil;

namespace {

constexpr std::int32_t kSerialKind = 100;
constexpr std::uint16_t kSpecial = 0x0402; // the remote's own model: one page with learnable app keys
constexpr std::uint16_t kT5 = 0x0501;      // two pages; its GUIDE has the key id of NV-SPECIAL's MENU

class ReadOtherModelsImage : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim_.Start(kSerialKind, 0.25, {"--model", "0402"}, error)) << error;
        main::test::LoadRun(run_.context(), app_.path());
        run_.context().core().UsbMode = 1;
        device::HidLinkParts parts;
        parts.serialPort = std::make_unique<device::TermiosPort>();
        parts.serialPorts = [port = sim_.PortPath()] { return std::vector<std::string>{port}; };
        auto manager = std::make_unique<device::DeviceManager>(std::move(parts));
        manager->SetAllowSerial(true);
        run_.context().installDeviceManager(std::move(manager));
        prompts_.standingAnswer = core::forms::PromptAnswer::Yes;
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        window_->show();
        ASSERT_TRUE(window_->selectModel(kT5, true, false)) << window_->lastLoadError();
        ASSERT_TRUE(SpinUntil([this] { return run_.devices().manager().Connected(); }));
        // The transfer dialog's boxes: read, and Yes to "program anyway?".
        QObject::connect(&boxes_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->property("seen").toBool()) return;
            box->setProperty("seen", true);
            boxTexts_.push_back(box->text().toStdString());
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            QTimer::singleShot(0, box, [box, yes] { yes != nullptr ? yes->click() : box->accept(); });
        });
        boxes_.start(10);
    }
    void TearDown() override {
        window_.reset();
        run_.end();
    }

    core::Project& project() const { return run_.context().project().CurrCodeInfo; }
    std::string text(std::int32_t n, std::initializer_list<std::string_view> args = {}) const {
        return core::GetLangMessage(run_.context().core(), n, args);
    }
    std::string status() const {
        return window_->findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"))->text().toStdString();
    }
    void read() {
        prompts_.clear();
        boxTexts_.clear();
        window_->readProgram().readOrProgram(device::TransferOperation::ReadBack);
    }

    device::testing::SimProcess sim_;
    main::test::TestRun run_;
    main::test::AppCopy app_;
    fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::string> boxTexts_;
    QTimer boxes_;
};

TEST_F(ReadOtherModelsImage, TheCodesComeBackOnlyIntoTheModelTheyWereWrittenFor) {
    ASSERT_TRUE(fixtures::FillEveryCodeKey(project(), run_.context().engine().ProtocolLib));
    ASSERT_TRUE(window_->readProgram().prepareTransfer(device::TransferOperation::Program));
    window_->readProgram().runTransferDialog();
    window_->projectFiles().waitForHistorySave();
    ASSERT_EQ(boxTexts_, std::vector<std::string>{text(108, {"NV-SPECIAL"})});
    ASSERT_EQ(status(), text(41));
    const core::Project programmed = project();

    for (const bool autoIdentify : {false, true}) {
        SCOPED_TRACE(autoIdentify ? "automatic identification" : "the loaded model");
        run_.context().core().AutoIdentify = autoIdentify;
        // NV-T5 loaded: its codes come back on its keys, whatever model word the remote has.
        ASSERT_TRUE(window_->selectModel(kT5, true, false));
        read();
        EXPECT_TRUE(prompts_.messages().empty()) << ::testing::PrintToString(prompts_.messages());
        EXPECT_TRUE(boxTexts_.empty()) << ::testing::PrintToString(boxTexts_);
        EXPECT_EQ(status(), text(363));
        EXPECT_EQ(project().ModelId, kT5);
        EXPECT_EQ(fixtures::SlotDifferences(project(), programmed), "");

        // NV-SPECIAL loaded: nothing lands on its keys, and the Read says which model to choose.
        ASSERT_TRUE(window_->selectModel(kSpecial, true, false));
        const core::Project special = project();
        read();
        const std::string refusal = text(501, {"NV-T5", "NV-SPECIAL", "NV-T5"});
        EXPECT_EQ(prompts_.messages(), std::vector<std::string>{refusal});
        EXPECT_EQ(status(), text(365, {refusal}));
        EXPECT_EQ(project().ModelId, kSpecial);
        EXPECT_EQ(core::CountAssignedKeys(project()), 0);
        EXPECT_EQ(fixtures::SlotDifferences(project(), special), "");
    }
}

} // namespace

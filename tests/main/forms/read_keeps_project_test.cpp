// A Read replaces every slot only when it ends well: it asks the question before anything replaces
// edited slots, and a HID Read that loaded the remote's model and was then cancelled leaves the
// model, the slots and the image as they were; the status bar says how each transfer ended.

#include "EventSpin.h"
#include "SimDriving.h"
#include "SimWindowRun.h"
#include "core/LanguageTexts.h"
#include "core/SlotQueries.h"
#include "device/link/DeviceManager.h"
#include "device/link/SteadyLinkClock.h"
#include "fixtures/CodeKeyFill.h"
#include "fixtures/ModelIdPoke.h"
#include "fixtures/SlotDifferences.h"
#include "main/controllers/ProjectFiles.h"
#include "main/controllers/ReadProgram.h"
#include "main/forms/MainWindow.h"
#include "main/models/DiscardQuestion.h"
#include "sim_support/SimProcess.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ir;
using namespace ir::main;
using ir::main::forms::MainWindow;
using ir::main::test::SpinUntil;

namespace {

constexpr double kTimeScale = 0.25;
// kTv1 is the model loaded in the window when each test starts; kDuo2 is the model word set on the
// simulated remote and programmed into it during SetUp.
constexpr std::uint16_t kTv1 = 0x0101;
constexpr std::uint16_t kDuo2 = 0x0102;

// SetUp ends with two states. The remote holds a programmed DUO2 image. The window shows a TV1
// whose every slot is marked edited. The boxes_ timer then records and closes each message box
// that the transfer dialog opens.
class ReadKeepsProject : public ::testing::Test {
  protected:
    void SetUp() override {
        // ASSERT_NO_FATAL_FAILURE stops SetUp here if starting the simulated programmer fails.
        ASSERT_NO_FATAL_FAILURE(run_.startProgrammer());
        ASSERT_EQ(sim_.Command(fixtures::ModelIdPoke(kDuo2)), "ok");
        run_.makeWindow();
        window_->show();
        // The remote holds a programmed DUO2.
        ASSERT_TRUE(window_->selectModel(kDuo2, true, false));
        ASSERT_TRUE(fixtures::FillEveryCodeKey(run_.context().project().CurrCodeInfo,
                                               run_.context().engine().ProtocolLib));
        // The DUO2 image is programmed here, so a later Read has a real remote model to load.
        // Waiting for the history save lets it finish before the project is replaced by TV1.
        ASSERT_TRUE(window_->readProgram().prepareTransfer(ir::device::TransferOperation::Program));
        window_->readProgram().runTransferDialog();
        window_->projectFiles().waitForHistorySave();
        // The user now works on a TV1 with codes edited by hand.
        ASSERT_TRUE(window_->selectModel(kTv1, true, false));
        ASSERT_TRUE(fixtures::FillEveryCodeKey(run_.context().project().CurrCodeInfo,
                                               run_.context().engine().ProtocolLib));
        core::Project& p = run_.context().project().CurrCodeInfo;
        // Marking every slot edited makes needsDiscardQuestion true, so each Read in these tests
        // must ask before it replaces anything.
        for (std::int32_t s = 0; s < p.SlotCount; ++s)
            p.SlotState[static_cast<std::size_t>(s)] = core::kSlotEdited;
        // Prompts from SetUp are cleared, so asked() and messages() count only what the test
        // itself causes.
        run_.prompts.clear();
        // The transfer dialog's own boxes are read and closed.
        QObject::connect(&boxes_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->property("seen").toBool()) return;
            box->setProperty("seen", true);
            boxTexts_.push_back(box->text().toStdString());
            QTimer::singleShot(0, box, [box] { box->accept(); });
        });
        boxes_.start(10);
    }
    void TearDown() override { run_.end(); }
    // Panel 0 of the status bar holds the text the tests compare with messages 363 (done), 365
    // (failed, with reason), 367 (cancelled) and 41 (programmed).
    QString statusHint() const {
        return window_->findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"))->text();
    }
    // The lookup uses the current language, so after a language switch the expected text follows
    // it.
    std::string text(std::int32_t n) const { return core::GetLangMessage(run_.context().core(), n); }

    // run_ is declared before sim_ and window_, so both references bind to members that are
    // already built.
    test::SimWindowRun run_{kTimeScale};
    device::testing::SimProcess& sim_ = run_.sim;
    std::unique_ptr<MainWindow>& window_ = run_.window;
    // These tests read the texts alone and count the questions.
    std::vector<std::string> messages() const { return run_.prompts.messages(); }
    std::size_t asked() const { return run_.prompts.questions().size(); }
    std::vector<std::string> boxTexts_;
    QTimer boxes_;
};

TEST_F(ReadKeepsProject, NoToTheQuestionStartsNoRead) {
    ASSERT_TRUE(main::needsDiscardQuestion(run_.context().project().CurrCodeInfo));
    // This is a full copy of the project, taken before the Read so the slots can be compared
    // afterwards.
    const core::Project before = run_.context().project().CurrCodeInfo;
    for (core::forms::PromptAnswer answer :
         {core::forms::PromptAnswer::No, core::forms::PromptAnswer::Cancel}) {
        run_.prompts.standingAnswer = answer;
        // Each answer gets a fresh count, so exactly one question is expected per round.
        run_.prompts.clear();
        window_->readProgram().readOrProgram(ir::device::TransferOperation::ReadBack);
        EXPECT_EQ(asked(), 1u);
        EXPECT_EQ(run_.context().project().CurrCodeInfo.ModelId, kTv1);
        EXPECT_EQ(fixtures::SlotDifferences(run_.context().project().CurrCodeInfo, before), "");
    }
}

// The Read is cancelled at the point where it has already switched the project to the remote's
// DUO2. The cancel must still restore TV1, its slots and its edited marks.
TEST_F(ReadKeepsProject, AReadCancelledAfterTheRemotesModelLoadedLeavesTheProjectAsItWas) {
    const core::Project before = run_.context().project().CurrCodeInfo;
    // Cancel as soon as the Read has loaded the remote's model.
    QTimer cancel;
    bool cancelled = false;
    // The callback acts only once the loaded model has become kDuo2 and the modal widget is the
    // transfer dialog frmDownProc. The cancelled flag keeps it from clicking Button1 twice.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (cancelled || run_.context().project().CurrCodeInfo.ModelId != kDuo2) return;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != QLatin1String("frmDownProc")) return;
        cancelled = true;
        dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    cancel.start(1);
    window_->readProgram().readOrProgram(ir::device::TransferOperation::ReadBack);
    // If the Read finished before the model loaded, the timer never clicked. This assertion keeps
    // the later checks from passing without a cancel.
    ASSERT_TRUE(cancelled) << "the Read ended before its model loaded";
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(run_.context().project().CurrCodeInfo.ModelId, kTv1);
    EXPECT_EQ(fixtures::SlotDifferences(run_.context().project().CurrCodeInfo, before), "");
    // The edited marks set in SetUp must come back as well as the codes.
    EXPECT_EQ(run_.context().project().CurrCodeInfo.SlotState, before.SlotState);
    EXPECT_EQ(statusHint().toStdString(), text(367));
    // A cancel shows up only in the status bar, never as a prompt.
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

TEST_F(ReadKeepsProject, AReadWhoseModelDoesNotLoadFailsAndNamesWhy) {
    // NV-SPECIAL: the HID Read's model list names it, but it is no model of the HID family.
    ASSERT_EQ(sim_.Command(fixtures::ModelIdPoke(0x0402)), "ok");
    const core::Project before = run_.context().project().CurrCodeInfo;
    window_->readProgram().readOrProgram(ir::device::TransferOperation::ReadBack);
    ASSERT_EQ(boxTexts_.size(), 1u) << ::testing::PrintToString(boxTexts_);
    EXPECT_NE(boxTexts_[0].find("(model 0402)"), std::string::npos) << boxTexts_[0];
    // Message 365 takes the box's text as its argument, so the status repeats the same reason the
    // box showed.
    EXPECT_EQ(statusHint().toStdString(), core::GetLangMessage(run_.context().core(), 365, {boxTexts_[0]}));
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    EXPECT_EQ(run_.context().project().CurrCodeInfo.ModelId, kTv1);
    EXPECT_EQ(fixtures::SlotDifferences(run_.context().project().CurrCodeInfo, before), "");
    EXPECT_EQ(run_.context().project().CurrCodeInfo.SlotState, before.SlotState);
}

// One window goes through four transfers in order: a successful Read, a Read that fails on an
// unknown model word, a Program, and a Program after switching language. The slot label in panel 2
// must survive the failure and both programs.
TEST_F(ReadKeepsProject, EveryTransferEndsWithATrueStatus) {
    // Done: the remote's DUO2 comes back.
    window_->readProgram().readOrProgram(ir::device::TransferOperation::ReadBack);
    EXPECT_EQ(run_.context().project().CurrCodeInfo.ModelId, kDuo2);
    EXPECT_EQ(statusHint().toStdString(), text(363));
    const QString slot = window_->findChild<QLabel*>(QStringLiteral("StatusBar1Panel2"))->text();
    EXPECT_EQ(slot.toStdString(), run_.context().project().CurrCodeInfo.SlotName[0]);
    // Failed, and why: the remote holds a model the list does not have.
    ASSERT_EQ(sim_.Command(fixtures::ModelIdPoke(0x0777)), "ok");
    window_->readProgram().readOrProgram(ir::device::TransferOperation::ReadBack);
    EXPECT_EQ(run_.context().project().CurrCodeInfo.ModelId, kDuo2);
    const std::string reason = core::GetLangMessage(run_.context().core(), 361, {"0777"});
    EXPECT_EQ(boxTexts_, std::vector<std::string>{reason});
    EXPECT_EQ(statusHint().toStdString(), core::GetLangMessage(run_.context().core(), 365, {reason}));
    EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("StatusBar1Panel2"))->text(), slot);
    // Programming done.
    ASSERT_EQ(sim_.Command(fixtures::ModelIdPoke(kDuo2)), "ok");
    ASSERT_TRUE(window_->readProgram().prepareTransfer(ir::device::TransferOperation::Program));
    window_->readProgram().runTransferDialog();
    EXPECT_EQ(statusHint().toStdString(), text(41));
    EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("StatusBar1Panel2"))->text(), slot);
    // And in Chinese.
    const std::string english = text(41);
    ASSERT_GE(window_->findChild<QMenu*>(QStringLiteral("mnuLanguage"))->actions().size(), 2);
    window_->findChild<QMenu*>(QStringLiteral("mnuLanguage"))->actions()[1]->trigger();
    ASSERT_NE(text(41), english);
    ASSERT_TRUE(window_->readProgram().prepareTransfer(ir::device::TransferOperation::Program));
    window_->readProgram().runTransferDialog();
    EXPECT_EQ(statusHint().toStdString(), text(41));
    window_->findChild<QMenu*>(QStringLiteral("mnuLanguage"))->actions()[0]->trigger();
}

} // namespace

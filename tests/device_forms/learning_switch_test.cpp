// The one way learners switch the programmer's learning: the claim, the mode and the link's flag go
// together, another learner is refused, and while learning is on the device manager's notices of
// each upload show in the wait window, a serial upload that did not decode for two seconds.

#include "FindChild.h"
#include "core/CoreState.h"
#include "core/LanguageTexts.h"
#include "core/forms/WaitDialog.h"
#include "device/forms/LearningSwitch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

namespace ir::device {
namespace {

// The device manager without devices: a test plugs a programmer in by hand, and the link's own
// reactions to learning and mode (the listener, device commands) are only counted.
class PluggedManager : public DeviceManager {
  public:
    PluggedManager() : DeviceManager(Parts()) {}
    void Plug(std::uint8_t transport, std::int32_t index) {
        SetTransport(transport);
        SetDeviceIndex(index);
        SetConnected(true);
    }
    void LearningChanged() noexcept override { ++learningChanges; }
    void ModeChanged() noexcept override { ++modeChanges; }

    int learningChanges = 0;
    int modeChanges = 0;

  private:
    static HidLinkParts Parts() {
        HidLinkParts parts;
        parts.serialPorts = [] { return std::vector<std::string>{}; };
        parts.watchDevices = false;
        return parts;
    }
};

bool SpinUntil(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QString WaitText() {
    core::forms::WaitDialog* window = core::forms::waitWindow();
    return window != nullptr && window->isVisible()
               ? ir::fakes::findChildNamed<QLabel>(window, "Label1")->text()
               : QString();
}

class LearningSwitchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base::IniFile texts;
        texts.writeString("1", core::LangTextKey(105), "No protocol can be made of this code");
        core.LangIndex = 1;
        core.LanguageTexts = std::move(texts);
    }
    void TearDown() override { core::forms::resetWaitWindow(); }
    std::unique_ptr<LearningSwitch> learner(QWidget& owner, std::vector<LearnedSignal>* seen = nullptr) {
        return std::make_unique<LearningSwitch>(bridge, core, &owner, [seen](const LearnedSignal& signal) {
            if (seen != nullptr) seen->push_back(signal);
        });
    }
    // An upload handed over on the listener's thread, as the program's listener does.
    void HandOver(const ByteArray& upload) {
        std::thread([this, upload] {
            bool reArm = false;
            manager.LearnedDataArrived(upload, static_cast<std::int32_t>(upload.size()), reArm);
        }).join();
    }

    core::CoreState core;
    PluggedManager manager;
    DeviceLinkBridge bridge{manager};
    QWidget owner;
};

TEST_F(LearningSwitchTest, OnAndOffGoWithTheClaimTheModeAndTheLinksFlag) {
    std::unique_ptr<LearningSwitch> learning = learner(owner);
    EXPECT_EQ(learning->start(LearningSwitch::Mode::Near), LearningSwitch::Refusal::NotConnected);
    EXPECT_FALSE(bridge.isLearningClaimed());

    manager.Plug(ProgrammerLink::TransportHid, 4);
    ASSERT_EQ(learning->start(LearningSwitch::Mode::Near), LearningSwitch::Refusal::None);
    EXPECT_TRUE(learning->on());
    EXPECT_TRUE(bridge.isLearningClaimed());
    EXPECT_TRUE(manager.Learning());
    EXPECT_EQ(manager.Mode(), 1);

    // A second learner is refused and changes nothing.
    QWidget otherOwner;
    std::unique_ptr<LearningSwitch> other = learner(otherOwner);
    EXPECT_EQ(other->start(LearningSwitch::Mode::Near), LearningSwitch::Refusal::AnotherLearner);
    EXPECT_FALSE(other->on());
    EXPECT_EQ(manager.Mode(), 1);

    // Stopping a learner that is not on leaves the holder's learning alone.
    other->stop(false);
    EXPECT_TRUE(manager.Learning());

    learning->stop(false);
    EXPECT_FALSE(learning->on());
    EXPECT_FALSE(bridge.isLearningClaimed());
    EXPECT_FALSE(manager.Learning());
    ASSERT_EQ(other->start(LearningSwitch::Mode::Unchanged), LearningSwitch::Refusal::None);
    EXPECT_EQ(manager.Mode(), 1); // the code editor keeps the programmer's mode
    other.reset();                // a learner that goes ends its learning
    EXPECT_FALSE(manager.Learning());
    EXPECT_FALSE(bridge.isLearningClaimed());
}

TEST_F(LearningSwitchTest, FarLearningNeedsAProgrammerThatCanAndSwitchesTheModeInPlace) {
    std::unique_ptr<LearningSwitch> learning = learner(owner);
    manager.Plug(ProgrammerLink::TransportHid, 4);
    ASSERT_FALSE(manager.CanFarLearn());
    EXPECT_EQ(learning->start(LearningSwitch::Mode::Far), LearningSwitch::Refusal::CannotFarLearn);
    EXPECT_FALSE(manager.Learning());

    manager.Plug(ProgrammerLink::TransportHid, 7);
    ASSERT_TRUE(manager.CanFarLearn());
    ASSERT_EQ(learning->start(LearningSwitch::Mode::Near), LearningSwitch::Refusal::None);
    ASSERT_EQ(learning->start(LearningSwitch::Mode::Far), LearningSwitch::Refusal::None);
    EXPECT_EQ(manager.Mode(), 2);
    EXPECT_EQ(learning->mode(), LearningSwitch::Mode::Far);
    EXPECT_EQ(manager.learningChanges, 1); // learning stayed on between the modes
}

TEST_F(LearningSwitchTest, AHidUploadShowsWaitingAroundTheLearnedSignal) {
    std::vector<LearnedSignal> seen;
    QString shownMeanwhile;
    LearningSwitch learning(bridge, core, &owner, [&](const LearnedSignal& signal) {
        seen.push_back(signal);
        shownMeanwhile = WaitText();
    });
    manager.Plug(ProgrammerLink::TransportHid, 4);
    ASSERT_EQ(learning.start(LearningSwitch::Mode::Near), LearningSwitch::Refusal::None);
    int notices = 0;
    QObject::connect(&bridge, &DeviceLinkBridge::learnNotice, &owner,
                     [&notices](DeviceManager::LearnNotice) { ++notices; });

    // A generic upload of one pair and three symbols: mark 1800 ticks, space 5400 ticks.
    HandOver({0xAA, 0x00, 0x01, 0x03, 0x00, 0x00, 0x08, 0x07, 0x08, 0x07, 0x18, 0x15,
              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(SpinUntil([&] { return notices == 2; }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].durations01us.front(), 6000);
    EXPECT_EQ(shownMeanwhile.toStdString(), "Waiting...");
    EXPECT_TRUE(WaitText().isEmpty()); // hidden once the hand-over is done
}

TEST_F(LearningSwitchTest, ASerialUploadThatDoesNotDecodeShowsText105ForTwoSeconds) {
    std::unique_ptr<LearningSwitch> learning = learner(owner);
    manager.Plug(ProgrammerLink::TransportSerial, 100);
    ASSERT_EQ(learning->start(LearningSwitch::Mode::Near), LearningSwitch::Refusal::None);

    // One pair, one symbol: fewer than the three symbols the serial decoder needs.
    HandOver({0x00, 0x00, 0x01, 0x10, 0x0E, 0x08, 0x07, 0x00, 0x01, 0x00, 0x00});
    const std::string failed = core::GetLangMessage(core, 105);
    ASSERT_TRUE(SpinUntil([&] { return WaitText().toStdString() == failed; }));
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(SpinUntil([] { return WaitText().isEmpty(); }));
    EXPECT_GE(shown.elapsed(), LearningSwitch::kFailedNoticeMs - 200);
    EXPECT_TRUE(learning->on());
    EXPECT_TRUE(manager.Learning());
}

TEST_F(LearningSwitchTest, NoticesAreShownOnlyWhileThisLearnerLearns) {
    std::unique_ptr<LearningSwitch> learning = learner(owner);
    manager.Plug(ProgrammerLink::TransportSerial, 100);
    int notices = 0;
    QObject::connect(&bridge, &DeviceLinkBridge::learnNotice, &owner,
                     [&notices](DeviceManager::LearnNotice) { ++notices; });
    HandOver({0x00, 0x00, 0x01, 0x10, 0x0E, 0x08, 0x07, 0x00, 0x01, 0x00, 0x00});
    ASSERT_TRUE(SpinUntil([&] { return notices == 3; }));
    EXPECT_EQ(core::forms::waitWindow(), nullptr);
}

} // namespace
} // namespace ir::device

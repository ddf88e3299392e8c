#pragma once
// Switches the programmer's learning on and off for one learner (a key grid, the macro grid, the
// code editor, the learning search): the bridge's claim, the mode, the link's learning flag, and
// on the way off the wait box for a programmer that cannot end learning by itself. While it is on,
// the hand-over's notices show in the wait window: "Waiting..." around each upload, and for a
// serial upload that did not decode, language text 105 for two seconds. Learned signals go to the
// learner raw; its model recognises them.

#include "device/bridge/DeviceLinkBridge.h"
#include "device/bridge/LearnClaim.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <optional>

class QWidget;

namespace ir::core {
class CoreState;
}

namespace ir::device {

class LearningSwitch : public QObject {
    Q_OBJECT
  public:
    // Unchanged keeps the programmer's mode (the code editor); Near is mode 1, Far mode 2.
    enum class Mode : std::uint8_t { Unchanged, Near, Far };
    enum class Refusal : std::uint8_t { None, NotConnected, CannotFarLearn, AnotherLearner };
    static constexpr int kFailedNoticeMs = 2000;

    // owner: the learner, which keeps the switch; its going ends the claim, and the wait box is
    // shown over it.
    LearningSwitch(DeviceLinkBridge& bridge, const core::CoreState& core, QWidget* owner,
                   DeviceLinkBridge::LearnedCallback onLearned);
    ~LearningSwitch() override;
    LearningSwitch(const LearningSwitch&) = delete;
    LearningSwitch& operator=(const LearningSwitch&) = delete;

    // Learning on in mode; when already on, only the mode changes. None when learning is on.
    Refusal start(Mode mode);
    // Learning off. With waitForDevice, a connected programmer that cannot end learning by itself
    // is waited for in the wait box. Nothing when this learner was not learning.
    void stop(bool waitForDevice);
    bool on() const { return claim_ && claim_->held(); }
    Mode mode() const { return on() ? mode_ : Mode::Unchanged; }

    // Learning off on the link before a device transfer, whoever switched it on.
    static void switchOffForTransfer(ProgrammerLink& link);

  private:
    void showNotice(DeviceManager::LearnNotice notice);
    void hideNotice();

    QPointer<DeviceLinkBridge> bridge_;
    const core::CoreState& core_;
    QWidget* owner_;
    DeviceLinkBridge::LearnedCallback onLearned_;
    std::optional<LearnClaim> claim_;
    Mode mode_ = Mode::Unchanged;
    bool noticeShown_ = false;
    bool failedShown_ = false;      // text 105 stays until its timer ends
    std::uint64_t noticeCount_ = 0; // a newer upload outlives an older failure's timer
};

} // namespace ir::device

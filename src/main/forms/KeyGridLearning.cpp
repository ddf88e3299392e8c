/*
 * Drives one key grid's Learn and Far learn actions over a LearningSwitch it owns, and tracks the
 * other grid's learning as reported through setPeer. The actions' check states hold the near and
 * far state. toggle starts or stops the switch to match a press, and puts the check back when the
 * press cannot be honoured. Each change of this grid's learning emits changed, and updateButtons
 * keeps both actions disabled while the other grid learns.
 */
#include "main/forms/KeyGridLearning.h"

#include "app/AppContext.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "device/forms/LearningSwitch.h"
#include "device/link/ProgrammerLink.h"
#include "main/models/DeviceSession.h"

#include <QAction>

namespace ir::main::forms {

KeyGridLearning::KeyGridLearning(app::AppContext& context, DeviceSession& devices, QWidget& grid,
                                 QAction& nearButton, QAction& farButton,
                                 device::DeviceLinkBridge::LearnedCallback onLearned, Tell tell)
    : context_(context), devices_(devices), near_(nearButton), far_(farButton), tell_(std::move(tell)),
      switch_(std::make_unique<device::LearningSwitch>(devices.bridge(), context.core(), &grid,
                                                       std::move(onLearned))) {}

KeyGridLearning::~KeyGridLearning() = default;

bool KeyGridLearning::nearOn() const {
    return near_.isChecked();
}

bool KeyGridLearning::farOn() const {
    return far_.isChecked();
}

bool KeyGridLearning::switchOn() const {
    return switch_->on();
}

void KeyGridLearning::setPeer(bool nearOn, bool farOn) {
    peerNear_ = nearOn;
    peerFar_ = farOn;
}

bool KeyGridLearning::refuse() {
    // Refuses while this grid or the other one learns, or while the bridge's learning claim is
    // held by someone other than this switch.
    if (!on() && !(devices_.bridge().isLearningClaimed() && !switch_->on())) return false;
    tell_(core::GetLangMessage(context_.core(), core::msg::kLearningIsOn),
          core::GetLangMessage(context_.core(), core::msg::kNoticeCaption));
    return true;
}

void KeyGridLearning::toggle(bool farMode, bool testSending) {
    QAction& own = farMode ? far_ : near_;
    // Learning switched on between a test send's packets would take the programmer from it.
    if (!devices_.bridge().link().Connected() || (testSending && !switch_->on())) {
        own.setChecked(switch_->on() && own.isChecked());
        return;
    }
    // triggered() has already toggled the check state.
    if (own.isChecked() && !switch_->on()) {
        using Mode = device::LearningSwitch::Mode;
        // Starting can be refused; nothing is emitted in that case because the state did not
        // change.
        const auto refusal = switch_->start(farMode ? Mode::Far : Mode::Near);
        if (refusal != device::LearningSwitch::Refusal::None) {
            own.setChecked(false);
            // Only a refusal caused by another learner is explained; any other refusal just
            // unchecks the action.
            if (refusal == device::LearningSwitch::Refusal::AnotherLearner)
                tell_(core::GetLangMessage(context_.core(), core::msg::kLearningIsOn),
                      core::GetLangMessage(context_.core(), core::msg::kNoticeCaption));
            return;
        }
    } else {
        // Any other press turns this mode off. The stop waits for the programmer only for near
        // learning.
        own.setChecked(false);
        switch_->stop(!farMode);
    }
    emit changed(near_.isChecked(), far_.isChecked());
}

void KeyGridLearning::end(bool waitForDevice) {
    near_.setChecked(false);
    far_.setChecked(false);
    // The peer flags are cleared too, which re-enables this grid's buttons at the next
    // updateButtons.
    peerNear_ = false;
    peerFar_ = false;
    switch_->stop(waitForDevice);
    emit changed(false, false);
}

void KeyGridLearning::updateButtons(bool rows, bool hasSlots) {
    const bool connected = devices_.hasManager() && devices_.bridge().link().Connected();
    // Both buttons need rows, a connected programmer, slots and no learning on the other grid.
    const bool base = rows && connected && hasSlots && !peerNear_ && !peerFar_;
    near_.setEnabled(base && !far_.isChecked());
    // Each button is disabled while the other is checked; Far learn also needs a programmer that
    // can far-learn.
    far_.setEnabled(base && !near_.isChecked() && connected && devices_.bridge().link().CanFarLearn());
}

} // namespace ir::main::forms

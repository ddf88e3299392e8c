/*
 * Turns learning on and off for one learner: start takes the bridge's claim once, sets the mode
 * and the link's learning flag; stop drops the claim, then switches learning off and may show the
 * wait box. The bridge's learnNotice drives the wait window: Waiting shows it, Failed swaps in the
 * not-convertible text for kFailedNoticeMs, and Done hides it unless that text is up.
 */
#include "device/forms/LearningSwitch.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/WaitDialog.h"
#include "device/forms/DeviceWaitDialog.h"

#include <QTimer>
#include <QWidget>

namespace ir::device {

LearningSwitch::LearningSwitch(DeviceLinkBridge& bridge, const core::CoreState& core, QWidget* owner,
                               DeviceLinkBridge::LearnedCallback onLearned)
    : bridge_(&bridge), core_(core), owner_(owner), onLearned_(std::move(onLearned)) {
    connect(&bridge, &DeviceLinkBridge::learnNotice, this, &LearningSwitch::showNotice);
}

LearningSwitch::~LearningSwitch() {
    // Going away ends learning; nobody is left to wait for the programmer.
    stop(false);
    if (noticeShown_) hideNotice();
}

LearningSwitch::Refusal LearningSwitch::start(Mode mode) {
    if (!bridge_) return Refusal::NotConnected;
    ProgrammerLink& link = bridge_->link();
    if (!link.Connected()) return Refusal::NotConnected;
    if (mode == Mode::Far && !link.CanFarLearn()) return Refusal::CannotFarLearn;
    // A second start keeps the claim it has and changes only the mode; an empty claim means
    // another learner holds it.
    if (!on()) {
        claim_ = bridge_->claimLearning(owner_, onLearned_);
        if (!claim_) return Refusal::AnotherLearner;
    }
    mode_ = mode;
    // Near sends 1, Far sends 2; Unchanged sends no mode at all.
    if (mode != Mode::Unchanged) link.SetMode(mode == Mode::Far ? 2 : 1);
    link.SetLearning(true);
    return Refusal::None;
}

void LearningSwitch::stop(bool waitForDevice) {
    if (!claim_) return;
    // Read before the reset: a claim the bridge has already taken back leaves the link's learning
    // flag alone.
    const bool wasOn = claim_->held();
    claim_.reset();
    mode_ = Mode::Unchanged;
    if (!wasOn || !bridge_) return;
    ProgrammerLink& link = bridge_->link();
    link.SetLearning(false);
    if (waitForDevice && link.Connected() && !link.CanCancelLearn()) showUsbWait(*bridge_, core_, owner_);
}

void LearningSwitch::switchOffForTransfer(ProgrammerLink& link) {
    link.SetLearning(false);
}

void LearningSwitch::showNotice(DeviceManager::LearnNotice notice) {
    switch (notice) {
    case DeviceManager::LearnNotice::Waiting:
        // Notices that arrive while this learner is not on are not shown.
        if (!on()) return;
        // Counts uploads. A failure during upload 3 starts a timer with shownFor 3; a Waiting
        // within 2 s makes the count 4, so the timer leaves the newer notice up.
        ++noticeCount_;
        noticeShown_ = true;
        failedShown_ = false;
        core::forms::showWaitMessage("Waiting...");
        return;
    case DeviceManager::LearnNotice::Failed: {
        if (!noticeShown_) return;
        // Set before showing: the window handles pending events, the Done that follows included.
        failedShown_ = true;
        const std::uint64_t shownFor = noticeCount_;
        QTimer::singleShot(kFailedNoticeMs, this, [this, shownFor] {
            if (noticeCount_ == shownFor && failedShown_) hideNotice();
        });
        core::forms::showWaitMessage(core::GetLangMessage(core_, core::msg::kLearnedNotConvertible));
        return;
    }
    case DeviceManager::LearnNotice::Done:
        // While the failure text is up, Done leaves it for its timer to hide.
        if (noticeShown_ && !failedShown_) hideNotice();
        return;
    }
}

void LearningSwitch::hideNotice() {
    noticeShown_ = false;
    failedShown_ = false;
    core::forms::hideWaitMessage();
}

} // namespace ir::device

/*
 * Keeps a list of learners, each pointer at most once, and asks the device session's bridge
 * whether the learning claim is held. A disconnect seen while learning sets a flag; the next
 * connect clears it and ends learning on each learner still learning, without waiting for the
 * programmer. drop and endAll end learning when asked.
 */
#include "main/controllers/LearningGuard.h"

#include "device/bridge/DeviceLinkBridge.h"
#include "main/models/DeviceSession.h"

#include <algorithm>

namespace ir::main::controllers {

void LearningGuard::add(Learner& learner) {
    // Pointers are compared, so a learner added again (the macro grid coming back) is kept once
    // and endAll does not end it twice.
    if (std::find(learners_.begin(), learners_.end(), &learner) == learners_.end())
        learners_.push_back(&learner);
}

void LearningGuard::drop(Learner& learner, bool waitForDevice) {
    learner.endLearning(waitForDevice);
    // Learning is ended before the pointer is removed, so the learner is told even if it was never
    // added.
    learners_.erase(std::remove(learners_.begin(), learners_.end(), &learner), learners_.end());
}

bool LearningGuard::learningNow() const {
    // The bridge is only asked when the session has a manager; without one this reads as not
    // learning.
    return devices_.hasManager() && devices_.bridge().isLearningClaimed();
}

void LearningGuard::connectionChanged(bool connected) {
    if (!connected) {
        // Or-ed with the flag, so a second disconnect notice, arriving after the claim is gone,
        // does not clear a loss already seen.
        unpluggedWhileLearning_ = unpluggedWhileLearning_ || learningNow();
        return;
    }
    if (!unpluggedWhileLearning_) return;
    unpluggedWhileLearning_ = false;
    // The programmer is back: it is not waited for.
    for (Learner* learner : learners_)
        if (learner->learning()) learner->endLearning(false);
}

void LearningGuard::endAll(bool waitForDevice) {
    for (Learner* learner : learners_)
        learner->endLearning(waitForDevice);
}

} // namespace ir::main::controllers

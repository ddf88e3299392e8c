#include "device/link/ProgrammerLink.h"

namespace ir::device {

void ProgrammerLink::SetLearning(bool value) noexcept {
    if (value == learning_) return;
    learning_ = value;
    LearningChanged();
}

void ProgrammerLink::SetMode(std::int32_t value) noexcept {
    if (value == mode_) return;
    mode_ = value;
    ModeChanged();
}

void ProgrammerLink::FireChange(bool connected) noexcept {
    if (!onChange_) return;
    try {
        onChange_(connected);
    } catch (...) {
        // A handler's failure must not break the link that reported the change.
    }
}

void ProgrammerLink::FireLearned(const Int32List& durations01us, std::int32_t carrierHz) noexcept {
    if (!onLearned_) return;
    try {
        onLearned_(durations01us, carrierHz);
    } catch (...) {
        // A handler's failure must not break the link that delivered the signal.
    }
}

} // namespace ir::device

#include "web/AutoUpdater.h"

#include "core/CoreState.h"
#include "web/WebState.h"

#include <condition_variable>
#include <mutex>

namespace ir::web {

namespace {

// One answer of the GUI thread, shared so that neither side depends on the other still waiting.
struct InactiveAnswer {
    std::mutex mutex;
    std::condition_variable_any answered;
    std::optional<bool> inactive;
};

} // namespace

AutoUpdater::AutoUpdater(const WebState& web, QObject* owner) : QObject(owner), web_(web) {}

AutoUpdater::~AutoUpdater() {
    Destroying = true;
    stopThread();
}

void AutoUpdater::stopThread() {
    if (!thread_) return;
    thread_->Abort();
    thread_->Terminate();
    thread_->WaitFor();
    thread_.reset();
}

void AutoUpdater::Start() {
    stopThread();
    thread_ = std::make_unique<UpdateCheckThread>(static_cast<UpdateCheckThread::Owner&>(*this), web_,
                                                  startDelay_, publicKeyPem_);
    thread_->Resume();
}

std::optional<bool> AutoUpdater::AskOwnerInactive(const std::stop_token& stop) {
    auto answer = std::make_shared<InactiveAnswer>();
    // Runs on the GUI thread; dropped unrun when the component is gone by then. The component
    // outlives the thread (its destructor waits for it), so this is valid whenever it runs.
    QMetaObject::invokeMethod(
        this,
        [this, answer] {
            const bool inactive = !Destroying && QueryInactive && QueryInactive();
            const std::lock_guard lock(answer->mutex);
            answer->inactive = inactive;
            answer->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(answer->mutex);
    if (!answer->answered.wait(lock, stop, [&] { return answer->inactive.has_value(); })) return std::nullopt;
    return answer->inactive;
}

void AutoUpdater::HandOverResult(std::uint8_t result) {
    QMetaObject::invokeMethod(
        this,
        [this, result] {
            if (Destroying || !OnUpdateChecked) return;
            // A copy: the handler may delete this component and with it the event.
            const auto handler = OnUpdateChecked;
            handler(result);
        },
        Qt::QueuedConnection);
}

} // namespace ir::web

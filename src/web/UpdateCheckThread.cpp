/*
 * Runs the update check on a jthread: first a start delay that a stop can cut short, then
 * CheckUpdateList, then a wait until the owner window is active, and finally the handover of the
 * result. Resume starts the thread only when none is joinable. The destructor ends the transfer,
 * requests a stop and joins.
 */
#include "web/UpdateCheckThread.h"

#include "core/CoreState.h"
#include "web/UpdateCheck.h"

#include <condition_variable>
#include <mutex>

namespace ir::web {

bool SleepUnlessStopped(const std::stop_token& stop, std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is always false, so the wait ends only by a stop request or by timing out; no
    // other thread notifies this local mutex and condition variable.
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

UpdateCheckThread::UpdateCheckThread(Owner& owner, const WebState& web, std::chrono::milliseconds startDelay,
                                     std::string publicKeyPem)
    : owner_(owner), web_(web), updateBaseUrl_(web.core().UpdateBaseUrl),
      publicKeyPem_(std::move(publicKeyPem)), startDelay_(startDelay), client_(web) {
    client_.useConfiguredProxy();
    client_.setTimeoutMs(kTimeoutMs);
    client_.setKeepAlive(false);
}

UpdateCheckThread::~UpdateCheckThread() {
    // Abort comes first so the thread is not left blocked in a transfer; the stop then ends any
    // sleep, and the join follows.
    Abort();
    Terminate();
    WaitFor();
}

void UpdateCheckThread::Resume() {
    // A second Resume does nothing while the thread is joinable; after WaitFor has joined it,
    // Resume would start a new run.
    if (thread_.joinable()) return;
    thread_ = std::jthread([this](const std::stop_token& stop) { Execute(stop); });
}

void UpdateCheckThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void UpdateCheckThread::Execute(const std::stop_token& stop) {
    client_.setStopToken(stop);
    // With a delay of 6000 ms and steps of 30 ms this sleeps 200 times; the min trims the last
    // step when the delay is not a multiple of the step.
    for (auto waited = std::chrono::milliseconds(0); waited < startDelay_; waited += kDelayStep)
        if (!SleepUnlessStopped(stop, std::min(kDelayStep, startDelay_ - waited))) return;

    result_ = CheckUpdateList(web_.core(), client_, list_, updateBaseUrl_, publicKeyPem_);
    // A stop during the check ends the thread with no handover.
    if (stop.stop_requested()) return;

    // The answer waits until the user is in the owner window.
    if (result_ != kNothingNewer) {
        for (;;) {
            const std::optional<bool> inactive = owner_.AskOwnerInactive(stop);
            // No answer means a stop was requested while waiting for the owner.
            if (!inactive) return;
            if (!*inactive) break;
            // While the owner window is inactive, it asks again every 500 ms.
            if (!SleepUnlessStopped(stop, kInactivePoll)) return;
        }
    }
    if (stop.stop_requested()) return;
    owner_.HandOverResult(result_);
}

} // namespace ir::web

/*
 * Poster returns a function that appends a call to a mutex-guarded deque and wakes the waiter.
 * RunUntil pops one call at a time and runs it after releasing the lock, so a running call can
 * post further calls without deadlocking.
 */
#include "sim_support/PostedCalls.h"

#include <algorithm>

namespace ir::device::testing {

std::function<void(PostedCalls::Call)> PostedCalls::Poster() {
    return [this](Call call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        wake_.notify_all();
    };
}

bool PostedCalls::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now > until) return false;
        Call call;
        {
            std::unique_lock lock(mutex_);
            // The wait is capped at 20 ms so that done() and the deadline are rechecked even when
            // nothing is posted.
            if (!wake_.wait_until(lock, std::min(until, now + std::chrono::milliseconds(20)),
                                  [&] { return !calls_.empty(); }))
                continue;
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        call();
    }
    return true;
}

} // namespace ir::device::testing

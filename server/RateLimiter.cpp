/*
 * Keeps a deque of timestamps per key, oldest first. take drops the stamps older than the window,
 * refuses while perKey_ remain, and records the new one, all under one mutex.
 */
#include "server/RateLimiter.h"

namespace ir::server {

namespace {

// Above this many remembered keys, keys with nothing left in the window are dropped.
constexpr std::size_t kSweepAbove = 10000;

} // namespace

RateLimiter::RateLimiter(int perKey, std::chrono::milliseconds window) : perKey_(perKey), window_(window) {}

void RateLimiter::sweep(Clock::time_point now) {
    // Sweeping visits every key, so it runs only once the table holds more than kSweepAbove keys;
    // below that, emptied deques stay until their key comes again.
    if (events_.size() <= kSweepAbove) return;
    for (auto it = events_.begin(); it != events_.end();) {
        auto& times = it->second;
        while (!times.empty() && now - times.front() >= window_)
            times.pop_front();
        it = times.empty() ? events_.erase(it) : std::next(it);
    }
}

bool RateLimiter::take(std::string_view key) {
    if (perKey_ <= 0) return false;
    const auto now = Clock::now();
    const std::lock_guard lock(mutex_);
    sweep(now);
    auto it = events_.find(key);
    if (it == events_.end()) it = events_.emplace(std::string(key), std::deque<Clock::time_point>{}).first;
    auto& times = it->second;
    while (!times.empty() && now - times.front() >= window_)
        times.pop_front();
    // With perKey_ 5 and five stamps still inside the window, a sixth call returns false and
    // records nothing.
    if (static_cast<int>(times.size()) >= perKey_) return false;
    times.push_back(now);
    return true;
}

} // namespace ir::server

#pragma once
// At most so many events per key (a client's address, say) within a sliding window. Keys with
// nothing left in the window are forgotten, so the table stays as large as the recent clients.

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace ir::server {

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(int perKey, std::chrono::milliseconds window);

    // Counts an event for the key and gives true, or gives false (and counts nothing) when the
    // key has had its events in the window.
    bool take(std::string_view key);

  private:
    void sweep(Clock::time_point now);

    const int perKey_;
    const std::chrono::milliseconds window_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Clock::time_point>, std::less<>> events_;
};

} // namespace ir::server

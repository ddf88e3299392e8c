#pragma once
// Failed logins per account from one address, and per address, over a sliding window. Once either
// has failed its limit, further attempts are refused without hashing until the oldest failure
// leaves the window; attempts still being checked count as failures, so a burst sent at once is
// held to the limit too. An account is counted per address: otherwise anyone could lock its owner
// out with a few wrong passwords sent from elsewhere. A successful login forgets the failures of
// its account from its address (not the address's own).

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace ir::server {

class LoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    LoginThrottle(int perAccount, int perAddress, std::chrono::milliseconds window);

    enum class Outcome { Succeeded, Failed, Unchecked };

    // False when the account or the address may not try now; otherwise the attempt is counted
    // until end() is called for it.
    bool begin(std::string_view account, std::string_view address);
    void end(std::string_view account, std::string_view address, Outcome outcome);

  private:
    struct Entry {
        std::deque<Clock::time_point> failures;
        int inFlight = 0;
    };
    using Entries = std::map<std::string, Entry, std::less<>>;

    bool allows(Entries& entries, const std::string& key, int limit, Clock::time_point now);
    void settle(Entries& entries, const std::string& key, bool failed, bool forget, Clock::time_point now);
    void sweep(Entries& entries, Clock::time_point now);
    static std::string accountKey(std::string_view account, std::string_view address);

    const int perAccount_;
    const int perAddress_;
    const std::chrono::milliseconds window_;
    std::mutex mutex_;
    // By account and address together.
    Entries accounts_;
    Entries addresses_;
};

} // namespace ir::server

#pragma once
// Failed logins per account from one address, and per address, over a sliding window. Once either
// has failed its limit, further attempts are refused without hashing until the oldest failure
// leaves the window; attempts still being checked count as failures, so a burst sent at once is
// held to the limit too. An account is counted per address: otherwise anyone could lock its owner
// out with a few wrong passwords sent from elsewhere. A successful login forgets the failures of
// its account from its address (not the address's own).
//
// Guesses spread over many addresses are slowed per account instead: past a number of failures
// of the account from anywhere within its own window, its checks from addresses it never logged
// in from take turns, one per spacing, so their rate has a ceiling however many addresses guess.
// An address the account logged in from keeps its pace, so the owner is never locked out; a check
// that would wait beyond the longest wait is refused like a throttled one.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace ir::server {

// Past failures within window, checks take turns spacing apart; none waits beyond longestWait.
struct AccountSlowdown {
    int failures = 20;
    std::chrono::milliseconds window{60 * 60 * 1000};
    std::chrono::milliseconds spacing{2000};
    std::chrono::milliseconds longestWait{20'000};
};

class LoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;
    using AccountSlowdown = ir::server::AccountSlowdown;

    // The time of the moment; tests give their own, so that windows and turns do not depend on
    // how fast the machine runs.
    using Now = std::function<Clock::time_point()>;

    LoginThrottle(int perAccount, int perAddress, std::chrono::milliseconds window,
                  const AccountSlowdown& slowdown = {}, Now now = Clock::now);

    enum class Outcome { Succeeded, Failed, Unchecked };

    // Whether the attempt may go on, and when its password may be checked.
    struct Admission {
        bool allowed = false;
        Clock::time_point checkAt{};
        explicit operator bool() const { return allowed; }
    };

    // Refused when the account or the address may not try now; otherwise the attempt is counted
    // until end() is called for it, and its check waits until checkAt.
    Admission begin(std::string_view account, std::string_view address);
    void end(std::string_view account, std::string_view address, Outcome outcome);

  private:
    struct Entry {
        std::deque<Clock::time_point> failures;
        int inFlight = 0;
    };
    using Entries = std::map<std::string, Entry, std::less<>>;
    // One account from anywhere.
    struct Account {
        std::deque<Clock::time_point> failures;
        // Addresses it logged in from, the latest last.
        std::deque<std::string> trusted;
        Clock::time_point nextCheck{};
        // Checks under way count as failures until they end, so a burst is held to the threshold.
        int inFlight = 0;
    };

    bool allows(Entries& entries, const std::string& key, int limit, Clock::time_point now);
    void settle(Entries& entries, const std::string& key, bool failed, bool forget, Clock::time_point now);
    void sweep(Entries& entries, Clock::time_point now);
    void sweepAccounts(Clock::time_point now);
    void dropOld(std::deque<Clock::time_point>& failures, std::chrono::milliseconds window,
                 Clock::time_point now) const;
    static std::string nameKey(std::string_view account);
    static std::string accountKey(std::string_view account, std::string_view address);

    const int perAccount_;
    const int perAddress_;
    const std::chrono::milliseconds window_;
    const AccountSlowdown slowdown_;
    const Now now_;
    std::mutex mutex_;
    // By account and address together.
    Entries accounts_;
    Entries addresses_;
    std::map<std::string, Account, std::less<>> accountsEverywhere_;
};

} // namespace ir::server

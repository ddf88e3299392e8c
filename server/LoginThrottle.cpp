/*
 * Keeps three tallies under one mutex: recent failures and attempts under way per lowercased name
 * and address pair, per address, and per name from anywhere together with its trusted addresses
 * and next turn. begin checks the first two against their limits, then applies the per-name
 * slowdown, and counts the attempt in all three. Every allowed begin needs exactly one end, which
 * releases those counts and records the outcome. Entries vanish when empty, and sweeps run only
 * once a map holds more than 10000 keys.
 */
#include "server/LoginThrottle.h"

#include <algorithm>
#include <utility>

namespace ir::server {

namespace {

// Above this many remembered keys, entries with nothing left in the window are dropped.
constexpr std::size_t kSweepAbove = 10000;
// Addresses remembered per account as ones it logged in from.
constexpr std::size_t kTrustedAddresses = 16;

} // namespace

LoginThrottle::LoginThrottle(int perAccount, int perAddress, std::chrono::milliseconds window,
                             const AccountSlowdown& slowdown, Now now)
    : perAccount_(perAccount), perAddress_(perAddress), window_(window), slowdown_(slowdown),
      now_(std::move(now)) {}

// Only ASCII letters are folded: Bob and BOB share a key, and all other bytes stay as they are.
std::string LoginThrottle::nameKey(std::string_view account) {
    // Names are unique without regard to ASCII case, as the users table compares them.
    std::string key(account);
    for (char& ch : key)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return key;
}

std::string LoginThrottle::accountKey(std::string_view account, std::string_view address) {
    std::string key = nameKey(account);
    // Names hold no control characters, so the pair cannot be spelt two ways.
    key += '\n';
    key += address;
    return key;
}

void LoginThrottle::dropOld(std::deque<Clock::time_point>& failures, std::chrono::milliseconds window,
                            Clock::time_point now) const {
    // Pops from the front until the oldest failure left is younger than window; one exactly window
    // old counts as gone.
    while (!failures.empty() && now - failures.front() >= window)
        failures.pop_front();
}

bool LoginThrottle::allows(Entries& entries, const std::string& key, int limit, Clock::time_point now) {
    const auto it = entries.find(key);
    // An unknown key has nothing counted, so it passes whenever the limit is positive.
    if (it == entries.end()) return limit > 0;
    auto& failures = it->second.failures;
    dropOld(failures, window_, now);
    // Example: a limit of 5 with 3 failures and 2 checks under way gives 5 < 5, so the attempt is
    // refused.
    return static_cast<int>(failures.size()) + it->second.inFlight < limit;
}

void LoginThrottle::settle(Entries& entries, const std::string& key, bool failed, bool forget,
                           Clock::time_point now) {
    const auto it = entries.find(key);
    if (it == entries.end()) return;
    Entry& entry = it->second;
    --entry.inFlight;
    if (forget) entry.failures.clear();
    if (failed) entry.failures.push_back(now);
    // An entry with attempts under way is never swept, so the lookup above finds the entry begin
    // counted in. It is erased once it holds nothing.
    if (entry.inFlight == 0 && entry.failures.empty()) entries.erase(it);
}

void LoginThrottle::sweep(Entries& entries, Clock::time_point now) {
    if (entries.size() <= kSweepAbove) return;
    for (auto it = entries.begin(); it != entries.end();) {
        auto& failures = it->second.failures;
        dropOld(failures, window_, now);
        it = failures.empty() && it->second.inFlight == 0 ? entries.erase(it) : std::next(it);
    }
}

void LoginThrottle::sweepAccounts(Clock::time_point now) {
    if (accountsEverywhere_.size() <= kSweepAbove) return;
    for (auto it = accountsEverywhere_.begin(); it != accountsEverywhere_.end();) {
        Account& account = it->second;
        dropOld(account.failures, slowdown_.window, now);
        // nextCheck must also be past; otherwise forgetting the name would let the next check skip
        // the turns already handed out.
        const bool forgotten = account.failures.empty() && account.trusted.empty() && account.inFlight == 0 &&
                               account.nextCheck <= now;
        it = forgotten ? accountsEverywhere_.erase(it) : std::next(it);
    }
}

LoginThrottle::Admission LoginThrottle::begin(std::string_view account, std::string_view address) {
    const std::string accountName = accountKey(account, address);
    const std::string addressName(address);
    const auto now = now_();
    const std::lock_guard lock(mutex_);
    sweep(accounts_, now);
    sweep(addresses_, now);
    sweepAccounts(now);
    // A refusal counts nothing, so no end() is due for it.
    if (!allows(accounts_, accountName, perAccount_, now) ||
        !allows(addresses_, addressName, perAddress_, now))
        return {};
    Admission admission{true, now};
    Account& everywhere = accountsEverywhere_[nameKey(account)];
    dropOld(everywhere.failures, slowdown_.window, now);
    const bool slowed =
        static_cast<int>(everywhere.failures.size()) + everywhere.inFlight >= slowdown_.failures;
    const bool trusted = std::find(everywhere.trusted.begin(), everywhere.trusted.end(), addressName) !=
                         everywhere.trusted.end();
    if (slowed && !trusted) {
        // Example with the defaults: checks arriving together get turns at now, now+2s and so on
        // up to now+20s; the twelfth would wait 22s and is refused.
        const auto turn = std::max(now, everywhere.nextCheck);
        if (turn - now > slowdown_.longestWait) return {};
        everywhere.nextCheck = turn + slowdown_.spacing;
        admission.checkAt = turn;
    }
    ++everywhere.inFlight;
    ++accounts_[accountName].inFlight;
    ++addresses_[addressName].inFlight;
    return admission;
}

void LoginThrottle::end(std::string_view account, std::string_view address, Outcome outcome) {
    const auto now = now_();
    const bool failed = outcome == Outcome::Failed;
    const std::lock_guard lock(mutex_);
    settle(accounts_, accountKey(account, address), failed, outcome == Outcome::Succeeded, now);
    settle(addresses_, std::string(address), failed, false, now);
    Account& everywhere = accountsEverywhere_[nameKey(account)];
    if (everywhere.inFlight > 0) --everywhere.inFlight;
    // Unchecked only releases the counts; it records no failure and no trust.
    if (outcome == Outcome::Unchecked) return;
    if (failed) {
        everywhere.failures.push_back(now);
        // Only the count up to the threshold matters; the newest ones are the ones kept.
        while (everywhere.failures.size() > static_cast<std::size_t>(std::max(slowdown_.failures, 1)))
            everywhere.failures.pop_front();
        return;
    }
    // A success does not clear the name's failures from anywhere. It marks this address trusted,
    // moving it to the back and dropping the oldest address beyond 16.
    auto& trusted = everywhere.trusted;
    const std::string addressName(address);
    if (const auto it = std::find(trusted.begin(), trusted.end(), addressName); it != trusted.end())
        trusted.erase(it);
    trusted.push_back(addressName);
    if (trusted.size() > kTrustedAddresses) trusted.pop_front();
}

} // namespace ir::server

#include "server/LoginThrottle.h"

namespace ir::server {

namespace {

// Above this many remembered keys, entries with nothing left in the window are dropped.
constexpr std::size_t kSweepAbove = 10000;

} // namespace

LoginThrottle::LoginThrottle(int perAccount, int perAddress, std::chrono::milliseconds window)
    : perAccount_(perAccount), perAddress_(perAddress), window_(window) {}

std::string LoginThrottle::accountKey(std::string_view account, std::string_view address) {
    // Names are unique without regard to ASCII case, as the users table compares them.
    std::string key(account);
    for (char& ch : key)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    // Names hold no control characters, so the pair cannot be spelt two ways.
    key += '\n';
    key += address;
    return key;
}

bool LoginThrottle::allows(Entries& entries, const std::string& key, int limit, Clock::time_point now) {
    const auto it = entries.find(key);
    if (it == entries.end()) return limit > 0;
    auto& failures = it->second.failures;
    while (!failures.empty() && now - failures.front() >= window_)
        failures.pop_front();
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
    if (entry.inFlight == 0 && entry.failures.empty()) entries.erase(it);
}

void LoginThrottle::sweep(Entries& entries, Clock::time_point now) {
    if (entries.size() <= kSweepAbove) return;
    for (auto it = entries.begin(); it != entries.end();) {
        auto& failures = it->second.failures;
        while (!failures.empty() && now - failures.front() >= window_)
            failures.pop_front();
        it = failures.empty() && it->second.inFlight == 0 ? entries.erase(it) : std::next(it);
    }
}

bool LoginThrottle::begin(std::string_view account, std::string_view address) {
    const std::string accountName = accountKey(account, address);
    const std::string addressName(address);
    const auto now = Clock::now();
    const std::lock_guard lock(mutex_);
    sweep(accounts_, now);
    sweep(addresses_, now);
    if (!allows(accounts_, accountName, perAccount_, now) ||
        !allows(addresses_, addressName, perAddress_, now))
        return false;
    ++accounts_[accountName].inFlight;
    ++addresses_[addressName].inFlight;
    return true;
}

void LoginThrottle::end(std::string_view account, std::string_view address, Outcome outcome) {
    const auto now = Clock::now();
    const bool failed = outcome == Outcome::Failed;
    const std::lock_guard lock(mutex_);
    settle(accounts_, accountKey(account, address), failed, outcome == Outcome::Succeeded, now);
    settle(addresses_, std::string(address), failed, false, now);
}

} // namespace ir::server

// Failed logins are limited per account and per address, and password hashing runs on a few
// slots, so guessing neither succeeds for long nor takes every core.

#include "ServerFixture.h"
#include "server/HashSlots.h"
#include "server/LoginThrottle.h"

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

using namespace ir::server;
using ir::server::testing::ServerFixture;
using namespace std::chrono_literals;

namespace {

using LoginLimitsTest = ServerFixture;

TEST_F(LoginLimitsTest, FailuresArePerAccountAndPerAddress) {
    struct Case {
        const char* what;
        int perAccount;
        int perAddress;
        // Wrong passwords for "victim" (v) or for a different account each time (o).
        std::string failures;
        bool victimStillLogsIn;
        bool othersStillLogIn;
    };
    const Case cases[] = {
        {"under both limits", 3, 10, "vv", true, true},
        {"the account's limit", 3, 10, "vvv", false, true},
        {"the address's limit", 10, 3, "ooo", false, false},
        {"a success forgets the account's failures", 3, 10, "vv+vv", true, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        ServerLimits limits;
        limits.failedLoginsPerAccount = c.perAccount;
        limits.failedLoginsPerAddress = c.perAddress;
        restart(limits);
        // Names carry the round number, so each case registers accounts that no earlier case used.
        const std::string suffix = std::to_string(round++);
        const std::string victim = "victim" + suffix;
        const std::string other = "other" + suffix;
        ASSERT_EQ(registerUser(victim, "victim-pw"), 200);
        ASSERT_EQ(registerUser(other, "other-pw"), 200);
        int n = 0;
        for (const char f : c.failures) {
            if (f == '+') {
                ASSERT_FALSE(login(victim, "victim-pw").empty()) << c.what;
                continue;
            }
            const std::string name = f == 'v' ? victim : "nobody" + std::to_string(n++);
            auto res = get("/root/ClientLogin?LOGONNAME=" + name + "&PASSWORD=wrong");
            ASSERT_TRUE(res);
            // Even the failure that reaches a limit is answered 200 with id 0. The refusal only
            // shows on the attempt after it.
            EXPECT_EQ(res->status, 200) << c.what << ": a wrong password itself answers as before";
            EXPECT_EQ(nlohmann::json::parse(res->body)["id"], 0);
        }
        auto victimLogin = get("/root/ClientLogin?LOGONNAME=" + victim + "&PASSWORD=victim-pw");
        ASSERT_TRUE(victimLogin);
        EXPECT_EQ(victimLogin->status, c.victimStillLogsIn ? 200 : 429) << c.what;
        // A refused login sets no cookie.
        EXPECT_EQ(!victimLogin->get_header_value("Set-Cookie").empty(), c.victimStillLogsIn) << c.what;
        EXPECT_EQ(!login(other, "other-pw").empty(), c.othersStillLogIn) << c.what;
        // The browser's login page is held to the same count.
        auto page = post("/root/Login", "LogonName=" + victim + "&PlainPassword=victim-pw", {},
                         "application/x-www-form-urlencoded");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, c.victimStillLogsIn ? 200 : 429) << c.what;
    }
}

TEST_F(LoginLimitsTest, WrongPasswordsFromElsewhereDoNotLockTheOwnerOut) {
    ASSERT_EQ(registerUser("owner", "owner-pw"), 200);
    // From another loopback address, as far past the limit as it lets anyone go.
    auto attacker = client();
    attacker->set_interface("127.0.0.2");
    for (int i = 0; i < ServerLimits{}.failedLoginsPerAccount + 2; ++i) {
        auto res = attacker->Get("/root/ClientLogin?LOGONNAME=owner&PASSWORD=guess" + std::to_string(i));
        ASSERT_TRUE(res) << httplib::to_string(res.error());
    }
    auto refused = attacker->Get("/root/ClientLogin?LOGONNAME=owner&PASSWORD=owner-pw");
    ASSERT_TRUE(refused);
    // Once that address is held, even the right password from it gets 429.
    EXPECT_EQ(refused->status, 429) << "the guessing address itself is held";
    // Failures for an account are counted per address, as TheLimitEndsWithTheWindow also shows, so
    // the owner's own address is not held.
    EXPECT_FALSE(login("owner", "owner-pw").empty()) << "the owner, from 127.0.0.1, still logs in";
}

TEST_F(LoginLimitsTest, RegistrationsAreLimitedPerAddress) {
    ServerLimits limits;
    limits.registrationsPerAddress = 3;
    restart(limits);
    const auto registerFrom = [&](const char* address, const std::string& name, const char* password) {
        auto cli = client();
        cli->set_interface(address);
        auto res = cli->Post("/root/Register", "LogonName=" + name + "&Password=" + password + "&guestno=0",
                             "application/x-www-form-urlencoded");
        return res ? res->status : -1;
    };
    // A password that fails the form check gives 400 without hashing, and this attempt is not
    // counted toward the 3 allowed.
    EXPECT_EQ(registerFrom("127.0.0.1", "typo", "short"), 400) << "a form that hashes nothing is not counted";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(registerFrom("127.0.0.1", "user" + std::to_string(i), "pass-word"), 200);
    EXPECT_EQ(registerFrom("127.0.0.1", "user3", "pass-word"), 429);
    EXPECT_EQ(registerFrom("127.0.0.1", "user4", "pass-word"), 429);
    EXPECT_EQ(registerFrom("127.0.0.2", "user5", "pass-word"), 200) << "another address has its own count";
    EXPECT_FALSE(login("user0", "pass-word").empty()) << "logins are not held to it";
}

// A clock the test moves itself: the windows and turns then hold however slowly the test runs.
struct ManualClock {
    // now() returns a function that reads at through this, so the clock must outlive any throttle
    // given that function.
    LoginThrottle::Clock::time_point at = LoginThrottle::Clock::now();
    LoginThrottle::Now now() {
        return [this] { return at; };
    }
};

TEST(LoginThrottleTest, TheLimitEndsWithTheWindow) {
    ManualClock clock;
    // The arguments are: 2 failures per account, 100 per address, a 300 ms window, the default
    // slowdown, and the hand-moved clock.
    LoginThrottle throttle(2, 100, 300ms, {}, clock.now());
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(throttle.begin("Victim", "10.0.0.1"));
        // Each admitted begin is closed with end. Failed adds a failure, and Unchecked closes the
        // attempt without adding one.
        throttle.end("Victim", "10.0.0.1", LoginThrottle::Outcome::Failed);
    }
    EXPECT_FALSE(throttle.begin("VICTIM", "10.0.0.1")) << "names count without regard to case";
    EXPECT_TRUE(throttle.begin("other", "10.0.0.1"));
    throttle.end("other", "10.0.0.1", LoginThrottle::Outcome::Unchecked);
    EXPECT_TRUE(throttle.begin("victim", "10.0.0.2")) << "another address is not held to those failures";
    throttle.end("victim", "10.0.0.2", LoginThrottle::Outcome::Unchecked);
    // Both failures happened at the starting time, so at +299 ms they are still inside the 300 ms
    // window, and at +301 ms they are outside it.
    clock.at += 299ms;
    EXPECT_FALSE(throttle.begin("victim", "10.0.0.1")) << "still inside the window";
    clock.at += 2ms;
    EXPECT_TRUE(throttle.begin("victim", "10.0.0.1"));
}

TEST(LoginThrottleTest, GuessesFromManyAddressesTakeTurnsButTheOwnersAddressDoesNot) {
    // After 3 failures on the account, checks are spaced 1 s apart, and no turn may be set more
    // than 4.5 s ahead.
    LoginThrottle::AccountSlowdown slowdown;
    slowdown.failures = 3;
    slowdown.spacing = 1s;
    slowdown.longestWait = 4500ms;
    ManualClock clock;
    LoginThrottle throttle(10, 100, 1h, slowdown, clock.now());
    const auto attempt = [&](const std::string& address, LoginThrottle::Outcome outcome) {
        const auto admission = throttle.begin("victim", address);
        if (admission) throttle.end("victim", address, outcome);
        return admission;
    };
    using Outcome = LoginThrottle::Outcome;
    ASSERT_TRUE(attempt("10.0.0.1", Outcome::Succeeded)) << "the owner's address";
    const auto start = clock.at;
    // Each guess from an address of its own, far under every per-address limit.
    for (int i = 0; i < 3; ++i) {
        const auto admission = attempt("10.1.0." + std::to_string(i), Outcome::Failed);
        ASSERT_TRUE(admission);
        // The clock never moves, so an unslowed check is due at the starting time.
        EXPECT_EQ(admission.checkAt, start) << "under the threshold checks go at once: " << i;
    }
    // Past it, checks queue one per second wherever they come from.
    LoginThrottle::Clock::time_point previous{};
    for (int i = 0; i < 5; ++i) {
        const auto admission = attempt("10.2.0." + std::to_string(i), Outcome::Failed);
        ASSERT_TRUE(admission) << i;
        // The five turns are at least 1 s apart, so the sixth would fall at least 5 s after the
        // start. That is past the 4.5 s longest wait, so the sixth is refused below.
        if (i > 0) EXPECT_GE(admission.checkAt - previous, 1s) << i;
        previous = admission.checkAt;
    }
    EXPECT_FALSE(attempt("10.3.0.1", Outcome::Failed)) << "a turn beyond the longest wait is refused";
    const auto owner = attempt("10.0.0.1", Outcome::Succeeded);
    ASSERT_TRUE(owner);
    // The address that logged in successfully at the start is checked at once, even while guesses
    // queue.
    EXPECT_EQ(owner.checkAt, clock.at) << "the owner's address keeps its pace";
    EXPECT_TRUE(throttle.begin("someone-else", "10.3.0.1")) << "other accounts are not slowed";
}

TEST_F(LoginLimitsTest, GuessesFromManyAddressesWaitTheirTurn) {
    ServerLimits limits;
    limits.accountFailuresBeforeSlowdown = 2;
    // Far longer than a check takes even here, so only the turns explain the wait below.
    limits.accountCheckSpacing = 3s;
    restart(limits);
    ASSERT_EQ(registerUser("victim", "victim-pw"), 200);
    ASSERT_FALSE(login("victim", "victim-pw").empty());
    const auto guessFrom = [&](int address) {
        auto cli = client();
        cli->set_interface(("127.0.2." + std::to_string(address)).c_str());
        auto res = cli->Get("/root/ClientLogin?LOGONNAME=victim&PASSWORD=guess" + std::to_string(address));
        return res ? res->status : -1;
    };
    for (int i = 1; i <= 2; ++i)
        ASSERT_EQ(guessFrom(i), 200);
    // Four guesses at once from four more addresses: past the threshold they are checked one
    // after the other, the spacing apart.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> guesses;
    // Four concurrent guesses take turns 3 s apart, so the last one finishes at least three
    // spacings, 9 s, after the first.
    for (int i = 3; i <= 6; ++i)
        guesses.emplace_back([&, i] { EXPECT_EQ(guessFrom(i), 200); });
    for (auto& t : guesses)
        t.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * 3s);
    EXPECT_FALSE(login("victim", "victim-pw").empty()) << "the owner's address is not held up";
}

TEST_F(LoginLimitsTest, ABurstOfWrongPasswordsIsHeldToTheLimit) {
    ASSERT_EQ(registerUser("victim", "victim-pw"), 200);
    // All sent at once: attempts still being checked count against the limit too.
    constexpr int kBurst = 40;
    // Each request is counted as checked (200) or refused (429).
    std::atomic<int> refused = 0;
    std::atomic<int> checked = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kBurst; ++i)
        threads.emplace_back([&, i] {
            auto res = get("/root/ClientLogin?LOGONNAME=victim&PASSWORD=guess" + std::to_string(i));
            if (res && res->status == 429) ++refused;
            if (res && res->status == 200) ++checked;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(checked + refused, kBurst);
    // Attempts still in progress count against the limit, so no more guesses than the account
    // limit get their password checked.
    EXPECT_LE(checked, ServerLimits{}.failedLoginsPerAccount);
}

TEST(HashSlotsTest, OnlySoManyHashAtOnceAndTheRestWaitOrAreTurnedAway) {
    // Two slots hash at once. Each acquire returns a slot that is given back when it leaves scope,
    // which is what lets all 16 threads finish.
    HashSlots slots(2, 64);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&] {
            const auto slot = slots.acquire();
            std::this_thread::sleep_for(10ms);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_LE(slots.peakInUse(), 2u);

    // With one slot and no room to wait, a second acquire while the first is held throws
    // HashingBusy.
    HashSlots full(1, 0);
    const auto held = full.acquire();
    EXPECT_THROW((void)full.acquire(), HashingBusy);
}

// Polls (bounded) until the condition holds; whether it did.
template <typename Condition> bool eventually(Condition condition) {
    // The condition is polled every 5 ms for up to about 10 s, with one last check after that.
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// Takes a slot on a thread of its own and holds it until let go (or 20 s have passed).
class SlotHolder {
  public:
    SlotHolder(HashSlots& slots, HashSlots::Use use)
        : thread_([this, &slots, use] {
              const auto slot = slots.acquire(use);
              got = true;
              // The slot is held until release is called or about 20 s have passed (4000 waits of
              // 5 ms).
              for (int i = 0; i < 4000 && !letGo_; ++i)
                  std::this_thread::sleep_for(5ms);
          }) {}
    // The destructor lets go of the slot and joins the thread, so an ASSERT that leaves the scope
    // early still leaves no running thread.
    ~SlotHolder() { release(); }
    void release() {
        letGo_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::atomic<bool> got = false;

  private:
    std::atomic<bool> letGo_ = false;
    // thread_ is declared after got and letGo_, so both atomics are set up before the thread that
    // uses them starts.
    std::thread thread_;
};

TEST(HashSlotsTest, LoginsGoBeforeRegistrations) {
    using Use = HashSlots::Use;
    {
        // A waiting login takes the slot freed next, although a registration waited longer.
        HashSlots slots(2, 64, 4);
        SlotHolder first(slots, Use::Login), second(slots, Use::Login);
        ASSERT_TRUE(eventually([&] { return first.got && second.got; }));
        SlotHolder registration(slots, Use::Registration);
        // The test waits until the registration is actually queued before starting the login, so
        // the registration is known to have waited longer.
        ASSERT_TRUE(eventually([&] { return slots.waiting(Use::Registration) == 1; }));
        SlotHolder login(slots, Use::Login);
        ASSERT_TRUE(eventually([&] { return slots.waiting(Use::Login) == 1; }));
        first.release();
        // The slot freed by first goes to the waiting login, not to the registration that queued
        // before it.
        EXPECT_TRUE(eventually([&] { return login.got.load(); }));
        EXPECT_FALSE(registration.got);
        second.release();
        EXPECT_TRUE(eventually([&] { return registration.got.load(); }));
    }
    {
        // Registrations never take the last free slot, and wait in a small room of their own.
        HashSlots slots(2, 64, 1);
        SlotHolder registration(slots, Use::Registration);
        ASSERT_TRUE(eventually([&] { return registration.got.load(); }));
        SlotHolder waiting(slots, Use::Registration);
        ASSERT_TRUE(eventually([&] { return slots.waiting(Use::Registration) == 1; }));
        // One registration holds a slot and one waits, so the registration waiting room of 1 is
        // full and a third registration is turned away.
        EXPECT_THROW((void)slots.acquire(Use::Registration), HashingBusy);
        SlotHolder login(slots, Use::Login);
        // The free slot goes to the login even though a registration was waiting for it.
        EXPECT_TRUE(eventually([&] { return login.got.load(); })) << "the last slot was kept for it";
        EXPECT_FALSE(waiting.got);
        registration.release();
        // When the held registration is released, the waiting one takes the slot it freed.
        EXPECT_TRUE(eventually([&] { return waiting.got.load(); }));
    }
}

} // namespace

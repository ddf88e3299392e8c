// Kept list bodies while a list is being rebuilt: a request never gets a body older than the
// data version it was made at.

#include "server/ListBodyCache.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

using namespace ir::server;
using namespace std::chrono_literals;

namespace {

// A build that runs until released, so a second request comes while it is under way.
class HeldBuild {
  public:
    explicit HeldBuild(std::string text) : text_(std::move(text)) {}
    ListBodyCache::Build build() {
        return [this] {
            std::unique_lock lock(mutex_);
            started_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
            return text_;
        };
    }
    void waitStarted() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return started_; });
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    std::string text_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool released_ = false;
};

TEST(ListBodyCache, ARequestDuringARebuildGetsNoBodyOlderThanItsVersion) {
    struct Case {
        const char* what;
        std::uint64_t asked;  // version of the request made while version 2 is being built
        std::string expected; // the body it gets
        int ownBuilds;        // builds the request makes itself
    };
    const Case cases[] = {
        {"made at the version being built: waits for that build", 2, "v2", 0},
        {"made after a later change: builds its own", 3, "v3", 1},
        {"made at the kept version: gets the kept body", 1, "v1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListBodyCache cache;
        ASSERT_EQ(cache.get("list", 1, [] { return std::string("v1"); })->plain, "v1");
        HeldBuild held("v2");
        auto rebuild = std::async(std::launch::async, [&] { return cache.get("list", 2, held.build()); });
        held.waitStarted();
        int ownBuilds = 0;
        auto request = std::async(std::launch::async, [&] {
            return cache.get("list", c.asked, [&] {
                ++ownBuilds;
                return "v" + std::to_string(c.asked);
            });
        });
        if (c.expected == "v2") {
            // It is still waiting while the rebuild is held.
            EXPECT_EQ(request.wait_for(100ms), std::future_status::timeout);
            held.release();
            EXPECT_EQ(request.get()->plain, c.expected);
        } else {
            // It is answered while the rebuild is still held.
            EXPECT_EQ(request.wait_for(30s), std::future_status::ready) << "it waited for the rebuild";
            held.release();
            EXPECT_EQ(request.get()->plain, c.expected);
        }
        EXPECT_EQ(rebuild.get()->plain, "v2");
        EXPECT_EQ(ownBuilds, c.ownBuilds);
        // What is kept afterwards is the newest body built.
        EXPECT_EQ(cache.get("list", 2, [] { return std::string("rebuilt"); })->plain,
                  c.asked == 3 ? "v3" : "v2");
    }
}

TEST(ListBodyCache, AFailedRebuildLetsTheWaitingRequestBuildItsOwn) {
    ListBodyCache cache;
    cache.get("list", 1, [] { return std::string("v1"); });
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool fail = false;
    auto failing = std::async(std::launch::async, [&] {
        return cache.get("list", 2, [&]() -> std::string {
            std::unique_lock lock(mutex);
            started = true;
            changed.notify_all();
            changed.wait(lock, [&] { return fail; });
            throw std::runtime_error("database busy");
        });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    auto waiting = std::async(std::launch::async,
                              [&] { return cache.get("list", 2, [] { return std::string("own"); }); });
    std::this_thread::sleep_for(50ms);
    {
        const std::lock_guard lock(mutex);
        fail = true;
        changed.notify_all();
    }
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(waiting.get()->plain, "own");
}

} // namespace

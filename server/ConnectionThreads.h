#pragma once
// The HTTP library's task queue: a thread per connection, made when a connection finds no idle
// thread, up to a maximum; beyond that connections wait in turn. A fixed small pool lets a few
// slow clients hold every thread while everyone else waits; with a thread each they only hold
// their own, and the connection deadlines end them.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace ir::server {

class ConnectionThreads : public httplib::TaskQueue {
  public:
    using Clock = std::chrono::steady_clock;

    // beforeShutdown runs first thing in shutdown(): it ends the connections still open, so
    // shutting down does not wait for their deadlines.
    ConnectionThreads(std::size_t maxThreads, std::function<void()> beforeShutdown);
    ~ConnectionThreads() override;
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;

    void enqueue(std::function<void()> fn) override;
    // Runs what is queued, then joins every thread.
    void shutdown() override;

    // When the job the calling thread runs was queued (about when its connection was accepted).
    static Clock::time_point queuedAt();

  private:
    struct Job {
        std::function<void()> fn;
        Clock::time_point queued;
    };
    void work();

    const std::size_t maxThreads_;
    std::function<void()> beforeShutdown_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace ir::server

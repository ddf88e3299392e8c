#pragma once
// The connections' threads: a thread per connection, made when a connection finds no idle
// thread, up to a maximum; beyond that connections wait in turn. A fixed small pool lets a few
// slow clients hold every thread while everyone else waits; with a thread each they only hold
// their own, and the connection deadlines end them. Threads idle for a while end, all but a few,
// so a burst does not leave its threads (their stacks and malloc arenas) behind for good.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace ir::server {

class ConnectionThreads {
  public:
    using Clock = std::chrono::steady_clock;

    // keepIdle threads stay however long they idle; the others end after idleTime without work.
    ConnectionThreads(std::size_t maxThreads, std::size_t keepIdle, std::chrono::milliseconds idleTime);
    ~ConnectionThreads();
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;

    void enqueue(std::function<void()> fn);
    // Runs what is queued, then joins every thread.
    void shutdown();

    // Threads alive now.
    std::size_t threadCount();

    // When the job the calling thread runs was queued (about when its connection was accepted).
    static Clock::time_point queuedAt();

  private:
    struct Job {
        std::function<void()> fn;
        Clock::time_point queued;
    };
    void work(std::list<std::thread>::iterator self);
    // Joins the threads that have ended; called without the lock.
    void joinEnded();

    const std::size_t maxThreads_;
    const std::size_t keepIdle_;
    const std::chrono::milliseconds idleTime_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    std::list<std::thread> threads_;
    std::vector<std::thread> ended_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace ir::server

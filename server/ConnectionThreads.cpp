#include "server/ConnectionThreads.h"

#include <system_error>

namespace ir::server {

namespace {

thread_local ConnectionThreads::Clock::time_point tQueuedAt{};

} // namespace

ConnectionThreads::ConnectionThreads(std::size_t maxThreads, std::function<void()> beforeShutdown)
    : maxThreads_(maxThreads == 0 ? 1 : maxThreads), beforeShutdown_(std::move(beforeShutdown)) {}

ConnectionThreads::~ConnectionThreads() {
    shutdown();
}

ConnectionThreads::Clock::time_point ConnectionThreads::queuedAt() {
    return tQueuedAt == Clock::time_point{} ? Clock::now() : tQueuedAt;
}

void ConnectionThreads::enqueue(std::function<void()> fn) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(fn), Clock::now()});
        if (idle_ < jobs_.size() && threads_.size() < maxThreads_) {
            try {
                threads_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // Out of threads for now: the job waits for one that is running.
                if (threads_.empty()) throw;
            }
        }
    }
    ready_.notify_one();
}

void ConnectionThreads::shutdown() {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) return;
    }
    if (beforeShutdown_) beforeShutdown_();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
}

void ConnectionThreads::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        --idle_;
        if (jobs_.empty()) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        tQueuedAt = job.queued;
        job.fn();
        tQueuedAt = {};
        lock.lock();
    }
}

} // namespace ir::server

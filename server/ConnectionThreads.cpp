#include "server/ConnectionThreads.h"

#include <malloc.h>
#include <system_error>

namespace ir::server {

namespace {

thread_local ConnectionThreads::Clock::time_point tQueuedAt{};

} // namespace

ConnectionThreads::ConnectionThreads(std::size_t maxThreads, std::size_t keepIdle,
                                     std::chrono::milliseconds idleTime)
    : maxThreads_(maxThreads == 0 ? 1 : maxThreads), keepIdle_(keepIdle), idleTime_(idleTime) {}

ConnectionThreads::~ConnectionThreads() {
    shutdown();
}

ConnectionThreads::Clock::time_point ConnectionThreads::queuedAt() {
    return tQueuedAt == Clock::time_point{} ? Clock::now() : tQueuedAt;
}

void ConnectionThreads::joinEnded() {
    std::vector<std::thread> ended;
    {
        const std::lock_guard lock(mutex_);
        ended.swap(ended_);
    }
    for (auto& thread : ended)
        thread.join();
}

void ConnectionThreads::enqueue(std::function<void()> fn) {
    joinEnded();
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(fn), Clock::now()});
        if (idle_ < jobs_.size() && threads_.size() < maxThreads_) {
            try {
                threads_.emplace_front();
                const auto self = threads_.begin();
                *self = std::thread([this, self] { work(self); });
            } catch (const std::system_error&) {
                threads_.pop_front();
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
        stopping_ = true;
    }
    ready_.notify_all();
    std::list<std::thread> running;
    {
        const std::lock_guard lock(mutex_);
        // Threads still running stay in the list until joined here; none can end on its own now.
        running.swap(threads_);
    }
    for (auto& thread : running)
        thread.join();
    joinEnded();
}

std::size_t ConnectionThreads::threadCount() {
    const std::lock_guard lock(mutex_);
    return threads_.size();
}

void ConnectionThreads::work(std::list<std::thread>::iterator self) {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        const bool woken = ready_.wait_for(lock, idleTime_, [this] { return !jobs_.empty() || stopping_; });
        --idle_;
        if (!woken && !stopping_ && threads_.size() > keepIdle_) {
            // Idle too long and not one of the few kept: join the threads that ended before us and
            // leave our own handle to the next one to end (or to shutdown), so an ended thread's
            // stack is not kept until some later request comes.
            std::vector<std::thread> before;
            before.swap(ended_);
            ended_.push_back(std::move(*self));
            threads_.erase(self);
            const bool lastToGo = threads_.size() == keepIdle_;
            lock.unlock();
            for (auto& thread : before)
                thread.join();
            // The burst is over: hand what the heaps hold free back to the system.
            if (lastToGo) ::malloc_trim(0);
            return;
        }
        if (jobs_.empty()) {
            if (stopping_) return;
            continue;
        }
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

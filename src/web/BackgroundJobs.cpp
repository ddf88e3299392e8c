/*
 * Runs each job on its own jthread, kept in a list guarded by mutex_ together with a shared done
 * flag that the job's thread sets as its last act. start() and running() first join and drop the
 * entries whose flag is set. stopAll() and waitAll() swap the whole list out under the lock and
 * join outside it, so the joins never hold mutex_.
 */
#include "web/BackgroundJobs.h"

namespace ir::web {

void BackgroundJobs::start(Job job) {
    // Shared because both the thread's lambda and the list entry read it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    const std::lock_guard lock(mutex_);
    // Reaping on every start keeps the list from growing with ended threads.
    reapFinished();
    // The flag is set only after the job has returned or thrown, so a join in reapFinished returns
    // at once.
    jobs_.push_back({std::jthread([job = std::move(job), done](std::stop_token stop) {
                         try {
                             job(std::move(stop));
                         } catch (...) {
                             // A job reports nothing; its failure only ends it.
                         }
                         *done = true;
                     }),
                     done});
}

// Called only with mutex_ held.
void BackgroundJobs::reapFinished() {
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (*it->done) {
            it->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
}

std::list<BackgroundJobs::Running> BackgroundJobs::takeAll() {
    const std::lock_guard lock(mutex_);
    std::list<Running> all;
    // Leaves jobs_ empty, so the joins that follow run without the lock.
    all.swap(jobs_);
    return all;
}

void BackgroundJobs::stopAll() {
    std::list<Running> all = takeAll();
    // Every stop is requested before any join, so the jobs wind down side by side rather than one
    // after another.
    for (Running& job : all)
        job.thread.request_stop();
    for (Running& job : all)
        if (job.thread.joinable()) job.thread.join();
}

void BackgroundJobs::waitAll() {
    std::list<Running> all = takeAll();
    for (Running& job : all)
        if (job.thread.joinable()) job.thread.join();
}

std::size_t BackgroundJobs::running() {
    const std::lock_guard lock(mutex_);
    reapFinished();
    return jobs_.size();
}

} // namespace ir::web

#pragma once
// The web client's fire-and-forget threads (download logs, binding the PC, background uploads).
// Nobody waits for them while they run, and each is reaped once it has finished, but none
// outlives its owner: stopAll() (at shutdown, and in the destructor) asks every one to stop, which ends its
// transfer, and waits for it.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace ir::web {

class BackgroundJobs {
  public:
    using Job = std::function<void(std::stop_token)>;

    BackgroundJobs() = default;
    ~BackgroundJobs() { stopAll(); }
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // Runs job on a thread of its own. The job must return soon after its stop token is set.
    void start(Job job);
    // Asks every running job to stop and waits for all of them.
    void stopAll();
    // Waits for every running job to end by itself (tests).
    void waitAll();
    // Jobs not yet finished.
    std::size_t running();

  private:
    struct Running {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reapFinished();
    std::list<Running> takeAll();

    std::mutex mutex_;
    std::list<Running> jobs_;
};

} // namespace ir::web

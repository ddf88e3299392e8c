#pragma once
// Frees a reader that waits on a FIFO, so a test whose code wrongly opens one ends instead of
// hanging: unless stopped first, the watchdog opens the FIFO for writing after the timeout and
// closes it again, which ends the reader's wait.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace ir::testsupport {

class FifoWatchdog {
  public:
    explicit FifoWatchdog(std::filesystem::path fifo,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Ends the watch; true when a reader had to be freed.
    bool stop();

  private:
    std::filesystem::path fifo_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool hadToFree_ = false;
    std::thread thread_;
};

} // namespace ir::testsupport

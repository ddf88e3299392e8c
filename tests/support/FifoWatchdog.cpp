/*
 * A background thread waits on done_ until stop() sets finished_ or the timeout passes; only on
 * timeout does it set hadToFree_ and briefly open the FIFO for writing.
 */
#include "support/FifoWatchdog.h"

#include <fcntl.h>
#include <unistd.h>

namespace ir::testsupport {

FifoWatchdog::FifoWatchdog(std::filesystem::path fifo, std::chrono::milliseconds timeout)
    : fifo_(std::move(fifo)) {
    thread_ = std::thread([this, timeout] {
        std::unique_lock lock(mutex_);
        // The predicate is checked under the lock, so a stop() that runs before the wait begins is
        // not missed.
        if (done_.wait_for(lock, timeout, [this] { return finished_; })) return;
        hadToFree_ = true;
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
}

FifoWatchdog::~FifoWatchdog() {
    stop();
}

bool FifoWatchdog::stop() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    done_.notify_one();
    if (thread_.joinable()) thread_.join();
    return hadToFree_;
}

} // namespace ir::testsupport

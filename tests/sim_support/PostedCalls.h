#pragma once
// The GUI side of a transfer in tests and benchmarks: calls another thread posts queue here and
// run, in order, on the thread that calls RunUntil, as a dialog's event loop runs them.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace ir::device::testing {

class PostedCalls {
  public:
    using Call = std::function<void()>;

    // What the transfer posts through; the queue must outlive every poster.
    std::function<void(Call)> Poster();
    // Runs posted calls until done() holds (checked at least every 20 ms); false when limit
    // passes first.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Call> calls_;
};

} // namespace ir::device::testing

#pragma once
// A few password hashes at a time. Each one keeps a core busy for a good fraction of a second in
// a slow build; with a thread per connection, a burst of logins would otherwise hash on every core
// at once and starve the cheap requests. Callers beyond the waiting room are turned away.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stdexcept>

namespace ir::server {

// Thrown when too many are already waiting for a slot; the request is answered 503.
struct HashingBusy : std::runtime_error {
    HashingBusy() : std::runtime_error("password hashing is busy") {}
};

class HashSlots {
  public:
    HashSlots(std::size_t slots, std::size_t maxWaiting);

    // Holds a slot while it lives.
    class Slot {
      public:
        explicit Slot(HashSlots& owner) : owner_(owner) {}
        ~Slot() { owner_.release(); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

      private:
        HashSlots& owner_;
    };

    // Waits for a slot. Throws HashingBusy when maxWaiting callers already wait.
    [[nodiscard]] Slot acquire();

    // The most slots ever held at once.
    std::size_t peakInUse() const;

  private:
    void release();

    const std::size_t slots_;
    const std::size_t maxWaiting_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t inUse_ = 0;
    std::size_t waiting_ = 0;
    std::size_t peak_ = 0;
};

} // namespace ir::server

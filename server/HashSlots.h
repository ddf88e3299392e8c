#pragma once
// A few password hashes at a time. Each one keeps a core busy for a good fraction of a second in
// a slow build; with a thread per connection, a burst of logins would otherwise hash on every core
// at once and starve the cheap requests. Callers beyond the waiting room are turned away.
//
// Logins go first: a registration takes a slot only while no login waits, never the last free
// slot, and waits in a small room of its own, so a flood of registrations can neither fill the
// logins' waiting room nor hold every slot.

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
    enum class Use { Login, Registration };

    // maxRegistrationsWaiting: the registrations' own waiting room.
    HashSlots(std::size_t slots, std::size_t maxWaiting, std::size_t maxRegistrationsWaiting = 4);

    // Holds a slot while it lives.
    class Slot {
      public:
        Slot(HashSlots& owner, Use use) : owner_(owner), use_(use) {}
        ~Slot() { owner_.release(use_); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

      private:
        HashSlots& owner_;
        Use use_;
    };

    // Waits for a slot. Throws HashingBusy when the waiting room of its use is full.
    [[nodiscard]] Slot acquire(Use use = Use::Login);

    // The most slots ever held at once.
    std::size_t peakInUse() const;
    // Callers waiting now, for tests to see a queue form.
    std::size_t waiting(Use use) const;

  private:
    void release(Use use);
    bool canTake(Use use) const;

    const std::size_t slots_;
    const std::size_t maxWaiting_;
    const std::size_t maxRegistrationsWaiting_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t inUse_ = 0;
    std::size_t registrationsInUse_ = 0;
    std::size_t loginsWaiting_ = 0;
    std::size_t registrationsWaiting_ = 0;
    std::size_t peak_ = 0;
};

} // namespace ir::server

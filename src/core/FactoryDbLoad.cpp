/*
 * Runs FactoryDb's two loads on a jthread and lets other threads wait for the result or be called
 * back. The thread runs run, which loads keysData.rif, then remote.db, then builds the search
 * keys. It then calls end, which stores the outcome under the mutex, sets ended_, wakes the
 * waiters and calls the queued callbacks unless the load was stopped.
 */
#include "core/FactoryDbLoad.h"

#include "core/RemoteDbFile.h"

#include <utility>

namespace ir::core {

// ignoreChars_ is copied on the caller's thread before thread_, the last member, starts running.
FactoryDbLoad::FactoryDbLoad(FactoryDb& db, std::filesystem::path keysFile, std::filesystem::path remoteFile)
    : db_(db), ignoreChars_(db.SearchIgnoreChars),
      thread_([this, keys = std::move(keysFile),
               remote = std::move(remoteFile)](const std::stop_token& stop) { run(stop, keys, remote); }) {}

FactoryDbLoad::~FactoryDbLoad() {
    // Joining here keeps the thread from running after db_ or the members it uses are gone.
    stop();
}

void FactoryDbLoad::run(const std::stop_token& stop, const std::filesystem::path& keysFile,
                        const std::filesystem::path& remoteFile) {
    FactoryDbLoadOutcome outcome;
    outcome.keys = db_.LoadKeysDatabase(db_.CodeNumbers, keysFile, stop);
    // A start that fails on keysData.rif never reads remote.db.
    if (outcome.keys == FactoryDbResult::Ok) {
        outcome.remote = db_.LoadRemoteDatabase(remoteFile, db_.RemoteDb, stop);
        if (outcome.remote == FactoryDbResult::Ok && !ignoreChars_.empty()) {
            // The stop is checked only before the search keys are built; a stop during the build
            // is not seen.
            if (stop.stop_requested())
                outcome.remote = FactoryDbResult::Stopped;
            else
                BuildModelSearchKeys(ignoreChars_, db_.RemoteDb);
        }
    }
    end(outcome);
}

void FactoryDbLoad::end(const FactoryDbLoadOutcome& outcome) {
    // Callbacks are taken out under the lock and run after it is released, so a callback may call
    // whenEnded or wait without blocking.
    std::vector<std::function<void(const FactoryDbLoadOutcome&)>> waiting;
    {
        const std::lock_guard lock(mutex_);
        outcome_ = outcome;
        // This release store pairs with the acquire in wait, so outcome_ and the database written
        // earlier are visible to readers.
        ended_.store(true, std::memory_order_release);
        waiting.swap(waiting_);
    }
    endedChanged_.notify_all();
    // After a stop, the queued callbacks are dropped and never called.
    if (outcome.stopped()) return;
    for (const auto& f : waiting)
        f(outcome);
}

FactoryDbLoadOutcome FactoryDbLoad::wait() const {
    // Once the load has ended, the wait returns without taking the lock.
    if (!ended_.load(std::memory_order_acquire)) {
        std::unique_lock lock(mutex_);
        endedChanged_.wait(lock, [this] { return ended_.load(std::memory_order_relaxed); });
    }
    // Written before the end was marked and never after.
    return outcome_;
}

void FactoryDbLoad::whenEnded(std::function<void(const FactoryDbLoadOutcome&)> f) {
    FactoryDbLoadOutcome outcome;
    {
        const std::lock_guard lock(mutex_);
        // Tested under the mutex, so a callback cannot be queued after end has swapped the list
        // out.
        if (!ended_.load(std::memory_order_relaxed)) {
            waiting_.push_back(std::move(f));
            return;
        }
        outcome = outcome_;
    }
    if (!outcome.stopped()) f(outcome);
}

void FactoryDbLoad::stop() {
    // A thread already joined is not joinable, so a second stop returns at once.
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
}

} // namespace ir::core

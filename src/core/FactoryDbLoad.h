#pragma once
// The factory database's load on a thread of its own (see FactoryDb::StartLoad): the thread
// writes the database, everyone else waits for its end before reading it.

#include "core/FactoryDb.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace ir::core {

class FactoryDbLoad {
  public:
    // Starts at once; db is written by the load's thread alone until the load ends.
    FactoryDbLoad(FactoryDb& db, std::filesystem::path keysFile, std::filesystem::path remoteFile);
    // Stops the load and waits for its thread.
    ~FactoryDbLoad();
    FactoryDbLoad(const FactoryDbLoad&) = delete;
    FactoryDbLoad& operator=(const FactoryDbLoad&) = delete;

    // Waits for the end (a stop included). From any thread but the load's own.
    FactoryDbLoadOutcome wait() const;
    // See FactoryDb::WhenLoaded.
    void whenEnded(std::function<void(const FactoryDbLoadOutcome&)> f);
    void stop();

  private:
    void run(const std::stop_token& stop, const std::filesystem::path& keysFile,
             const std::filesystem::path& remoteFile);
    void end(const FactoryDbLoadOutcome& outcome);

    FactoryDb& db_;
    std::string ignoreChars_;
    // Set once the database is whole (or the load gave up); read without the lock on every query.
    std::atomic<bool> ended_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable endedChanged_;
    FactoryDbLoadOutcome outcome_;
    std::vector<std::function<void(const FactoryDbLoadOutcome&)>> waiting_;
    // Last: started once the members above exist, joined before they go.
    std::jthread thread_;
};

} // namespace ir::core

#pragma once
// The background history save after a successful Program. The owner (the main window) keeps one
// object for the run; each start waits for a save still running, since two saves of one file
// would lose an entry. The destructor waits too, so no save outlives its owner.

#include "core/History.h"
#include "core/Project.h"
#include "engine/ProtocolLibrary.h"

#include <filesystem>
#include <functional>
#include <thread>

namespace ir::core {

class HistorySaveThread {
  public:
    // Runs on the save thread when a save ends, in every case, with how it ended. The GUI hands it
    // on with a queued call; only a Saved result marks the project as stored.
    // It must not start another save itself.
    using Completion = std::function<void(HistorySaveResult)>;

    explicit HistorySaveThread(Completion done);
    ~HistorySaveThread();
    HistorySaveThread(const HistorySaveThread&) = delete;
    HistorySaveThread& operator=(const HistorySaveThread&) = delete;

    // Builds the project's entry here (the library may change while the thread runs), then
    // writes it on the save thread. Any error ends as Failed.
    void StartHistorySave(const Project& project, std::filesystem::path file,
                          const engine::ProtocolList& library);

    // Returns once no save is running.
    void Wait();

  private:
    Completion done_;
    // Last member: destroyed (and joined) first, while done_ still exists.
    std::jthread thread_;
};

} // namespace ir::core

#include "core/HistorySaveThread.h"

#include "core/CoreState.h"
#include "engine/EngineState.h"

#include <optional>
#include <system_error>
#include <utility>

namespace ir::core {

HistorySaveThread::HistorySaveThread(Completion done) : done_(std::move(done)) {}

HistorySaveThread::~HistorySaveThread() {
    Wait();
}

void HistorySaveThread::Wait() {
    if (thread_.joinable()) thread_.join();
}

void HistorySaveThread::StartHistorySave(const Project& project, std::filesystem::path file,
                                         const engine::ProtocolList& library) {
    Wait();
    std::optional<HistorySaveJob> job;
    bool prepared = true;
    try {
        job = PrepareHistorySave(project, std::move(file), library);
    } catch (...) {
        // A project that cannot be prepared is reported as a failed save, not thrown at the caller.
        prepared = false;
    }
    const auto run = [this, job = std::move(job), prepared] {
        HistorySaveResult result = HistorySaveResult::Failed;
        try {
            if (prepared) result = job ? WriteHistorySave(*job) : HistorySaveResult::NotNeeded;
        } catch (...) {
            // Nothing may escape the saving thread; the failure is reported as the result.
            result = HistorySaveResult::Failed;
        }
        if (done_) done_(result);
    };
    try {
        thread_ = std::jthread(std::move(run));
    } catch (const std::system_error&) {
        // No thread to be had: the owner still hears that the save did not happen.
        if (done_) done_(HistorySaveResult::Failed);
    }
}

} // namespace ir::core

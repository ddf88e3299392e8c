/*
 * Runs one history save at a time on a background jthread and reports its result through the
 * Completion callback given at construction. The preparation runs on the caller's thread, and only
 * the writing runs on the worker. Starting a new save and destroying the object both first join
 * the previous worker, so the worker never outlives the object whose done_ it calls.
 */
#include "core/THisFileSaveThread.h"

#include "core/CoreState.h"
#include "engine/EngineState.h"

#include <optional>
#include <system_error>
#include <utility>

namespace ir::core {

THisFileSaveThread::THisFileSaveThread(Completion Done) : done_(std::move(Done)) {}

THisFileSaveThread::~THisFileSaveThread() {
    Wait();
}

void THisFileSaveThread::Wait() {
    if (thread_.joinable()) thread_.join();
}

void THisFileSaveThread::StartHistorySave(const TCurrCodeInfo& Project, std::filesystem::path File,
                                          const engine::TMyClientGsList& Library) {
    // Joining first keeps two saves from writing at once and lets thread_ be reassigned.
    Wait();
    std::optional<HistorySaveJob> job;
    bool prepared = true;
    try {
        job = PrepareHistorySave(Project, std::move(File), Library);
    } catch (...) {
        prepared = false;
    }
    // A preparation that threw is reported as Failed from the worker; an empty job means nothing
    // needed saving.
    const auto run = [this, job = std::move(job), prepared] {
        HistorySaveResult result = HistorySaveResult::Failed;
        try {
            if (prepared) result = job ? WriteHistorySave(*job) : HistorySaveResult::NotNeeded;
        } catch (...) {
            result = HistorySaveResult::Failed;
        }
        // done_ runs on the worker thread, not the caller's.
        if (done_) done_(result);
    };
    try {
        thread_ = std::jthread(std::move(run));
    } catch (const std::system_error&) {
        // No thread to be had: the owner still hears that the save did not happen.
        if (done_) done_(HistorySaveResult::Failed);
    }
}

void THisFileSaveThread::StartHistorySave(const TCurrCodeInfo& Project) {
    StartHistorySave(Project, HistoryFileName(coreState().UsbMode), engine::engineState().ProtocolLib);
}

} // namespace ir::core

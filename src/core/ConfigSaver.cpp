/*
 * Runs config.ini saves as background tasks, one at a time; destroying the saver waits for the
 * last one.
 */
#include "core/ConfigSaver.h"

#include <utility>

namespace ir::core {

ConfigSaver::~ConfigSaver() {
    wait();
}

void ConfigSaver::saveLater(ir::base::IniFile ini) {
    const std::lock_guard lock(mutex_);
    // Waiting while holding the lock keeps two saves from writing the file at the same time.
    if (pending_.valid()) pending_.wait();
    pending_ = std::async(std::launch::async, [ini = std::move(ini)] { return ini.save(); }).share();
}

bool ConfigSaver::wait() {
    std::shared_future<bool> pending;
    {
        const std::lock_guard lock(mutex_);
        pending = pending_;
    }
    return !pending.valid() || pending.get();
}

} // namespace ir::core

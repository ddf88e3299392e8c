#include "main/controllers/KeyTestSender.h"

#include "device/link/ProgrammerLink.h"

#include <QMetaObject>
#include <chrono>
#include <mutex>
#include <utility>

namespace ir::main::controllers {

namespace {

// Both key grids have a sender: their packets must not interleave on the one link.
std::mutex& linkSends() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

KeyTestSender::KeyTestSender(device::ProgrammerLink& link, QObject* parent) : QObject(parent), link_(link) {}

KeyTestSender::~KeyTestSender() {
    joinWorker();
}

void KeyTestSender::joinWorker() {
    if (!worker_.joinable()) return;
    worker_.request_stop();
    worker_.join();
}

std::int32_t KeyTestSender::start(core::Project& project, std::int32_t slot, std::int32_t k,
                                  engine::EngineState& engine) {
    const TestSendPlan plan = planTestSend(project, slot, k, engine, link_.DeviceIndex());
    if (plan.errorText != 0) return plan.errorText;
    send(plan.packets, plan.macro);
    return 0;
}

bool KeyTestSender::send(std::vector<engine::ByteArray> packets, bool macro) {
    if (busy_) return false;
    // The last worker has posted its result already; only its thread is left to join.
    if (worker_.joinable()) worker_.join();
    busy_ = true;
    worker_ = std::jthread([this, packets = std::move(packets), macro](const std::stop_token& stop) {
        std::unique_lock lock(linkSends(), std::defer_lock);
        while (!lock.try_lock()) {
            if (stop.stop_requested()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        bool sent = true;
        for (const engine::ByteArray& packet : packets) {
            if (stop.stop_requested()) return;
            if (macro) std::this_thread::sleep_for(std::chrono::milliseconds(kMacroStepPauseMs));
            sent = link_.SendBuffer(packet) && sent;
        }
        // Queued to the sender's thread; dropped with the sender when it is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, sent] {
                busy_ = false;
                emit finished(sent);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace ir::main::controllers

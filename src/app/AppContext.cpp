#include "app/AppContext.h"

#include "device/link/HidBackendChoice.h"
#include "device/link/HidLink.h"

namespace ir::app {

AppContext::AppContext() {
    factoryDb_.setReporter(reporter_);
    // The web client still reaches its state through its own owner; it reads this context's
    // settings and factory database.
    web::webState().attach(core_, factoryDb_);
}

AppContext::~AppContext() {
    jobs().stopAll();
    const std::lock_guard lock(deviceMutex_);
    resetDeviceManagerLocked();
}

web::WebState& AppContext::web() {
    return web::webState();
}

web::BackgroundJobs& AppContext::jobs() {
    return web::backgroundJobs();
}

core::UserDatabase AppContext::userDatabase() const {
    return core::UserDatabase(core_.appFile(core::kMyDatabaseFileName), engine_.ProtocolLib, reporter_);
}

core::DeviceTextLoader AppContext::deviceTextLoader() {
    return core::DeviceTextLoader(engine_.ProtocolLib, engine_.IRDecoder, keyNames_, core_, reporter_);
}

device::DeviceManager& AppContext::deviceManager() {
    const std::lock_guard lock(deviceMutex_);
    if (!deviceManager_) {
        device::HidLinkParts parts;
        parts.hid = device::MakeHidBackend();
        deviceManager_ = std::make_unique<device::DeviceManager>(std::move(parts));
    }
    return *deviceManager_;
}

bool AppContext::hasDeviceManager() const {
    const std::lock_guard lock(deviceMutex_);
    return deviceManager_ != nullptr;
}

void AppContext::installDeviceManager(std::unique_ptr<device::DeviceManager> manager) {
    const std::lock_guard lock(deviceMutex_);
    resetDeviceManagerLocked();
    deviceManager_ = std::move(manager);
}

void AppContext::resetDeviceManagerLocked() {
    if (!deviceManager_) return;
    deviceManager_->SetOnChange(nullptr);
    deviceManager_.reset();
}

void AppContext::reset() {
    // Threads first: they may still read the states below.
    jobs().stopAll();
    {
        const std::lock_guard lock(deviceMutex_);
        resetDeviceManagerLocked();
    }
    web().reset();
    engine_.reset();
    core_.reset();
    project_.reset();
    factoryDb_.reset();
    models_.reset();
    keyNames_.reset();
    userDatabaseIndex_.reset();
    reporter_.reset();
    transfer_ = device::TransferState{};
    web::webState().attach(core_, factoryDb_);
}

AppContext& app() {
    static AppContext context;
    return context;
}

} // namespace ir::app

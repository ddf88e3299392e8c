/*
 * Wires the context's members to each other and tears them down in a fixed order. The constructor,
 * and reset() again at its end, attach the web state to this context's core, factory database and
 * jobs. Teardown stops the factory load and the jobs first, and only then frees the device manager
 * under deviceMutex_.
 */
#include "app/AppContext.h"

#include "device/link/HidBackendChoice.h"
#include "device/link/HidLink.h"

namespace ir::app {

AppContext::AppContext() {
    factoryDb_.setReporter(reporter_);
    web_.attach(core_, factoryDb_, jobs_);
}

AppContext::~AppContext() {
    // These stops run before any member's destructor, so no load or job thread is still running
    // while members are being destroyed.
    factoryDb_.StopLoad();
    jobs_.stopAll();
    const std::lock_guard lock(deviceMutex_);
    resetDeviceManagerLocked();
}

core::UserDatabase AppContext::userDatabase() const {
    return core::UserDatabase(core_.appFile(core::kMyDatabaseFileName), engine_.ProtocolLib, reporter_);
}

core::DeviceTextLoader AppContext::deviceTextLoader() {
    return core::DeviceTextLoader(engine_.ProtocolLib, engine_.IRDecoder, keyNames_, core_, reporter_);
}

device::DeviceManager& AppContext::deviceManager() {
    const std::lock_guard lock(deviceMutex_);
    // The manager is created under the mutex, so two first calls build only one manager.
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
    // The previous manager is freed before the new one is stored, so two managers never exist side
    // by side here.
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
    factoryDb_.StopLoad();
    jobs_.stopAll();
    {
        const std::lock_guard lock(deviceMutex_);
        resetDeviceManagerLocked();
    }
    // The states are reset only after every thread that reads them has been stopped.
    web_.reset();
    engine_.reset();
    core_.reset();
    project_.reset();
    factoryDb_.reset();
    models_.reset();
    keyNames_.reset();
    userDatabaseIndex_.reset();
    reporter_.reset();
    transfer_ = device::TransferState{};
    // A test may have pointed the web state elsewhere: it reads this context's objects again.
    web_.attach(core_, factoryDb_, jobs_);
}

} // namespace ir::app

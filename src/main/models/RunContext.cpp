#include "main/models/RunContext.h"

#include "app/AppContext.h"
#include "core/ConfigFile.h"
#include "device/forms/DeviceLinkBridge.h"
#include "device/link/DeviceManager.h"
#include "device/link/HidBackendChoice.h"
#include "main/models/SerialProbePorts.h"

namespace ir::main {

namespace {

// The bridge lives as long as the device manager it listens to.
std::unique_ptr<device::DeviceLinkBridge>& bridgeSlot() {
    static std::unique_ptr<device::DeviceLinkBridge> bridge;
    return bridge;
}

QMetaObject::Connection& connectionHook() {
    static QMetaObject::Connection hook;
    return hook;
}

} // namespace

core::CoreState& RunContext::core() {
    return app::app().core();
}
core::Project& RunContext::project() {
    return app::app().project().CurrCodeInfo;
}
engine::ProtocolList& RunContext::protocols() {
    return app::app().engine().ProtocolLib;
}
core::FactoryDb& RunContext::factory() {
    return app::app().factoryDb();
}
core::ModelStore& RunContext::models() {
    return app::app().models();
}
core::KeyNameStore& RunContext::keyNames() {
    return app::app().keyNames();
}
engine::EngineState& RunContext::engine() {
    return app::app().engine();
}
core::MessageReporter& RunContext::reporter() {
    return app::app().reporter();
}
device::TransferState& RunContext::transfer() {
    return app::app().transfer();
}

web::WebState& RunContext::web() {
    return app::app().web();
}

web::BackgroundJobs& RunContext::jobs() {
    return app::app().jobs();
}
core::DeviceTextLoader RunContext::deviceTextLoader() {
    return app::app().deviceTextLoader();
}
core::UserCodeIndex& RunContext::userDbIndex() {
    return app::app().userDatabaseIndex().MyDbIndex;
}
app::AppContext& RunContext::context() {
    return app::app();
}

core::UserDatabase RunContext::userDatabase() {
    return app::app().userDatabase();
}

device::DeviceManager& RunContext::deviceManager() {
    app::AppContext& context = app::app();
    if (!context.hasDeviceManager()) {
        device::HidLinkParts parts;
        parts.hid = device::MakeHidBackend();
        parts.serialPorts = ProbeablePortLister(ConfiguredSerialPorts(core::LoadConfigIni(context.core())));
        context.installDeviceManager(std::make_unique<device::DeviceManager>(std::move(parts)));
    }
    return context.deviceManager();
}

bool RunContext::hasDeviceManager() {
    return app::app().hasDeviceManager();
}

device::DeviceLinkBridge& RunContext::bridge() {
    std::unique_ptr<device::DeviceLinkBridge>& slot = bridgeSlot();
    if (!slot) slot = std::make_unique<device::DeviceLinkBridge>(deviceManager());
    return *slot;
}

void RunContext::hookConnectionChange(std::function<void(bool connected)> handler) {
    QObject::disconnect(connectionHook());
    connectionHook() = {};
    if (!handler) return;
    connectionHook() = QObject::connect(&bridge(), &device::DeviceLinkBridge::connectionChanged,
                                        [handler = std::move(handler)](bool connected) { handler(connected); });
}

void RunContext::releaseDeviceManager() {
    QObject::disconnect(connectionHook());
    connectionHook() = {};
    bridgeSlot().reset();
    app::app().installDeviceManager(nullptr);
}

void RunContext::reset() {
    releaseDeviceManager();
    app::app().reset();
}

} // namespace ir::main

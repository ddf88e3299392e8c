#include "main/models/RunContext.h"

#include "app/AppContext.h"
#include "core/ConfigFile.h"
#include "device/link/DeviceManager.h"
#include "device/link/HidBackendChoice.h"
#include "main/models/SerialProbePorts.h"

namespace ir::main {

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
core::UserCodeIndex& RunContext::userDbIndex() {
    return app::app().userDatabaseIndex().MyDbIndex;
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

void RunContext::hookConnectionChange(std::function<void(bool connected)> handler) {
    if (!handler && !hasDeviceManager()) return;
    deviceManager().SetOnChange(std::move(handler));
}

void RunContext::releaseDeviceManager() {
    app::app().installDeviceManager(nullptr);
}

void RunContext::reset() {
    app::app().reset();
}

} // namespace ir::main

#include "main/models/RunContext.h"

#include "core/ConfigFile.h"
#include "core/ProjectState.h"
#include "device/link/DeviceManagerOwner.h"
#include "device/link/HidBackendChoice.h"
#include "engine/EngineState.h"
#include "main/models/SerialProbePorts.h"

namespace ir::main {

core::CoreState& RunContext::core() {
    return core::coreState();
}
core::Project& RunContext::project() {
    return core::projectState().CurrCodeInfo;
}
engine::ProtocolList& RunContext::protocols() {
    return engine::engineState().ProtocolLib;
}
core::FactoryDb& RunContext::factory() {
    return core::factoryDb();
}
core::ModelStore& RunContext::models() {
    return core::modelStore();
}
core::KeyNameStore& RunContext::keyNames() {
    return core::keyNameStore();
}
core::UserCodeIndex& RunContext::userDbIndex() {
    return core::userDatabaseIndex().MyDbIndex;
}

device::DeviceManager& RunContext::deviceManager() {
    if (!device::DeviceManagerOwner::Exists()) {
        device::HidLinkParts parts;
        parts.hid = device::MakeHidBackend();
        parts.serialPorts = ProbeablePortLister(ConfiguredSerialPorts(core::LoadConfigIni()));
        device::DeviceManagerOwner::Install(std::make_unique<device::DeviceManager>(std::move(parts)));
    }
    return device::DeviceManagerOwner::Instance();
}

bool RunContext::hasDeviceManager() {
    return device::DeviceManagerOwner::Exists();
}

void RunContext::hookConnectionChange(std::function<void(bool connected)> handler) {
    if (!handler && !hasDeviceManager()) return;
    deviceManager().SetOnChange(std::move(handler));
}

void RunContext::releaseDeviceManager() {
    device::DeviceManagerOwner::Reset();
}

void RunContext::reset() {
    releaseDeviceManager();
    core::coreState().reset();
    core::projectState().reset();
    engine::engineState().reset();
    core::factoryDb().reset();
    core::modelStore().reset();
    core::keyNameStore().reset();
    core::userDatabaseIndex().reset();
}

} // namespace ir::main

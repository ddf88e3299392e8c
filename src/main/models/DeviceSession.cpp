/*
 * Creates the device manager lazily in the application context and the bridge over it, and holds
 * at most one connection hook. release tears down in the order hook, bridge, manager, and the
 * destructor calls it.
 */
#include "main/models/DeviceSession.h"

#include "app/AppContext.h"
#include "core/ConfigFile.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/link/DeviceManager.h"
#include "device/link/HidBackendChoice.h"
#include "main/models/SerialProbePorts.h"

namespace ir::main {

DeviceSession::DeviceSession(app::AppContext& context) : context_(context) {}

DeviceSession::~DeviceSession() {
    release();
}

device::DeviceManager& DeviceSession::manager() {
    if (!context_.hasDeviceManager()) {
        device::HidLinkParts parts;
        parts.hid = device::MakeHidBackend();
        // The probeable serial ports come from the config INI as read at this moment; an installed
        // manager keeps that list.
        parts.serialPorts = probeablePortLister(configuredSerialPorts(core::LoadConfigIni(context_.core())));
        context_.installDeviceManager(std::make_unique<device::DeviceManager>(std::move(parts)));
    }
    return context_.deviceManager();
}

bool DeviceSession::hasManager() const {
    return context_.hasDeviceManager();
}

device::DeviceLinkBridge& DeviceSession::bridge() {
    // Since the bridge is built over manager(), asking for the bridge first also creates the
    // manager.
    if (!bridge_) bridge_ = std::make_unique<device::DeviceLinkBridge>(manager());
    return *bridge_;
}

void DeviceSession::hookConnectionChange(std::function<void(bool connected)> handler) {
    // The previous hook is cut before a new one is made, so at most one handler runs; a null
    // handler leaves none.
    QObject::disconnect(connectionHook_);
    connectionHook_ = {};
    if (!handler) return;
    connectionHook_ =
        QObject::connect(&bridge(), &device::DeviceLinkBridge::connectionChanged,
                         [handler = std::move(handler)](bool connected) { handler(connected); });
}

void DeviceSession::release() {
    QObject::disconnect(connectionHook_);
    connectionHook_ = {};
    // The bridge is freed before the manager it was built over is taken out of the context, so it
    // never refers to a freed manager.
    bridge_.reset();
    context_.installDeviceManager(nullptr);
}

} // namespace ir::main

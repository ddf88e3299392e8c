#pragma once
// The program's side of the device link: the device manager in the application context (made on
// first use with the serial ports the program may probe), the one bridge between it and the GUI,
// and the main window's connection hook. The program's start-up makes it after the application
// context and releases it before the context goes; each test makes its own.

#include <QMetaObject>
#include <functional>
#include <memory>

namespace ir::app {
class AppContext;
}
namespace ir::device {
class DeviceManager;
class DeviceLinkBridge;
} // namespace ir::device

namespace ir::main {

class DeviceSession {
  public:
    explicit DeviceSession(app::AppContext& context);
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // The context's device manager; one is made with probeablePorts when none is installed.
    device::DeviceManager& manager();
    bool hasManager() const;
    // The bridge over manager(), made on first use; learners claim learning through it, the
    // transfer and wait dialogs hold its notices.
    device::DeviceLinkBridge& bridge();
    // The one connection handler, fed by the bridge's queued notices; a null handler takes it off.
    void hookConnectionChange(std::function<void(bool connected)> handler);
    // Unhooks, frees the bridge, then stops and frees the device manager (shutdown, tests).
    void release();

  private:
    app::AppContext& context_;
    std::unique_ptr<device::DeviceLinkBridge> bridge_;
    QMetaObject::Connection connectionHook_;
};

} // namespace ir::main

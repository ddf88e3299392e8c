#pragma once
// The one way src/main reaches the run-wide objects (project, protocol library, databases, model
// store, key names, device manager). Everything else in src/main takes what it needs from here,
// so moving these objects into one application context later changes this file only.

#include "core/CoreState.h"
#include "core/DeviceTextLoader.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/MessageReporter.h"
#include "core/ModelStore.h"
#include "core/Project.h"
#include "core/UserDatabaseIndex.h"
#include "engine/EngineState.h"
#include "engine/ProtocolLibrary.h"
#include "web/BackgroundJobs.h"
#include "web/WebState.h"

#include <functional>
#include <string>
#include <vector>

namespace ir::core {
class MessageReporter;
class UserDatabase;
}
namespace ir::app {
class AppContext;
}
namespace ir::engine {
class EngineState;
}
namespace ir::device {
class DeviceManager;
class DeviceLinkBridge;
struct TransferState;
}

namespace ir::main {

class DeviceSession;

class RunContext {
  public:
    static core::CoreState& core();
    static core::Project& project();
    static engine::ProtocolList& protocols();
    static core::FactoryDb& factory();
    static core::ModelStore& models();
    static core::KeyNameStore& keyNames();
    static core::UserCodeIndex& userDbIndex();
    // The library with the shared decoder and the toggle state (GUI thread only).
    static engine::EngineState& engine();
    static core::MessageReporter& reporter();
    // What the last transfer left: block modes, learning memory read.
    static device::TransferState& transfer();
    // The web client's state (settings, login, shared lists) and the jobs its threads run on.
    static web::WebState& web();
    static web::BackgroundJobs& jobs();
    // data\MyDatabase.dat of the program folder.
    static core::UserDatabase userDatabase();
    // The run's whole context, for the shared forms that take it (the code chooser).
    static app::AppContext& context();
    // The loader of device texts over the run's library, decoder and key names.
    static core::DeviceTextLoader deviceTextLoader();

    // The device manager, created on first use with the serial ports the program may probe
    // (ProbeablePorts): USB serial adapters and the ports named in the settings only.
    static device::DeviceManager& deviceManager();
    static bool hasDeviceManager();
    // The one bridge between the device manager and the GUI (made with the manager); learners
    // claim learning through it, the transfer and wait dialogs hold its notices.
    static device::DeviceLinkBridge& bridge();
    // The main window's connection handler, fed by the bridge's queued notices; a null handler
    // takes it off.
    static void hookConnectionChange(std::function<void(bool connected)> handler);
    // Stops the device manager's threads and frees it (shutdown, tests).
    static void releaseDeviceManager();

    // The device side above, as one object (transitional, for forms that take it).
    static DeviceSession& devices();

    // Everything back to its start value (tests).
    static void reset();
};

} // namespace ir::main

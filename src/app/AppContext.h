#pragma once
// The run's objects, owned in one place: the engine state (protocol library, shared decoder,
// toggle), the core settings, the project, the factory and user databases, the model and key-name
// stores, the message reporter, the web state, the background jobs, the transfer results and the
// device manager. Everything below this folder takes what it uses as arguments; the program makes
// one context at start-up and hands it to its forms.

#include "core/CoreState.h"
#include "core/DeviceTextLoader.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/MessageReporter.h"
#include "core/ModelStore.h"
#include "core/ProjectState.h"
#include "core/UserDatabase.h"
#include "core/UserDatabaseIndex.h"
#include "device/link/DeviceManager.h"
#include "device/transfer/TransferState.h"
#include "engine/EngineState.h"
#include "web/BackgroundJobs.h"
#include "web/WebState.h"

#include <memory>
#include <mutex>

namespace ir::app {

class AppContext {
  public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    engine::EngineState& engine() { return engine_; }
    core::CoreState& core() { return core_; }
    core::ProjectState& project() { return project_; }
    // The factory database, once a load still running (started at start-up) has ended.
    core::FactoryDb& factoryDb() {
        factoryDb_.AwaitLoad();
        return factoryDb_;
    }
    // The same without waiting: to start or stop its load, and for holders that use only its
    // queries, which wait themselves.
    core::FactoryDb& factoryDbWithoutWaiting() { return factoryDb_; }
    core::ModelStore& models() { return models_; }
    core::KeyNameStore& keyNames() { return keyNames_; }
    core::UserDatabaseIndex& userDatabaseIndex() { return userDatabaseIndex_; }
    core::MessageReporter& reporter() { return reporter_; }
    device::TransferState& transfer() { return transfer_; }
    web::WebState& web() { return web_; }
    web::BackgroundJobs& jobs() { return jobs_; }

    // data\MyDatabase.dat of the program folder with the run's library and reporter.
    core::UserDatabase userDatabase() const;
    // The loader of the run's library, shared decoder and key names (GUI thread only).
    core::DeviceTextLoader deviceTextLoader();

    // The device manager; created on first use with the platform's parts (the HID backend as
    // HidBackendChoice picks it). Call from the owner's thread.
    device::DeviceManager& deviceManager();
    bool hasDeviceManager() const;
    // Replaces the manager (the program may build one otherwise, tests install their own); the
    // previous one is stopped first.
    void installDeviceManager(std::unique_ptr<device::DeviceManager> manager);

    // Everything back to its start value: background jobs stopped, the device manager freed
    // (which stops its threads), every state reset.
    void reset();

  private:
    void resetDeviceManagerLocked();

    core::CoreState core_;
    engine::EngineState engine_;
    core::ProjectState project_;
    core::FactoryDb factoryDb_;
    core::ModelStore models_{core_};
    core::KeyNameStore keyNames_{core_};
    core::UserDatabaseIndex userDatabaseIndex_;
    core::MessageReporter reporter_;
    device::TransferState transfer_;
    web::WebState web_;
    // After the web state: the jobs read it, so they are stopped (destroyed) first.
    web::BackgroundJobs jobs_;

    mutable std::mutex deviceMutex_;
    std::unique_ptr<device::DeviceManager> deviceManager_;
};

} // namespace ir::app

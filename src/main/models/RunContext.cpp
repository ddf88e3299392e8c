/*
 * Gives src/main static access to the run-wide objects; each call forwards to the single
 * app::app() context and returns a reference to its member. The device side is the exception: a
 * DeviceSession built over that context the first time any device call needs it. reset releases
 * that session's manager before resetting the app context.
 */
#include "main/models/RunContext.h"

#include "app/AppContext.h"
#include "main/models/DeviceSession.h"

namespace ir::main {

namespace {

// A function-local static, so it is built on the first call, bound to app::app(), and lives to the
// end of the program.
DeviceSession& session() {
    static DeviceSession devices(app::app());
    return devices;
}

} // namespace

core::CoreState& RunContext::core() {
    return app::app().core();
}
core::Project& RunContext::project() {
    // Returns the project's current code info, not the whole project object.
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
    // Returns only the MyDbIndex member of the user database index.
    return app::app().userDatabaseIndex().MyDbIndex;
}
app::AppContext& RunContext::context() {
    return app::app();
}

core::UserDatabase RunContext::userDatabase() {
    return app::app().userDatabase();
}

device::DeviceManager& RunContext::deviceManager() {
    return session().manager();
}

bool RunContext::hasDeviceManager() {
    return session().hasManager();
}

device::DeviceLinkBridge& RunContext::bridge() {
    return session().bridge();
}

void RunContext::hookConnectionChange(std::function<void(bool connected)> handler) {
    session().hookConnectionChange(std::move(handler));
}

void RunContext::releaseDeviceManager() {
    session().release();
}

DeviceSession& RunContext::devices() {
    return session();
}

// The device manager goes first because its session was built over the app context that is reset
// next.
void RunContext::reset() {
    releaseDeviceManager();
    app::app().reset();
}

} // namespace ir::main

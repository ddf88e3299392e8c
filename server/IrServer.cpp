#include "server/IrServer.h"

#include "server/AccountRoutes.h"
#include "server/Database.h"
#include "server/FileRoutes.h"
#include "server/GuardedHttpServer.h"
#include "server/HashSlots.h"
#include "server/ListRoutes.h"
#include "server/LoginThrottle.h"
#include "server/LoginTokenRoutes.h"
#include "server/OpenFileLimit.h"
#include "server/RateLimiter.h"
#include "server/Replies.h"
#include "server/RequestLog.h"
#include "server/UploadRoutes.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <httplib.h>
#include <ostream>
#include <sys/socket.h>

namespace ir::server {

namespace {

// Connections the kernel queues until they are accepted. The library listens with 5; in a burst
// of connections (many installations asking at once) the kernel drops the SYNs beyond that, and
// each such client waits a second or more before it tries again.
constexpr int kListenBacklog = 1024;

} // namespace

IrServer::IrServer(const std::filesystem::path& dataDir, const ServerLimits& limits)
    : dataDir_(dataDir), limits_(limits) {
    std::filesystem::create_directories(dataDir_ / "static");
    std::filesystem::create_directories(dataDir_ / "update");
    db_ = std::make_unique<Database>(dataDir_ / kDatabaseName);
    hashing_ =
        std::make_unique<HashSlots>(limits_.hashSlots, limits_.hashWaiters, limits_.registrationHashWaiters);
    registrations_ =
        std::make_unique<RateLimiter>(limits_.registrationsPerAddress, limits_.registrationWindow);
    logins_ = std::make_unique<LoginThrottle>(
        limits_.failedLoginsPerAccount, limits_.failedLoginsPerAddress, limits_.loginWindow,
        LoginThrottle::AccountSlowdown{limits_.accountFailuresBeforeSlowdown, limits_.accountSlowWindow,
                                       limits_.accountCheckSpacing, limits_.accountLongestWait});
    log_ = std::make_unique<RequestLog>();
    accounts_ = std::make_unique<Accounts>(*db_, *hashing_);
    uploads_ = std::make_unique<Uploads>(*db_);
    lists_ = std::make_unique<CodeLists>(*db_);
    staticFiles_ = std::make_unique<ServedFolder>(dataDir_ / "static");
    updateFiles_ = std::make_unique<UpdateFolder>(dataDir_ / "update", dataDir_ / "static");
    context_ = std::make_unique<RouteContext>(RouteContext{
        *accounts_, *uploads_, *lists_, *staticFiles_, *updateFiles_, *logins_, *registrations_, limits_});

    http_ = std::make_unique<GuardedHttpServer>(limits_);
    http_->set_socket_options([this](int socket) {
        // Not the library's SO_REUSEPORT: with it a second service binds a port another one
        // listens on, and the two share its connections without either knowing. SO_REUSEADDR
        // alone still lets a restart bind past the old connections' TIME_WAIT.
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The last socket made is the one that got bound.
        listenSocket_ = socket;
    });
    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
            ReplyText(res, 500, "The server could not answer.");
        });
    http_->set_logger(
        [this](const httplib::Request& req, const httplib::Response& res) { log_->write(req, res); });
    listRoutes_ = std::make_unique<ListRoutes>(*context_);
    accountRoutes_ = std::make_unique<AccountRoutes>(*context_);
    uploadRoutes_ = std::make_unique<UploadRoutes>(*context_);
    fileRoutes_ = std::make_unique<FileRoutes>(*context_);
    loginTokenRoutes_ = std::make_unique<LoginTokenRoutes>(*context_);
    listRoutes_->attach(*http_);
    accountRoutes_->attach(*http_);
    uploadRoutes_->attach(*http_);
    fileRoutes_->attach(*http_);
    loginTokenRoutes_->attach(*http_);
}

IrServer::~IrServer() {
    stop();
}

void IrServer::setLog(std::ostream* log) {
    log_->setStream(log);
}

void IrServer::useTls(const std::filesystem::path& certificateChain,
                      const std::filesystem::path& privateKey) {
    http_->useTls(certificateChain, privateKey);
}

int IrServer::start(const std::string& host, int port) {
    if (thread_.joinable()) return -1;
    // Each connection holds a file; the cap on connections is set below what this allows.
    RaiseOpenFileLimit();
    int bound = -1;
    errno = 0;
    if (port == 0)
        bound = http_->bind_to_any_port(host);
    else if (http_->bind_to_port(host, port))
        bound = port;
    if (bound <= 0) {
        startError_ = errno != 0 ? std::strerror(errno) : "the address cannot be bound";
        return -1;
    }
    // Listening again on a listening socket only deepens its queue; should it fail, the library's
    // short queue still serves.
    ::listen(listenSocket_, kListenBacklog);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, finished] {
        http_->listen_after_bind();
        *finished = true;
    });
    // stop() only reaches a server that is running; wait until it is (or has given up).
    while (!http_->is_running() && !*finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (*finished) {
        thread_.join();
        startError_ = "the server stopped at once";
        return -1;
    }
    return bound;
}

std::size_t IrServer::connectionThreads() {
    return http_->threadCount();
}

void IrServer::stop() {
    if (!thread_.joinable()) return;
    http_->stop();
    thread_.join();
}

} // namespace ir::server

#pragma once
// The web service: the database and served folders under one data folder, and the HTTP server.
//
// Data folder:
//   irserver.db   accounts, sessions, uploads, shared codes, download counts (made on first start)
//   static/       keysData.rif, remote.db and pages served under /root/static/
//   update/       up.txt and the update files served under /update/

#include "server/ServerLimits.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <thread>

namespace ir::server {

class Accounts;
class CodeLists;
class Database;
class Uploads;
class ServedFolder;
class UpdateFolder;
struct RouteContext;
class ListRoutes;
class AccountRoutes;
class UploadRoutes;
class FileRoutes;
class LoginTokenRoutes;
class GuardedHttpServer;
class HashSlots;
class LoginThrottle;
class RateLimiter;
class RequestLog;

class IrServer {
  public:
    static constexpr const char* kDatabaseName = "irserver.db";
    // Request bodies beyond this are refused before a handler sees them.
    static constexpr std::size_t kMaxBodyBytes = ServerLimits{}.maxBodyBytes;

    // Opens or creates the database and the two folders. Throws on failure.
    explicit IrServer(const std::filesystem::path& dataDir, const ServerLimits& limits = {});
    ~IrServer();
    IrServer(const IrServer&) = delete;
    IrServer& operator=(const IrServer&) = delete;

    // One line per request (method, path without its query, status) when set; see RequestLog.
    void setLog(std::ostream* log);
    // Serves HTTPS instead of HTTP once started; PEM files. Throws std::runtime_error.
    void useTls(const std::filesystem::path& certificateChain, const std::filesystem::path& privateKey);

    // Raises the open-file limit to its hard limit, binds host:port (port 0: any free port) and
    // serves in a background thread. The bound port, or -1 when binding failed.
    int start(const std::string& host, int port);
    // Why the last start() failed.
    const std::string& startError() const { return startError_; }
    // Threads serving connections now, busy or idle.
    std::size_t connectionThreads();
    // Stops serving and waits for the thread; safe to call twice.
    void stop();

    Accounts& accounts() { return *accounts_; }
    Uploads& uploads() { return *uploads_; }
    CodeLists& codeLists() { return *lists_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

  private:
    std::filesystem::path dataDir_;
    ServerLimits limits_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<HashSlots> hashing_;
    std::unique_ptr<LoginThrottle> logins_;
    std::unique_ptr<RateLimiter> registrations_;
    std::unique_ptr<RequestLog> log_;
    std::unique_ptr<Accounts> accounts_;
    std::unique_ptr<Uploads> uploads_;
    std::unique_ptr<CodeLists> lists_;
    std::unique_ptr<ServedFolder> staticFiles_;
    std::unique_ptr<UpdateFolder> updateFiles_;
    std::unique_ptr<RouteContext> context_;
    std::unique_ptr<ListRoutes> listRoutes_;
    std::unique_ptr<AccountRoutes> accountRoutes_;
    std::unique_ptr<UploadRoutes> uploadRoutes_;
    std::unique_ptr<FileRoutes> fileRoutes_;
    std::unique_ptr<LoginTokenRoutes> loginTokenRoutes_;
    std::unique_ptr<GuardedHttpServer> http_;
    std::thread thread_;
    // The bound socket, as the library made it.
    int listenSocket_ = -1;
    std::string startError_;
};

} // namespace ir::server

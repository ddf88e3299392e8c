#pragma once
// The HTTP server with the guards the library lacks: each connection read through a
// ConnectionStream (deadlines, head and body limits, TLS when configured) on a thread of its own
// (ConnectionThreads), a cap on open connections per address, and request bodies taken only
// without Content-Encoding, so nothing is inflated before the size limit has seen it. One
// request per connection: a connection kept open after its reply would hold its thread idle.

#include "server/ServerLimits.h"
#include "server/TlsContext.h"

#include <filesystem>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace ir::server {

class GuardedHttpServer : public httplib::Server {
  public:
    explicit GuardedHttpServer(const ServerLimits& limits);
    ~GuardedHttpServer() override;

    // Serves HTTPS from now on. Throws std::runtime_error (see TlsContext).
    void useTls(const std::filesystem::path& certificateChain, const std::filesystem::path& privateKey);
    bool usesTls() const { return tls_ != nullptr; }

  private:
    bool process_and_close_socket(socket_t sock) override;
    // Counts the connection in; false when its address has too many open or we are stopping.
    bool admit(int socket, const std::string& address);
    void release(int socket, const std::string& address);
    // Ends every open connection (the server is stopping).
    void abortConnections();

    const ServerLimits limits_;
    std::unique_ptr<TlsContext> tls_;
    std::mutex mutex_;
    std::map<std::string, std::size_t> openPerAddress_;
    std::set<int> openSockets_;
    bool stopping_ = false;
};

} // namespace ir::server

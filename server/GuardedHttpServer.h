#pragma once
// The HTTP server with the guards the library lacks: each connection read through a
// ConnectionStream (deadlines, head and body limits, TLS when configured) on a thread of its own
// (ConnectionThreads), caps on open connections in all and per address, and request bodies taken
// only without Content-Encoding, so nothing is inflated before the size limit has seen it. One
// request per connection: a connection kept open after its reply would hold its thread idle.
//
// The caps are kept as connections are accepted: the library hands each accepted socket to its
// task queue, and ours admits it there on the accepting thread. A connection beyond a cap is
// answered 503 and closed at once, taking neither a thread nor a place in any queue.

#include "server/ConnectionThreads.h"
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

    // Threads serving connections now (for tests: idle ones end after a while).
    std::size_t threadCount();

  private:
    class AdmittingQueue;

    // Called with each accepted socket on the accepting thread: admits it to a thread, or
    // refuses it.
    bool process_and_close_socket(socket_t sock) override;
    // One connection, on its own thread.
    bool serve(int socket, const std::string& address);
    // Answers 503 without waiting and closes.
    void refuse(int socket);
    // Content-Length beyond the body limit.
    bool declaresTooLongBody(const httplib::Request& req) const;
    // Counts the connection in; false when its address has too many open or we are stopping.
    bool admit(int socket, const std::string& address);
    void release(int socket, const std::string& address);
    // Ends every open connection (the server is stopping).
    void abortConnections();

    const ServerLimits limits_;
    std::unique_ptr<TlsContext> tls_;
    // While listening: the connections' threads and the cap on connections in all.
    ConnectionThreads* threads_ = nullptr;
    std::size_t maxConnections_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::size_t> openPerAddress_;
    std::set<int> openSockets_;
    bool stopping_ = false;
};

} // namespace ir::server

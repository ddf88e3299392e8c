#pragma once
// The HTTP server with the guards the library lacks: each connection read through a
// ConnectionStream (deadlines, head and body limits, TLS when configured) on a thread of its own
// (ConnectionThreads), caps on open connections in all and per address, and request bodies taken
// only without Content-Encoding, so nothing is inflated before the size limit has seen it. One
// request per connection: a connection kept open after its reply would hold its thread idle.
//
// The caps are kept as connections are accepted: the library hands each accepted socket to its
// task queue, and ours admits it there on the accepting thread. A connection beyond a cap is
// answered 503 and closed at once, taking neither a thread nor a place in any queue. At the cap,
// a newcomer from a lighter network takes the place of a connection of the heaviest that is idle
// or trickles its body.

#include "server/ConnectionStream.h"
#include "server/ConnectionThreads.h"
#include "server/ServerLimits.h"
#include "server/TlsContext.h"

#include <atomic>
#include <filesystem>
#include <httplib.h>
#include <map>
#include <memory>
#include <mutex>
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
    struct OpenConnection {
        std::string address;
        std::string network;
        // Until its head has arrived it is idle and may be shed; so may a body that trickles.
        ConnectionStream::Progress progress;
        // Shut down to make room; it closes as soon as its thread sees that.
        bool shed = false;
    };

    // One connection, on its own thread.
    bool serve(int socket, OpenConnection& connection);
    // Answers 503 without waiting and closes.
    void refuse(int socket);
    enum class DeclaredLength { Fits, TooLong, Unreadable };
    // Content-Length against the body limit; Unreadable unless every header is the same number.
    DeclaredLength declaredBodyLength(const httplib::Request& req) const;
    // Counts the connection in; nothing when its address or network has too many open, the cap in
    // all is reached and no heavier network has an idle connection to give up, or we are stopping.
    OpenConnection* admit(int socket, const std::string& address, const std::string& network);
    // At the cap in all: shuts one connection of the heaviest network that has one to give up,
    // among those holding more than the newcomer's network would hold with it: an idle one, else
    // one waiting for a body that arrives slower than the least rate. The caller holds the lock.
    bool shedForNewcomer(const std::string& network);
    // Waiting for a body that has come slower than limits_.minBodyBytesPerSecond since the head,
    // for at least limits_.bodyRateGrace.
    bool tricklesBody(const ConnectionStream::Progress& progress,
                      ConnectionStream::Clock::time_point now) const;
    void release(int socket);
    // Ends every open connection (the server is stopping).
    void abortConnections();

    const ServerLimits limits_;
    std::unique_ptr<TlsContext> tls_;
    // While listening: the connections' threads and the cap on connections in all.
    ConnectionThreads* threads_ = nullptr;
    std::size_t maxConnections_ = 0;
    std::mutex mutex_;
    std::map<int, OpenConnection> open_;
    std::map<std::string, std::size_t> openPerAddress_;
    // Connections not shed, by network.
    std::map<std::string, std::size_t> livePerNetwork_;
    std::size_t shed_ = 0;
    bool stopping_ = false;
};

} // namespace ir::server

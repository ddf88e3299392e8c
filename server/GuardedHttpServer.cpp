#include "server/GuardedHttpServer.h"

#include "server/ClientAddress.h"
#include "server/ConnectionStream.h"
#include "server/ConnectionThreads.h"
#include "server/OpenFileLimit.h"
#include "server/Replies.h"
#include "server/WireText.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace ir::server {

namespace {

constexpr std::string_view kTooManyConnections =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 22\r\nConnection: close\r\n\r\nToo many connections.\n";

// Files the service keeps open besides its connections: the database and its log, the listening
// socket, files being served, the log stream.
constexpr std::size_t kFilesBesidesConnections = 128;
// Threads kept however long they idle.
constexpr std::size_t kIdleThreadsKept = 8;
// Connections shed to make room that may still be closing, beyond the cap in all.
constexpr std::size_t kShedConnectionsPending = 64;

} // namespace

// The library's task queue. Its enqueue() runs the library's job at once, which is
// process_and_close_socket() on the accepting thread: the admission. Admitted connections are
// queued on the ConnectionThreads.
class GuardedHttpServer::AdmittingQueue : public httplib::TaskQueue {
  public:
    AdmittingQueue(GuardedHttpServer& server, std::size_t maxThreads)
        : server_(server), threads_(maxThreads, kIdleThreadsKept, server.limits_.idleThreadTime) {
        const std::lock_guard lock(server_.mutex_);
        server_.threads_ = &threads_;
    }
    ~AdmittingQueue() override { shutdown(); }

    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {
        server_.abortConnections();
        threads_.shutdown();
        const std::lock_guard lock(server_.mutex_);
        server_.threads_ = nullptr;
    }
    ConnectionThreads& threads() { return threads_; }

  private:
    GuardedHttpServer& server_;
    ConnectionThreads threads_;
};

namespace {

std::size_t connectionCap(const ServerLimits& limits) {
    const std::size_t files = OpenFileLimit();
    const std::size_t room = files > kFilesBesidesConnections + 16 ? files - kFilesBesidesConnections : 16;
    return std::max<std::size_t>(1, std::min(limits.maxConnections, room));
}

} // namespace

GuardedHttpServer::GuardedHttpServer(const ServerLimits& limits) : limits_(limits) {
    // A client gone before its reply is written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    set_payload_max_length(limits_.maxBodyBytes);
    new_task_queue = [this] {
        // Every admitted connection finds a thread: none waits behind idle ones.
        const std::size_t cap = connectionCap(limits_);
        {
            const std::lock_guard lock(mutex_);
            stopping_ = false;
            maxConnections_ = cap;
        }
        return new AdmittingQueue(*this, cap);
    };
    set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The library would read (and throw away) a body it is told is too long before answering,
        // which holds the connection until the body deadline; its length alone is reason enough.
        switch (declaredBodyLength(req)) {
        case DeclaredLength::Unreadable:
            ReplyText(res, 400, "Content-Length must be one decimal number.");
            return HandlerResponse::Handled;
        case DeclaredLength::TooLong:
            ReplyText(res, 413, "The request body is too large.");
            return HandlerResponse::Handled;
        case DeclaredLength::Fits:
            break;
        }
        // No route takes an encoded body; inflating one first would buffer whatever it unpacks to.
        const std::string encoding = req.get_header_value("Content-Encoding");
        if (encoding.empty() || encoding == "identity") return HandlerResponse::Unhandled;
        ReplyText(res, 415, "Request bodies are taken without Content-Encoding.");
        return HandlerResponse::Handled;
    });
}

GuardedHttpServer::~GuardedHttpServer() = default;

GuardedHttpServer::DeclaredLength GuardedHttpServer::declaredBodyLength(const httplib::Request& req) const {
    // The library reads a length it cannot parse as none at all and then waits for a body that
    // never comes; a list ("5, 5") or a second, different header is as unclear.
    std::string first;
    bool tooLong = false;
    for (std::size_t i = 0, n = req.get_header_value_count("Content-Length"); i < n; ++i) {
        const std::string value(TrimBlanks(req.get_header_value("Content-Length", i)));
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
            return DeclaredLength::Unreadable;
        if (i == 0)
            first = value;
        else if (value != first)
            return DeclaredLength::Unreadable;
        // More digits than any limit has is too long as well.
        const auto length = value.size() > 18 ? std::nullopt : ParseDecimal(value, 0, INT64_MAX);
        if (!length || static_cast<std::uint64_t>(*length) > limits_.maxBodyBytes) tooLong = true;
    }
    return tooLong ? DeclaredLength::TooLong : DeclaredLength::Fits;
}

void GuardedHttpServer::useTls(const std::filesystem::path& certificateChain,
                               const std::filesystem::path& privateKey) {
    tls_ = std::make_unique<TlsContext>(certificateChain, privateKey);
}

GuardedHttpServer::OpenConnection* GuardedHttpServer::admit(int socket, const std::string& address,
                                                            const std::string& network) {
    const std::lock_guard lock(mutex_);
    if (stopping_) return nullptr;
    const auto count = [](const std::map<std::string, std::size_t>& counts, const std::string& key) {
        const auto it = counts.find(key);
        return it == counts.end() ? std::size_t{0} : it->second;
    };
    if (count(openPerAddress_, address) >= limits_.maxConnectionsPerAddress ||
        count(livePerNetwork_, network) >= limits_.maxConnectionsPerNetwork)
        return nullptr;
    if (open_.size() - shed_ >= maxConnections_) {
        // Shed connections still hold their files for a moment; a flood of newcomers waits.
        if (open_.size() >= maxConnections_ + kShedConnectionsPending || !shedForNewcomer(network))
            return nullptr;
    }
    auto [it, added] = open_.try_emplace(socket);
    if (!added) return nullptr;
    it->second.address = address;
    it->second.network = network;
    ++openPerAddress_[address];
    ++livePerNetwork_[network];
    return &it->second;
}

bool GuardedHttpServer::tricklesBody(const ConnectionStream::Progress& progress,
                                     ConnectionStream::Clock::time_point now) const {
    if (!progress.headArrived.load() || !progress.waitingForBody.load()) return false;
    const ConnectionStream::Clock::time_point headAt{
        ConnectionStream::Clock::duration(progress.headAt.load())};
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - headAt);
    if (elapsed < limits_.bodyRateGrace) return false;
    const auto bytes = static_cast<std::uint64_t>(progress.bodyBytes.load());
    return bytes * 1000 < static_cast<std::uint64_t>(limits_.minBodyBytesPerSecond) *
                              static_cast<std::uint64_t>(elapsed.count());
}

bool GuardedHttpServer::shedForNewcomer(const std::string& network) {
    const auto own = livePerNetwork_.find(network);
    const std::size_t newcomer = (own == livePerNetwork_.end() ? 0 : own->second) + 1;
    // Per network heavier than the newcomer's: its first idle connection and its first slow body.
    struct Candidates {
        std::size_t live = 0;
        std::map<int, OpenConnection>::iterator idle;
        std::map<int, OpenConnection>::iterator slow;
        bool hasIdle = false;
        bool hasSlow = false;
    };
    std::map<std::string_view, Candidates> heavier;
    for (const auto& [name, live] : livePerNetwork_)
        if (live > newcomer) heavier[name].live = live;
    if (heavier.empty()) return false;
    const auto now = ConnectionStream::Clock::now();
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        const OpenConnection& connection = it->second;
        if (connection.shed) continue;
        const auto net = heavier.find(connection.network);
        if (net == heavier.end()) continue;
        Candidates& c = net->second;
        if (!c.hasIdle && !connection.progress.headArrived.load()) {
            c.idle = it;
            c.hasIdle = true;
        } else if (!c.hasSlow && !c.hasIdle && tricklesBody(connection.progress, now)) {
            c.slow = it;
            c.hasSlow = true;
        }
    }
    const Candidates* chosen = nullptr;
    for (const auto& [name, c] : heavier)
        if ((c.hasIdle || c.hasSlow) && (!chosen || c.live > chosen->live)) chosen = &c;
    if (!chosen) return false;
    const auto victim = chosen->hasIdle ? chosen->idle : chosen->slow;
    OpenConnection& connection = victim->second;
    connection.shed = true;
    ++shed_;
    if (const auto net = livePerNetwork_.find(connection.network); --net->second == 0)
        livePerNetwork_.erase(net);
    // Its thread sees the end of the stream and releases it.
    ::shutdown(victim->first, SHUT_RDWR);
    return true;
}

void GuardedHttpServer::release(int socket) {
    const std::lock_guard lock(mutex_);
    const auto it = open_.find(socket);
    if (it == open_.end()) return;
    const OpenConnection& connection = it->second;
    if (connection.shed) {
        --shed_;
    } else if (const auto net = livePerNetwork_.find(connection.network);
               net != livePerNetwork_.end() && --net->second == 0) {
        livePerNetwork_.erase(net);
    }
    if (const auto addr = openPerAddress_.find(connection.address);
        addr != openPerAddress_.end() && --addr->second == 0)
        openPerAddress_.erase(addr);
    open_.erase(it);
}

void GuardedHttpServer::abortConnections() {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    // Still open, so these numbers are still these connections: release() runs before close.
    for (const auto& entry : open_)
        ::shutdown(entry.first, SHUT_RDWR);
}

std::size_t GuardedHttpServer::threadCount() {
    const std::lock_guard lock(mutex_);
    return threads_ ? threads_->threadCount() : 0;
}

void GuardedHttpServer::refuse(int socket) {
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
    // What the client sent already is read off, so closing does not reset the connection and
    // lose the answer with it.
    char sink[4096];
    const auto drain = [&] {
        for (int i = 0; i < 16 && ::recv(socket, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
        }
    };
    drain();
    // A TLS client cannot read a plain answer; it only sees the connection close.
    if (!tls_)
        ::send(socket, kTooManyConnections.data(), kTooManyConnections.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(socket, SHUT_WR);
    drain();
    ::close(socket);
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    std::string ip;
    int port = 0;
    ConnectionStream(sock, limits_, ConnectionStream::Clock::now()).get_remote_ip_and_port(ip, port);
    ConnectionThreads* threads = nullptr;
    {
        const std::lock_guard lock(mutex_);
        threads = threads_;
    }
    OpenConnection* connection = threads ? admit(sock, AddressKey(ip), NetworkKey(ip)) : nullptr;
    if (!connection) {
        refuse(sock);
        return false;
    }
    try {
        threads->enqueue([this, sock, connection] { serve(sock, *connection); });
    } catch (const std::system_error&) {
        release(sock);
        refuse(sock);
        return false;
    }
    return true;
}

bool GuardedHttpServer::serve(int sock, OpenConnection& connection) {
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    bool answered = false;
    {
        ConnectionStream stream(sock, limits_, ConnectionThreads::queuedAt());
        stream.reportProgressTo(&connection.progress);
        if (!tls_ || stream.acceptTls(tls_->get())) {
            bool closed = false;
            answered = process_request(stream, true, closed,
                                       [&stream](httplib::Request& req) { req.ssl = stream.tls(); });
        }
        stream.finish();
        // connection is gone from here on.
        release(sock);
    }
    ::close(sock);
    return answered;
}

} // namespace ir::server

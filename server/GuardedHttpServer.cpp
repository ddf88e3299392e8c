#include "server/GuardedHttpServer.h"

#include "server/ClientAddress.h"
#include "server/ConnectionStream.h"
#include "server/ConnectionThreads.h"
#include "server/Replies.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ir::server {

namespace {

constexpr std::string_view kTooManyConnections =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 22\r\nConnection: close\r\n\r\nToo many connections.\n";

} // namespace

GuardedHttpServer::GuardedHttpServer(const ServerLimits& limits) : limits_(limits) {
    // A client gone before its reply is written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    set_payload_max_length(limits_.maxBodyBytes);
    new_task_queue = [this] {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = false;
        }
        return new ConnectionThreads(limits_.maxThreads, [this] { abortConnections(); });
    };
    set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // No route takes an encoded body; inflating one first would buffer whatever it unpacks to.
        const std::string encoding = req.get_header_value("Content-Encoding");
        if (encoding.empty() || encoding == "identity") return HandlerResponse::Unhandled;
        ReplyText(res, 415, "Request bodies are taken without Content-Encoding.");
        return HandlerResponse::Handled;
    });
}

GuardedHttpServer::~GuardedHttpServer() = default;

void GuardedHttpServer::useTls(const std::filesystem::path& certificateChain,
                               const std::filesystem::path& privateKey) {
    tls_ = std::make_unique<TlsContext>(certificateChain, privateKey);
}

bool GuardedHttpServer::admit(int socket, const std::string& address) {
    const std::lock_guard lock(mutex_);
    std::size_t& open = openPerAddress_[address];
    if (stopping_ || open >= limits_.maxConnectionsPerAddress) {
        if (open == 0) openPerAddress_.erase(address);
        return false;
    }
    ++open;
    openSockets_.insert(socket);
    return true;
}

void GuardedHttpServer::release(int socket, const std::string& address) {
    const std::lock_guard lock(mutex_);
    openSockets_.erase(socket);
    const auto it = openPerAddress_.find(address);
    if (it != openPerAddress_.end() && --it->second == 0) openPerAddress_.erase(it);
}

void GuardedHttpServer::abortConnections() {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    // Still open, so these numbers are still these connections: release() runs before close.
    for (const int socket : openSockets_) ::shutdown(socket, SHUT_RDWR);
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    bool answered = false;
    {
        ConnectionStream stream(sock, limits_, ConnectionThreads::queuedAt());
        std::string ip;
        int port = 0;
        stream.get_remote_ip_and_port(ip, port);
        const std::string address = AddressKey(ip);
        if (admit(sock, address)) {
            if (!tls_ || stream.acceptTls(tls_->get())) {
                bool closed = false;
                answered = process_request(stream, true, closed,
                                           [&stream](httplib::Request& req) { req.ssl = stream.tls(); });
            }
            stream.finish();
            release(sock, address);
        } else if (!tls_) {
            stream.write(kTooManyConnections.data(), kTooManyConnections.size());
            stream.finish();
        }
    }
    ::close(sock);
    return answered;
}

} // namespace ir::server

/*
 * Serves the line-based control channel on a listening unix stream socket. Open creates the
 * listener, and the owner adds the descriptors from AddPollFds to its poll set. After each poll it
 * calls Service, which accepts new clients, drains each client's readable bytes into that client's
 * pending buffer and hands every complete line to the dispatcher, sending back the answer. A
 * partial line stays in its client's buffer between calls. Close, which the destructor also runs,
 * closes every descriptor and removes the socket file.
 */
#include "ControlServer.h"

#include "UnixListener.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ir::sim {

ControlServer::~ControlServer() {
    Close();
}

bool ControlServer::Open(const std::string& path, std::string& error) {
    // On failure listen_ stays negative, so AddPollFds and Service do nothing, and no path is
    // recorded for removal.
    listen_ = ListenOnUnixSocket(path, SOCK_STREAM, 8, error);
    if (listen_ < 0) return false;
    path_ = path;
    return true;
}

void ControlServer::Close() {
    for (const auto& client : clients_)
        ::close(client.fd);
    clients_.clear();
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
    // Only a path this server opened is unlinked, because path_ is set only after a successful
    // listen.
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

void ControlServer::AddPollFds(std::vector<pollfd>& fds) const {
    if (listen_ >= 0) fds.push_back({listen_, POLLIN, 0});
    for (const auto& client : clients_)
        fds.push_back({client.fd, POLLIN, 0});
}

void ControlServer::Service(const Dispatcher& dispatch) {
    if (listen_ < 0) return;
    for (;;) {
        // Client descriptors are made non-blocking so the read loop below stops with EAGAIN
        // instead of waiting for more input.
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        clients_.push_back({fd, {}});
    }
    for (auto it = clients_.begin(); it != clients_.end();) {
        bool closed = false;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(it->fd, buffer, sizeof buffer);
            if (n > 0) {
                it->pending.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // A zero read means the client closed. EAGAIN, EWOULDBLOCK and EINTR only end this
            // round of reading; any other error drops the client.
            closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            break;
        }
        std::size_t newline;
        // Complete lines are answered in arrival order. This happens even for a client that has
        // just closed, before it is dropped.
        while ((newline = it->pending.find('\n')) != std::string::npos) {
            std::string line = it->pending.substr(0, newline);
            it->pending.erase(0, newline + 1);
            // A trailing carriage return is removed, so a client that sends CRLF gives the same
            // commands.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string answer = dispatch(line) + "\n";
            // Answers are short; a client that does not read them loses them.
            [[maybe_unused]] const ssize_t written =
                ::send(it->fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        // A remainder longer than kMaxLine with no newline in it drops the client, which bounds
        // the memory one client can hold.
        if (it->pending.size() > kMaxLine) closed = true;
        if (closed) {
            ::close(it->fd);
            // erase returns the next client, so the loop continues without skipping one.
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace ir::sim

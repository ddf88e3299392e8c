/*
 * Sends one command line over a unix stream socket and waits for the first newline-ended answer.
 * The Socket wrapper owns a single descriptor and closes it however SendControlLine returns, so
 * every early error exit releases it. Connect and send may block, but the wait for the answer is
 * bounded by timeoutMs, counted from after the send.
 */
#include "ControlClient.h"

#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ir::sim {

namespace {

class Socket {
  public:
    // A failed socket() leaves fd_ negative. SendControlLine checks for that, and the destructor
    // skips closing it.
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Copying is deleted so two owners can never close the same descriptor.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

} // namespace

std::optional<std::string> SendControlLine(const std::string& socketPath, const std::string& line,
                                           std::string& error, int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold a terminating zero, which the zero-initialised address supplies. For
    // that reason a path that exactly fills sun_path is refused.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        error = "bad socket path " + socketPath;
        return std::nullopt;
    }
    // An embedded newline would make the server see two commands.
    if (line.find('\n') != std::string::npos) {
        error = "one line only";
        return std::nullopt;
    }
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    Socket socket;
    if (socket.fd() < 0 ||
        ::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = "cannot connect to " + socketPath + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::string sent = line + "\n";
    // MSG_NOSIGNAL turns a peer that has already closed into an error return instead of SIGPIPE. A
    // partial send counts as a failure.
    if (::send(socket.fd(), sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size())) {
        error = "cannot send to " + socketPath;
        return std::nullopt;
    }
    // The remaining time is recomputed on each pass, so reading the answer in several pieces
    // cannot stretch the total wait. With timeoutMs 5000, if 3000 ms pass in one poll, the next
    // poll waits at most about 2000 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string answer;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pfd{socket.fd(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(socket.fd(), buffer, sizeof buffer);
        // End of stream or a read error before any newline ends the wait with no answer.
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
        // Only the text before the first newline is returned; anything after it is discarded.
        if (const auto end = answer.find('\n'); end != std::string::npos) return answer.substr(0, end);
    }
    error = "no answer from " + socketPath;
    return std::nullopt;
}

} // namespace ir::sim

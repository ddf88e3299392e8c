/*
 * Opens a TCP connection to the server on the loopback address, optionally bound to a chosen
 * source address, and then switches it to non-blocking so that send and readAll can keep their own
 * deadlines with poll. send pushes bytes in chunks and stops as soon as the server has something
 * to read or has closed, while readAll collects bytes until end of stream, an error or the
 * deadline. A failed step in the constructor closes the descriptor, so connected() reports it, and
 * every method treats fd_ below 0 as closed.
 */
#include "RawConnection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ir::server::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left before the deadline, clamped to 0 once it has passed, so the result can be
// passed straight to poll as a timeout.
int msLeft(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

RawConnection::RawConnection(int port, const char* from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding before connect picks the source address; a failed bind leaves the object unconnected
    // instead of falling back to the default address.
    if (from && fd_ >= 0) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &source.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            close();
            return;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed socket() call also ends here, so fd_ stays -1.
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close();
        return;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

RawConnection::~RawConnection() {
    close();
}

void RawConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RawConnection::send(std::string_view bytes, std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (!bytes.empty() && fd_ >= 0) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // Only would-block and interrupted sends are retried; any other error fails, and
        // MSG_NOSIGNAL makes a closed peer such an error instead of a SIGPIPE.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        // A server that has already answered or closed, for example by refusing an oversized
        // request, ends the send instead of waiting for buffer room.
        if (serverSpoke()) return false;
        pollfd p{fd_, POLLOUT, 0};
        // Each wait is capped at 50 ms so that serverSpoke is checked again while the socket stays
        // full.
        if (msLeft(until) == 0) return false;
        ::poll(&p, 1, std::min(msLeft(until), 50));
    }
    return bytes.empty();
}

bool RawConnection::serverSpoke(std::chrono::milliseconds timeout) const {
    // A closed connection counts as spoken, which makes send stop.
    if (fd_ < 0) return true;
    pollfd p{fd_, POLLIN, 0};
    // POLLIN is also reported at end of stream; a poll error (-1) counts as not spoken.
    return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
}

std::string RawConnection::readAll(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    std::string out;
    char buf[4096];
    while (fd_ >= 0) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            out.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        // n == 0 means the server closed; hard errors also stop the loop, returning what had
        // arrived so far.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        if (msLeft(until) == 0) break;
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, msLeft(until));
    }
    return out;
}

int RawConnection::StatusOf(const std::string& reply) {
    // The status code starts at index 9 of "HTTP/1.x NNN"; for example, "HTTP/1.1 404 Not Found"
    // gives 404.
    if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12) return 0;
    return std::atoi(reply.c_str() + 9);
}

} // namespace ir::server::testing

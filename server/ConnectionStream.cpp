/*
 * Reads go through a 4096-byte buffer that receive() fills, retrying SSL_read or recv and polling
 * until the head or body deadline in force. Each slice handed to the library first passes
 * account(), which counts head bytes and lines up to the blank line and everything after it as
 * body. When any limit trips, cut_ records which one, and every later read() returns -1 at once.
 * Writes retry after each stall with a fresh writeStall window. With TLS, acceptTls() comes before
 * the first read, and finish() follows the reply.
 */
#include "server/ConnectionStream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

namespace ir::server {

namespace {

// How long finish() reads off what a client still sends after the reply.
constexpr auto kDrainTime = std::chrono::milliseconds(100);
// At most 256 KiB (256 << 10) is read off; whichever of this and kDrainTime is reached first ends
// the drain.
constexpr std::size_t kMaxDrainBytes = std::size_t{256} << 10;

// For a family other than IPv4 or IPv6, ip becomes empty and port keeps whatever value it had.
void addressOf(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(addr);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(addr);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

} // namespace

// The head deadline counts from acceptance, not from construction, so any time between the two
// already counts against limits.headTime.
ConnectionStream::ConnectionStream(int socket, const ServerLimits& limits, Clock::time_point accepted)
    : socket_(socket), limits_(limits), headDeadline_(accepted + limits.headTime) {}

// SSL_free does nothing when no handshake was started and ssl_ is still null; the socket itself is
// left for the caller to close.
ConnectionStream::~ConnectionStream() {
    SSL_free(ssl_);
}

bool ConnectionStream::acceptTls(SSL_CTX* context) {
    ssl_ = SSL_new(context);
    if (!ssl_ || SSL_set_fd(ssl_, socket_) != 1) return false;
    // On the non-blocking socket SSL_accept stops whenever it needs more input or output room;
    // each such stop polls for that direction and retries, all within the one head deadline.
    for (;;) {
        // Emptying the error queue before each call lets SSL_get_error judge only this call's
        // result.
        ERR_clear_error();
        const int rc = SSL_accept(ssl_);
        if (rc == 1) return true;
        const int error = SSL_get_error(ssl_, rc);
        short events = 0;
        if (error == SSL_ERROR_WANT_READ)
            events = POLLIN;
        else if (error == SSL_ERROR_WANT_WRITE)
            events = POLLOUT;
        else
            return false;
        // A timeout is marked HeadTime, so the caller can tell it apart from a failed handshake,
        // which leaves cut_ at None.
        if (!waitFor(events, headDeadline_)) {
            cut_ = Cut::HeadTime;
            return false;
        }
    }
}

void ConnectionStream::finish() {
    if (ssl_) {
        ERR_clear_error();
        // One try: a client that does not answer the notice is not waited for.
        SSL_shutdown(ssl_);
    }
    ::shutdown(socket_, SHUT_WR);
    const auto until = Clock::now() + kDrainTime;
    char sink[4096];
    // A peer close (recv returns 0) or an error ends the drain early.
    for (std::size_t drained = 0; drained < kMaxDrainBytes && waitFor(POLLIN, until);) {
        const ssize_t n = ::recv(socket_, sink, sizeof sink, 0);
        if (n <= 0) break;
        drained += static_cast<std::size_t>(n);
    }
}

// Returns true also when poll reports an error or hang-up on the socket, so the following read or
// write sees it; EINTR loops with the time still left.
bool ConnectionStream::waitFor(short events, Clock::time_point deadline) const {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{socket_, events, 0};
        // The timeout is capped at 1,000,000 ms so the conversion to int cannot overflow.
        const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1'000'000)));
        if (rc > 0) return true;
        if (rc < 0 && errno != EINTR) return false;
    }
}

ConnectionStream::Clock::time_point ConnectionStream::readDeadline() const {
    return headDone_ ? bodyDeadline_ : headDeadline_;
}

ssize_t ConnectionStream::receive(char* ptr, size_t size) {
    for (;;) {
        short events = POLLIN;
        if (ssl_) {
            ERR_clear_error();
            // SSL_read takes an int length, hence the cap at 1 << 30.
            const int n = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
            if (n > 0) return n;
            const int error = SSL_get_error(ssl_, n);
            if (error == SSL_ERROR_ZERO_RETURN) return 0;
            // TLS may need to send before it can read, so WANT_WRITE waits for POLLOUT instead of
            // POLLIN.
            if (error == SSL_ERROR_WANT_WRITE)
                events = POLLOUT;
            else if (error != SSL_ERROR_WANT_READ)
                return -1;
        } else {
            const ssize_t n = ::recv(socket_, ptr, size, 0);
            if (n >= 0) return n;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
        }
        // The flag is raised only while blocked on the body, so the accepting thread never sees it
        // while a handler runs or the reply is written.
        if (progress_ && headDone_) progress_->waitingForBody.store(true);
        const bool ready = waitFor(events, readDeadline());
        if (progress_) progress_->waitingForBody.store(false);
        if (!ready) {
            // Which deadline ran out depends only on whether the blank line ending the head has
            // been read.
            cut_ = headDone_ ? Cut::BodyTime : Cut::HeadTime;
            return -1;
        }
    }
}

bool ConnectionStream::account(const char* bytes, std::size_t count) {
    std::size_t i = 0;
    // Example: for "GET / HTTP/1.1\r\n\r\nab", the first '\n' closes a 14-byte line and headLines_
    // becomes 1; at the second '\n' lineLength_ is 0 because '\r' is not counted, so the head ends
    // with i = 18 and the last 2 bytes count as body.
    for (; i < count && !headDone_; ++i) {
        if (++headBytes_ > limits_.maxHeadBytes) {
            cut_ = Cut::HeadSize;
            return false;
        }
        if (bytes[i] == '\n') {
            if (lineLength_ == 0) {
                headDone_ = true;
                const Clock::time_point now = Clock::now();
                if (progress_) {
                    progress_->headAt.store(now.time_since_epoch().count());
                    progress_->headArrived.store(true);
                }
                bodyDeadline_ = now + limits_.bodyTime;
            } else if (++headLines_ > limits_.maxHeaderLines + 1) { // and the request line
                cut_ = Cut::HeadSize;
                return false;
            }
            lineLength_ = 0;
        } else if (bytes[i] != '\r') {
            ++lineLength_;
        }
    }
    // The bytes of this slice past the head's blank line count as body; the blank line itself
    // counts as head.
    bodyBytes_ += count - i;
    if (progress_) progress_->bodyBytes.store(bodyBytes_);
    if (bodyBytes_ > limits_.maxBodyBytes) {
        cut_ = Cut::BodySize;
        return false;
    }
    return true;
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (cut_ != Cut::None) return -1;
    if (begin_ == end_) {
        const ssize_t n = receive(buffer_, sizeof buffer_);
        if (n <= 0) return n;
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, end_ - begin_);
    // The slice is checked before it is copied, so a slice that passes a limit is never handed
    // over; begin_ stays put, but cut_ stops any later read.
    if (!account(buffer_ + begin_, n)) return -1;
    std::copy_n(buffer_ + begin_, n, ptr);
    begin_ += n;
    return static_cast<ssize_t>(n);
}

bool ConnectionStream::is_readable() const {
    // Bytes already buffered here or already decrypted inside TLS count as readable without a
    // poll, since the socket would not show them.
    if (begin_ < end_ || (ssl_ && SSL_pending(ssl_) > 0)) return true;
    return cut_ == Cut::None && waitFor(POLLIN, readDeadline());
}

bool ConnectionStream::is_writable() const {
    return waitFor(POLLOUT, Clock::now() + limits_.writeStall);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    for (;;) {
        short events = POLLOUT;
        if (ssl_) {
            ERR_clear_error();
            const int n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
            if (n > 0) return n;
            const int error = SSL_get_error(ssl_, n);
            if (error == SSL_ERROR_WANT_READ)
                events = POLLIN;
            else if (error != SSL_ERROR_WANT_WRITE)
                return -1;
        } else {
            // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal that would
            // end the process.
            const ssize_t n = ::send(socket_, ptr, size, MSG_NOSIGNAL);
            if (n >= 0) return n;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
        }
        // Each stall gets a fresh writeStall window, so a client that reads slowly but steadily is
        // not cut off; only one that stops reading for that long is.
        if (!waitFor(events, Clock::now() + limits_.writeStall)) return -1;
    }
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    // If the lookup fails, ip and port are left as they were.
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&addr), &length) == 0) addressOf(addr, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &length) == 0) addressOf(addr, ip, port);
}

} // namespace ir::server

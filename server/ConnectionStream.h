#pragma once
// One client connection as the HTTP library reads and writes it, plain or TLS, with the limits
// the library itself does not keep: a deadline for the request head and one for the body, the
// head's size and line count, and the body's size as it arrives (chunk framing included). A
// request past any of them reads as a broken connection, so the library stops reading at once.
// The socket is non-blocking; every wait is a poll bounded by the deadline in force.

#include "server/ServerLimits.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <httplib.h>
#include <string>

namespace ir::server {

class ConnectionStream : public httplib::Stream {
  public:
    using Clock = std::chrono::steady_clock;

    enum class Cut { None, HeadTime, HeadSize, BodyTime, BodySize };

    // What the connection's thread has read so far, for the admission on the accepting thread.
    struct Progress {
        // The request head has arrived (the connection is no longer idle).
        std::atomic<bool> headArrived{false};
        // Since then: when (the clock's ticks) and the body bytes taken.
        std::atomic<Clock::rep> headAt{0};
        std::atomic<std::size_t> bodyBytes{0};
        // The thread is waiting for more of the body (not in a handler or writing the reply).
        std::atomic<bool> waitingForBody{false};
    };

    // accepted: when the connection came in; the head deadline counts from there.
    ConnectionStream(int socket, const ServerLimits& limits, Clock::time_point accepted);
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    // The TLS handshake, within the head deadline; false when it fails.
    bool acceptTls(SSL_CTX* context);
    SSL* tls() const { return ssl_; }
    // Kept up to date while reading.
    void reportProgressTo(Progress* progress) { progress_ = progress; }
    // Which limit ended reading, if one did.
    Cut cut() const { return cut_; }
    // Sends the TLS close notice (when TLS), stops sending and reads off what the client still
    // sends for a moment, so the reply is not lost to a reset; the caller closes the socket.
    void finish();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

  private:
    // Raw bytes into the buffer, waiting until the deadline in force; -1 on error or deadline.
    ssize_t receive(char* ptr, size_t size);
    bool waitFor(short events, Clock::time_point deadline) const;
    Clock::time_point readDeadline() const;
    // Counts bytes handed to the library; false when a size limit is passed.
    bool account(const char* bytes, std::size_t count);

    int socket_;
    const ServerLimits& limits_;
    Clock::time_point headDeadline_;
    Clock::time_point bodyDeadline_{};
    SSL* ssl_ = nullptr;
    Cut cut_ = Cut::None;

    bool headDone_ = false;
    Progress* progress_ = nullptr;
    std::size_t headBytes_ = 0;
    std::size_t headLines_ = 0;
    std::size_t lineLength_ = 0;
    std::size_t bodyBytes_ = 0;

    // The library reads the head a byte at a time.
    char buffer_[4096];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

} // namespace ir::server

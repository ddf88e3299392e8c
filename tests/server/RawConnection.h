#pragma once
// A TCP connection to the test server driven byte by byte, for clients that misbehave: slow,
// oversized, or never finishing their request.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace ir::server::testing {

class RawConnection {
  public:
    // from: the loopback address to connect from (127.0.0.1 unless given).
    explicit RawConnection(int port, const char* from = nullptr);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Sends all bytes unless the server closes first or timeout passes; false then.
    bool send(std::string_view bytes, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Whether the server has answered or closed (something to read, or end of stream), waiting
    // up to timeout.
    bool serverSpoke(std::chrono::milliseconds timeout = std::chrono::milliseconds(0)) const;
    // What the server sends until it closes or timeout passes.
    std::string readAll(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void close();

    // The status of an HTTP reply; 0 when the bytes do not start with one.
    static int StatusOf(const std::string& reply);

  private:
    int fd_ = -1;
};

} // namespace ir::server::testing

#pragma once
// What one client may take of the service: time and bytes per connection, connections per
// address, failed logins, password hashing, and the background uploads PCs send. The defaults
// are for the service as deployed; tests shrink them to see a limit act within a second or two.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ir::server {

struct ServerLimits {
    // From accepting the connection to the end of the request head (a TLS handshake included).
    std::chrono::milliseconds headTime{10'000};
    // From the end of the head to the end of the body.
    std::chrono::milliseconds bodyTime{30'000};
    // A reply write that makes no progress for this long ends the connection.
    std::chrono::milliseconds writeStall{10'000};
    // Request line and header lines together; browsers send 1-2 KiB.
    std::size_t maxHeadBytes = std::size_t{32} << 10;
    std::size_t maxHeaderLines = 100;
    // Request bodies as they arrive (chunk framing included).
    std::size_t maxBodyBytes = std::size_t{1} << 20;

    // Each connection has a thread of its own, so slow ones cannot starve the rest; beyond this
    // many, connections wait for a thread.
    std::size_t maxThreads = 512;
    // Open connections of one address (IPv6: one /64) beyond this are answered 503 at once.
    std::size_t maxConnectionsPerAddress = 256;

    // Failed logins in the window after which an account, or an address, is refused until the
    // oldest failure has left the window.
    int failedLoginsPerAccount = 10;
    int failedLoginsPerAddress = 30;
    std::chrono::milliseconds loginWindow{15 * 60 * 1000};
    // Password hashes computed at once; requests beyond hashWaiters waiting are answered 503.
    std::size_t hashSlots = 2;
    std::size_t hashWaiters = 64;

    // Background uploads over the last 24 hours, per PC identifier and per address.
    std::int64_t pcRecordsPerDay = 500;
    std::int64_t pcBytesPerDay = std::int64_t{4} << 20;
    std::int64_t addressRecordsPerDay = 2000;
    std::int64_t addressBytesPerDay = std::int64_t{16} << 20;
};

} // namespace ir::server

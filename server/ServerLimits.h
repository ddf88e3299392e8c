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

    // Open connections in all, of one address (IPv6: one /64) and of one network (IPv6: one /48);
    // beyond any of them, a connection is answered 503 and closed as it is accepted. At the cap in
    // all, a connection from a network holding fewer than the heaviest one takes the place of one
    // of the heaviest's connections that has not sent its head yet or trickles its body. Each open connection
    // has a thread of its own, so slow ones cannot starve the rest. The cap in all is held below the
    // open-file limit.
    std::size_t maxConnections = 4096;
    std::size_t maxConnectionsPerAddress = 256;
    std::size_t maxConnectionsPerNetwork = 1024;
    // At the cap in all, a connection of the heaviest network that is waiting for its body gives
    // way too once that body has come slower than this since the head, measured after the grace.
    std::size_t minBodyBytesPerSecond = 1024;
    std::chrono::milliseconds bodyRateGrace{2000};
    // Threads left idle this long end, all but a few.
    std::chrono::milliseconds idleThreadTime{10'000};

    // Failed logins in the window after which an account from one address, or an address, is
    // refused until the oldest failure has left the window.
    int failedLoginsPerAccount = 10;
    int failedLoginsPerAddress = 30;
    std::chrono::milliseconds loginWindow{15 * 60 * 1000};
    // Failed logins of one account from anywhere within accountSlowWindow past which its checks
    // from addresses it never logged in from take turns, accountCheckSpacing apart (a check that
    // would wait beyond accountLongestWait is refused); addresses it logged in from keep their pace.
    int accountFailuresBeforeSlowdown = 20;
    std::chrono::milliseconds accountSlowWindow{60 * 60 * 1000};
    std::chrono::milliseconds accountCheckSpacing{2000};
    std::chrono::milliseconds accountLongestWait{20'000};
    // Password hashes computed at once; logins beyond hashWaiters waiting are answered 503, and
    // registrations beyond registrationHashWaiters (they wait behind every login).
    std::size_t hashSlots = 2;
    std::size_t hashWaiters = 64;
    std::size_t registrationHashWaiters = 4;
    // Registrations one address may try within the window (429 beyond).
    int registrationsPerAddress = 5;
    std::chrono::milliseconds registrationWindow{60 * 60 * 1000};

    // Uploads a user makes over the last 24 hours, and what a user may store in all (429 beyond);
    // an upload is at most 512 KiB.
    std::int64_t userUploadsPerDay = 100;
    std::int64_t userUploadBytesPerDay = std::int64_t{4} << 20;
    std::int64_t userStoredUploads = 1000;
    std::int64_t userStoredBytes = std::int64_t{32} << 20;

    // Background uploads over the last 24 hours, per PC identifier and per address.
    std::int64_t pcRecordsPerDay = 500;
    std::int64_t pcBytesPerDay = std::int64_t{4} << 20;
    std::int64_t addressRecordsPerDay = 2000;
    std::int64_t addressBytesPerDay = std::int64_t{16} << 20;
};

} // namespace ir::server

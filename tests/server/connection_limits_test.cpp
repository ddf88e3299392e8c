// Clients that are slow, send too much, or hold connections open: each is cut off by its own
// limit, and none of them keeps the service from answering everyone else.

#include "RawConnection.h"
#include "ServerFixture.h"
#include "server/ClientAddress.h"
#include "server/Uploads.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <vector>
#include <zlib.h>

using namespace ir::server;
using ir::server::testing::RawConnection;
using ir::server::testing::ServerFixture;
using namespace std::chrono_literals;

namespace {

using ConnectionLimitsTest = ServerFixture;

constexpr const char* kCheapGet = "GET /root/ClientNewInfo?data=1&guestid=1 HTTP/1.1\r\nHost: x\r\n";

TEST_F(ConnectionLimitsTest, ATrickledRequestIsCutAtItsDeadline) {
    ServerLimits limits;
    limits.headTime = 1s;
    limits.bodyTime = 1s;
    restart(limits);
    struct Case {
        const char* what;
        std::string start;
        std::string trickle;
    };
    const Case cases[] = {
        {"a header line at a time", kCheapGet, "X-Slow: 1\r\n"},
        {"a body byte at a time",
         "POST /root/ClientUpload HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n", "a"},
    };
    for (const auto& c : cases) {
        RawConnection slow(port_);
        ASSERT_TRUE(slow.connected());
        ASSERT_TRUE(slow.send(c.start)) << c.what;
        // Each piece comes well within the library's own wait for the next byte, so only a
        // deadline for the whole head or body ends this.
        int sent = 0;
        for (; sent < 50 && !slow.serverSpoke(100ms); ++sent)
            if (!slow.send(c.trickle)) break;
        EXPECT_LT(sent, 50) << c.what << ": still reading after 5 s";
    }
}

TEST_F(ConnectionLimitsTest, SlowConnectionsDoNotStarveOrdinaryRequests) {
    // Many more slow clients than a small pool has threads, each sending a header line now and
    // then, well inside every deadline.
    constexpr int kSlow = 64;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->send("POST /root/ClientUpload HTTP/1.1\r\nHost: x\r\n"));
    }
    std::atomic<bool> done = false;
    std::thread trickler([&] {
        for (int line = 0; !done; ++line) {
            for (auto& c : slow)
                c->send("X-Line-" + std::to_string(line) + ": y\r\n", 100ms);
            std::this_thread::sleep_for(300ms);
        }
    });
    auto cli = client();
    cli->set_read_timeout(8, 0);
    int answered = 0;
    for (int i = 0; i < 10; ++i) {
        auto res = cli->Get("/root/ClientNewInfo?data=1&guestid=1");
        if (res && res->status == 200) ++answered;
        std::this_thread::sleep_for(100ms);
    }
    done = true;
    trickler.join();
    EXPECT_EQ(answered, 10);
    for (auto& c : slow)
        EXPECT_FALSE(c->serverSpoke()) << "the slow clients were not cut for this";
}

std::string headWith(int lines, std::size_t lineBytes) {
    std::string head = kCheapGet;
    for (int i = 0; i < lines; ++i)
        head += "X-H" + std::to_string(i) + ": " + std::string(lineBytes, 'v') + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

TEST_F(ConnectionLimitsTest, HeadsAreLimitedInLinesAndSize) {
    struct Case {
        const char* what;
        std::string head;
        bool answered;
    };
    const Case cases[] = {
        {"a browser's head", headWith(30, 40), true},
        {"thousands of short lines", headWith(5000, 8), false},
        {"a few very long lines", headWith(20, 8000), false},
    };
    for (const auto& c : cases) {
        RawConnection conn(port_);
        ASSERT_TRUE(conn.connected());
        conn.send(c.head);
        const int status = RawConnection::StatusOf(conn.readAll());
        if (c.answered)
            EXPECT_EQ(status, 200) << c.what;
        else
            EXPECT_NE(status, 200) << c.what;
    }
    auto res = get("/root/ClientNewInfo?data=1&guestid=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// Sends the start and then up to 64 MiB of filler; how much went out before the server answered
// or closed, and the reply.
std::size_t sendUntilRefused(int port, const std::string& start, const std::string& piece,
                             std::string& reply) {
    RawConnection conn(port);
    EXPECT_TRUE(conn.connected());
    std::size_t sent = 0;
    if (conn.send(start))
        while (sent < (std::size_t{64} << 20) && !conn.serverSpoke() && conn.send(piece))
            sent += piece.size();
    reply = conn.readAll();
    return sent;
}

TEST_F(ConnectionLimitsTest, OversizedBodiesAreRefusedWhileTheyArrive) {
    const std::string cookie = newUser("sender");
    const std::string chunk = std::string("10000\r\n") + std::string(0x10000, 'a') + "\r\n";
    struct Case {
        const char* what;
        std::string start;
        std::string piece;
    };
    const Case cases[] = {
        {"chunked",
         "POST /root/ClientUpload HTTP/1.1\r\nHost: x\r\nCookie: " + cookie +
             "\r\nTransfer-Encoding: chunked\r\n\r\n",
         chunk},
        {"a length over the limit",
         "POST /root/ClientUpload HTTP/1.1\r\nHost: x\r\nCookie: " + cookie +
             "\r\nContent-Length: 1073741824\r\n\r\n",
         std::string(0x10000, 'a')},
    };
    for (const auto& c : cases) {
        std::string reply;
        const std::size_t sent = sendUntilRefused(port_, c.start, c.piece, reply);
        EXPECT_LT(sent, std::size_t{8} << 20) << c.what << ": read on long after the limit";
        const int status = RawConnection::StatusOf(reply);
        EXPECT_TRUE(status == 0 || (status >= 400 && status < 500)) << c.what << ": " << status;
    }
    EXPECT_TRUE(server_->uploads().listForUser(1).empty());
}

TEST_F(ConnectionLimitsTest, ATooLongDeclaredBodyIsRefusedBeforeItArrives) {
    ServerLimits limits;
    // Far beyond the wait below: only an answer given on the head alone passes.
    limits.bodyTime = std::chrono::seconds(120);
    restart(limits);
    const std::string cookie = newUser("sender");
    for (const char* length : {"1073741824", "99999999999999999999999", "1048577"}) {
        RawConnection conn(port_);
        ASSERT_TRUE(conn.connected());
        ASSERT_TRUE(conn.send("POST /root/ClientUpload HTTP/1.1\r\nHost: x\r\nCookie: " + cookie +
                              "\r\nContent-Length: " + length + "\r\n\r\n"));
        ASSERT_TRUE(conn.serverSpoke(20s)) << length << ": still waiting for the body";
        EXPECT_EQ(RawConnection::StatusOf(conn.readAll()), 413) << length;
    }
    // At the limit the body is still read, and the route itself judges it.
    auto res = post("/root/ClientUpload", std::string(ServerLimits{}.maxBodyBytes, 'a'), withCookie(cookie));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "The code set is too large.");
}

TEST_F(ConnectionLimitsTest, AnUnreadableContentLengthIsRefusedAtOnce) {
    ServerLimits limits;
    limits.bodyTime = std::chrono::seconds(120);
    restart(limits);
    const std::string cookie = newUser("sender");
    for (const char* length : {"-1", "5, 5", "+5", "0x10", "5\r\nContent-Length: 6"}) {
        RawConnection conn(port_);
        ASSERT_TRUE(conn.connected());
        ASSERT_TRUE(conn.send("POST /root/ClientUpload HTTP/1.1\r\nHost: x\r\nCookie: " + cookie +
                              "\r\nContent-Length: " + length + "\r\n\r\n"));
        ASSERT_TRUE(conn.serverSpoke(20s)) << length << ": still waiting for the body";
        EXPECT_EQ(RawConnection::StatusOf(conn.readAll()), 400) << length;
    }
    // The same length twice is one length.
    RawConnection conn(port_);
    ASSERT_TRUE(conn.send("POST /root/ClientEditUpload?rmtid=1 HTTP/1.1\r\nHost: x\r\nCookie: " + cookie +
                          "\r\nContent-Length: 2\r\nContent-Length: 2\r\nConnection: close\r\n\r\nab"));
    EXPECT_EQ(RawConnection::StatusOf(conn.readAll()), 404);
}

std::string gzipOfZeros(std::size_t count) {
    const std::string zeros(count, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, zeros.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST_F(ConnectionLimitsTest, EncodedBodiesAreNotUnpacked) {
    // A few KiB that would unpack to 16 MiB in the server's memory.
    const std::string bomb = gzipOfZeros(std::size_t{16} << 20);
    ASSERT_LT(bomb.size(), std::size_t{64} << 10);
    for (const char* path : {"/root/SpiderUpload?PCID=x&DIR=my", "/root/ClientUpload", "/root/Register"}) {
        auto res = post(path, bomb, {{"Content-Encoding", "gzip"}}, "application/octet-stream");
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 415) << path;
    }
    EXPECT_EQ(server_->uploads().pcUploadCount("x"), 0);
}

TEST_F(ConnectionLimitsTest, OneAddressHoldsOnlySoManyConnections) {
    ServerLimits limits;
    limits.maxConnectionsPerAddress = 3;
    // The held connections must outlast the wait below, even on a slow machine.
    limits.headTime = std::chrono::seconds(60);
    restart(limits);
    std::vector<std::unique_ptr<RawConnection>> held(3);
    // A connection is counted once a thread takes it up, so on a loaded machine a probe can be
    // taken up before a held one, which is then refused in its place: open it again.
    int status = 0;
    for (int i = 0; i < 400 && status != 503; ++i) {
        for (auto& conn : held) {
            if (conn && !conn->serverSpoke()) continue;
            conn = std::make_unique<RawConnection>(port_);
            ASSERT_TRUE(conn->send("GET /root/ClientNewInfo HTTP/1.1\r\n"));
        }
        auto res = get("/root/ClientNewInfo?data=1&guestid=1");
        status = res ? res->status : -1;
        if (status != 503) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(status, 503);
    held.clear();
    for (int i = 0; i < 400 && status != 200; ++i) {
        std::this_thread::sleep_for(50ms);
        auto res = get("/root/ClientNewInfo?data=1&guestid=1");
        status = res ? res->status : -1;
    }
    EXPECT_EQ(status, 200) << "closed connections no longer count";
}

} // namespace

namespace {

// Connections from the given loopback addresses in turn that send part of a head and then wait.
std::vector<std::unique_ptr<RawConnection>> idleConnections(int port, int count, int addresses) {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < count; ++i) {
        const std::string from = "127.0.0." + std::to_string(2 + i % addresses);
        held.push_back(std::make_unique<RawConnection>(port, from.c_str()));
        EXPECT_TRUE(held.back()->connected()) << i;
        held.back()->send("GET /root/ClientNewInfo HTTP/1.1\r\n");
    }
    return held;
}

// A request from an address none of the idle connections use; its status, -1 without answer.
int probe(int port) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_interface("127.0.1.1");
    cli.set_read_timeout(20, 0);
    auto res = cli.Get("/root/ClientNewInfo?data=1&guestid=1");
    return res ? res->status : -1;
}

TEST_F(ConnectionLimitsTest, TheOpenFileLimitIsRaisedToTheHardLimit) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    if (before.rlim_max <= 256) GTEST_SKIP() << "the hard limit leaves nothing to raise";
    rlimit lowered = before;
    lowered.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    restart({});
    rlimit after{};
    ::getrlimit(RLIMIT_NOFILE, &after);
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(after.rlim_cur, before.rlim_max);
}

TEST_F(ConnectionLimitsTest, ConnectionsBeyondTheCapInAllAreRefusedAtOnce) {
    ServerLimits limits;
    limits.maxConnections = 12;
    limits.maxConnectionsPerAddress = 8;
    // The held connections outlast the test; only the cap can answer the probe.
    limits.headTime = std::chrono::seconds(120);
    restart(limits);
    // One each from twelve addresses: none holds more than the probe's address would.
    auto held = idleConnections(port_, 12, 12);
    // Held connections are counted as they are accepted, so the cap is full once they are all
    // connected; a probe is answered at once.
    int status = 0;
    for (int i = 0; i < 1200 && status != 503; ++i) {
        status = probe(port_);
        if (status != 503) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(status, 503);
    for (auto& conn : held)
        EXPECT_FALSE(conn->serverSpoke()) << "the held ones are not cut for it";
    held.clear();
    for (int i = 0; i < 1200 && status != 200; ++i) {
        std::this_thread::sleep_for(50ms);
        status = probe(port_);
    }
    EXPECT_EQ(status, 200) << "closed connections no longer count";
}

TEST_F(ConnectionLimitsTest, AtTheCapTheHeaviestAddressGivesWayToOthers) {
    ServerLimits limits;
    limits.maxConnections = 12;
    limits.maxConnectionsPerAddress = 8;
    limits.headTime = std::chrono::seconds(120);
    restart(limits);
    // Two addresses fill the cap in all with half-sent requests, each under its own cap.
    auto held = idleConnections(port_, 12, 2);
    const auto cut = [&] {
        int n = 0;
        for (auto& conn : held)
            n += conn->serverSpoke() ? 1 : 0;
        return n;
    };
    // Each held one has a thread once it is taken up: then the cap is full.
    for (int i = 0; i < 6000 && server_->connectionThreads() < 12; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_GE(server_->connectionThreads(), 12u);
    ASSERT_EQ(cut(), 0);
    EXPECT_EQ(probe(port_), 200);
    for (int i = 0; i < 100 && cut() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(cut(), 1) << "one held connection made room";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(probe(port_), 200) << "and others keep getting in: " << i;
    // A probe's connection still closing when the next one comes may take another place, never
    // more than one each.
    EXPECT_LE(cut(), 6);
}

// Whole heads, then a body that trickles: the connections are no longer idle, yet hold nothing
// but their place.
TEST_F(ConnectionLimitsTest, AtTheCapBodiesThatTrickleGiveWayToOthersAfterTheirGrace) {
    struct Case {
        const char* what;
        std::chrono::milliseconds grace;
        int probeStatus;
        int cut;
    };
    const Case cases[] = {
        {"within the grace they keep their place", 120s, 503, 0},
        {"past it the slowest network gives way", 300ms, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerLimits limits;
        limits.maxConnections = 12;
        limits.maxConnectionsPerAddress = 8;
        limits.bodyTime = 120s;
        limits.bodyRateGrace = c.grace;
        restart(limits);
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < 12; ++i) {
            const std::string from = "127.0.0." + std::to_string(2 + i % 2);
            held.push_back(std::make_unique<RawConnection>(port_, from.c_str()));
            ASSERT_TRUE(held.back()->connected()) << i;
            // The interim answer tells that the server has read the head, however loaded it is.
            held.back()->send("POST /root/Register HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n"
                              "Expect: 100-continue\r\n\r\n");
        }
        for (auto& conn : held) {
            ASSERT_TRUE(conn->serverSpoke(60s));
            ASSERT_EQ(conn->readAll(100ms).rfind("HTTP/1.1 100", 0), 0u);
            conn->send("u");
        }
        // Past the shorter grace.
        std::this_thread::sleep_for(400ms);
        const auto cut = [&] {
            int n = 0;
            for (auto& conn : held)
                n += conn->serverSpoke() ? 1 : 0;
            return n;
        };
        ASSERT_EQ(cut(), 0);
        EXPECT_EQ(probe(port_), c.probeStatus);
        for (int i = 0; i < 100 && cut() < c.cut; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(cut(), c.cut);
    }
}

TEST(ClientAddressTest, IPv6IsCountedByItsSlash64AndItsNetworkBySlash48) {
    struct Case {
        const char* ip;
        const char* address;
        const char* network;
    };
    const Case cases[] = {
        {"203.0.113.7", "203.0.113.7", "203.0.113.7"},
        {"::ffff:203.0.113.7", "203.0.113.7", "203.0.113.7"},
        {"2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64", "2001:db8:1::/48"},
        {"2001:db8:1:3::9", "2001:db8:1:3::/64", "2001:db8:1::/48"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddressKey(c.ip), c.address) << c.ip;
        EXPECT_EQ(NetworkKey(c.ip), c.network) << c.ip;
    }
}

TEST_F(ConnectionLimitsTest, ManyIdleConnectionsDoNotHoldUpOthers) {
    ServerLimits limits;
    // Far longer than a probe waits: a probe queued behind the idle connections is not answered.
    limits.headTime = std::chrono::seconds(120);
    restart(limits);
    // More than the threads a fixed pool would have, each address under its own cap; both ends
    // of each connection are files of this process.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 1600) GTEST_SKIP() << "too few open files allowed for 600 connections";
    auto held = idleConnections(port_, 600, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(probe(port_), 200) << i;
}

// The process's memory mapped for use, in KiB: every mapping that may be read, written or run,
// a thread's stack among them. Reservations kept inaccessible are left out: the C library's
// per-thread malloc arenas reserve 64 MiB each that way (up to eight per core), which is address
// space, not memory, and no sign of a thread left unjoined.
long usableMappedKiB() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    unsigned long long bytes = 0;
    while (std::getline(maps, line)) {
        unsigned long long begin = 0;
        unsigned long long end = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%llx-%llx %4s", &begin, &end, perms) != 3) continue;
        if (perms[0] == 'r' || perms[1] == 'w' || perms[2] == 'x') bytes += end - begin;
    }
    return static_cast<long>(bytes / 1024);
}

// A new thread's stack in KiB, as the C library sizes it.
long threadStackKiB() {
    pthread_attr_t attr;
    std::size_t size = 0;
    if (::pthread_getattr_default_np(&attr) == 0) {
        ::pthread_attr_getstacksize(&attr, &size);
        ::pthread_attr_destroy(&attr);
    }
    return static_cast<long>(size / 1024);
}

TEST_F(ConnectionLimitsTest, EndedThreadsAreJoinedWithoutAnotherRequest) {
    ServerLimits limits;
    limits.idleThreadTime = 200ms;
    restart(limits);
    ASSERT_EQ(probe(port_), 200);
    const long stack = threadStackKiB();
    ASSERT_GT(stack, 0);
    constexpr int kConnections = 64;
    constexpr int kKept = 8;
    // A burst of connections, each taking a thread, and the wait until all but the kept ones end.
    const auto burst = [&] {
        {
            auto held = idleConnections(port_, kConnections, 2);
            EXPECT_EQ(probe(port_), 200);
        }
        for (int i = 0; i < 1200 && server_->connectionThreads() > kKept; ++i)
            std::this_thread::sleep_for(50ms);
        ASSERT_LE(server_->connectionThreads(), std::size_t{kKept});
    };
    // The first burst grows what stays: the heaps, the allocator's caches (large under the
    // sanitizers), the C library's cache of joined stacks. A second one like it then maps nothing
    // more unless the threads that ended keep their stacks, 56 of them.
    ASSERT_NO_FATAL_FAILURE(burst());
    const long before = usableMappedKiB();
    ASSERT_GT(before, 0);
    ASSERT_NO_FATAL_FAILURE(burst());
    const long allowed = (kConnections - kKept) * stack / 2;
    long after = usableMappedKiB();
    for (int i = 0; i < 40 && after - before > allowed; ++i) {
        std::this_thread::sleep_for(50ms);
        after = usableMappedKiB();
    }
    EXPECT_LT(after - before, allowed) << "KiB still mapped after the threads ended";
}

TEST_F(ConnectionLimitsTest, IdleThreadsEnd) {
    ServerLimits limits;
    limits.idleThreadTime = 200ms;
    restart(limits);
    {
        auto held = idleConnections(port_, 40, 2);
        EXPECT_EQ(probe(port_), 200);
        EXPECT_GE(server_->connectionThreads(), 40u);
    }
    std::size_t threads = server_->connectionThreads();
    for (int i = 0; i < 1200 && threads > 8; ++i) {
        std::this_thread::sleep_for(50ms);
        threads = server_->connectionThreads();
    }
    EXPECT_LE(threads, 8u) << "a few are kept";
    EXPECT_EQ(probe(port_), 200) << "and serve on";
}

} // namespace

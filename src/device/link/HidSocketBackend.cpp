/*
 * Connects to each configured local socket path, reads the hello packet the device side sends
 * first, and turns it into an interface whose instance is the path joined with the hello's
 * instance number. Open connects again and reads a fresh hello. It refuses the socket unless the
 * instance still matches the enumerated one. Otherwise it hands the connected descriptor to a
 * device object that sends and receives one report per packet. Socket owns a descriptor and closes
 * it unless Release takes it over, so each early return closes the connection.
 */
#include "device/link/HidSocketBackend.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ir::device {

namespace {

struct Hello {
    std::int32_t inputLength = 0;
    std::int32_t outputLength = 0;
    std::uint32_t instance = 0;
    std::string product;
};

class Socket {
  public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket() { Reset(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// True only when poll reports one of the asked events. A negative timeout polls without waiting,
// and an interrupted poll starts over with the full timeout.
bool WaitFor(int fd, short events, std::int32_t timeoutMs) {
    pollfd pfd{fd, events, 0};
    for (;;) {
        const int n = ::poll(&pfd, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (pfd.revents & events) != 0;
    }
}

int Connect(const std::string& path) {
    sockaddr_un address{};
    // sun_path must hold the path and its terminating zero, so a path of sizeof sun_path
    // characters or more is refused.
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    Socket s(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (s.Get() < 0) return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
    return s.Release();
}

std::uint32_t Le(const std::uint8_t* p, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return value;
}

bool ReadHello(int fd, Hello& hello) {
    // Reads one packet of at most 512 bytes; on a packet socket the rest of a longer packet is
    // lost, so at most 498 product bytes are kept.
    if (!WaitFor(fd, POLLIN, HidSocketBackend::kHelloWaitMs)) return false;
    std::uint8_t packet[512];
    const ssize_t n = ::recv(fd, packet, sizeof packet, MSG_DONTWAIT);
    if (n < static_cast<ssize_t>(HidSocketBackend::kHelloHeaderSize)) return false;
    if (std::memcmp(packet, "IRHID1", 6) != 0) return false;
    hello.inputLength = static_cast<std::int32_t>(Le(packet + 6, 2));
    hello.outputLength = static_cast<std::int32_t>(Le(packet + 8, 2));
    hello.instance = Le(packet + 10, 4);
    hello.product.assign(reinterpret_cast<const char*>(packet) + HidSocketBackend::kHelloHeaderSize,
                         static_cast<std::size_t>(n) - HidSocketBackend::kHelloHeaderSize);
    // The lengths are 16 bits on the wire, but only 1 to kMaxReportLength is accepted, and 0 would
    // leave no room for the report id byte.
    const auto sane = [](std::int32_t length) {
        return length >= 1 && length <= HidSocketBackend::kMaxReportLength;
    };
    return sane(hello.inputLength) && sane(hello.outputLength);
}

class HidSocketDevice : public HidDevice {
  public:
    HidSocketDevice(int fd, const Hello& hello) : fd_(fd), hello_(hello) {}

    std::int32_t InputReportLength() const noexcept override { return hello_.inputLength; }
    std::int32_t OutputReportLength() const noexcept override { return hello_.outputLength; }

    std::int32_t Write(const std::uint8_t* report, std::size_t count,
                       std::int32_t timeoutMs) noexcept override {
        // A wait that runs out counts as a failure only when the peer has hung up; otherwise it
        // reports nothing written.
        if (!WaitFor(fd_.Get(), POLLOUT, timeoutMs)) return Gone() ? -1 : 0;
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(fd_.Get(), report, count, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        return static_cast<std::int32_t>(n);
    }

    std::int32_t Read(std::uint8_t* buffer, std::size_t size, std::int32_t timeoutMs) noexcept override {
        if (!WaitFor(fd_.Get(), POLLIN, timeoutMs)) return Gone() ? -1 : 0;
        const ssize_t n = ::recv(fd_.Get(), buffer, size, MSG_DONTWAIT);
        if (n == 0) return -1; // the device side closed: unplugged
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
        return static_cast<std::int32_t>(n);
    }

    bool Gone() const noexcept override {
        pollfd pfd{fd_.Get(), POLLIN, 0};
        // Polls without waiting; a hangup or error flagged on the socket marks the device gone.
        return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR)) != 0;
    }

  private:
    Socket fd_;
    Hello hello_;
};

} // namespace

HidSocketBackend::HidSocketBackend(std::vector<std::string> socketPaths) : paths_(std::move(socketPaths)) {}

std::vector<std::string> HidSocketBackend::SplitPaths(const std::string& list) {
    std::vector<std::string> paths;
    std::size_t from = 0;
    // from runs up to and including size(), so the piece after the last colon is taken too.
    while (from <= list.size()) {
        const auto colon = list.find(':', from);
        const std::size_t to = colon == std::string::npos ? list.size() : colon;
        // Pieces between two colons, or at either end of the list, can be empty and are skipped:
        // "a::b:" gives {"a", "b"}, and an empty list gives none.
        if (to > from) paths.push_back(list.substr(from, to - from));
        from = to + 1;
    }
    return paths;
}

std::vector<HidInterface> HidSocketBackend::Enumerate() noexcept {
    std::vector<HidInterface> found;
    try {
        for (const auto& path : paths_) {
            Socket s(Connect(path));
            Hello hello;
            // Enumeration only reads the hello; the socket closes at the end of each iteration.
            if (s.Get() < 0 || !ReadHello(s.Get(), hello)) continue;
            found.push_back({path, hello.product, path + "#" + std::to_string(hello.instance)});
        }
    } catch (...) {
        // A socket that fails mid-enumeration ends the list with what was found so far.
    }
    return found;
}

std::unique_ptr<HidDevice> HidSocketBackend::Open(const HidInterface& device) noexcept {
    try {
        Socket s(Connect(device.path));
        Hello hello;
        if (s.Get() < 0 || !ReadHello(s.Get(), hello)) return nullptr;
        // Another device took the path since the enumeration.
        if (device.path + "#" + std::to_string(hello.instance) != device.instance) return nullptr;
        return std::make_unique<HidSocketDevice>(s.Release(), hello);
    } catch (...) {
        // noexcept face: a socket that fails while connecting counts as not opened.
        return nullptr;
    }
}

} // namespace ir::device

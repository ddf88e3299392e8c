/*
 * Serves the simulated HID device on a unix seqpacket socket. Open stores the hello built by
 * Hello. Service greets each newly accepted connection with it and then collects every packet the
 * connections have sent. Broadcast sends one input report to all connections. The owner waits on
 * the descriptors from AddPollFds and calls Service when they are ready. Close, which Open and the
 * destructor also call, drops every connection and removes the socket file.
 */
#include "HidSocketServer.h"

#include "UnixListener.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ir::sim {

HidSocketServer::~HidSocketServer() {
    Close();
}

Bytes HidSocketServer::Hello(std::int32_t reportLength, std::uint32_t instance, std::string_view product) {
    // Only the low 16 bits of the report length are sent. With length 65, instance 2 and product
    // "X", the hello is IRHID1 followed by 41 00 41 00 02 00 00 00 58.
    Bytes hello{'I', 'R', 'H', 'I', 'D', '1'};
    for (int i = 0; i < 2; ++i) // input and output report lengths
        hello.insert(hello.end(),
                     {static_cast<std::uint8_t>(reportLength), static_cast<std::uint8_t>(reportLength >> 8)});
    for (int i = 0; i < 4; ++i)
        hello.push_back(static_cast<std::uint8_t>(instance >> (8 * i)));
    hello.insert(hello.end(), product.begin(), product.end());
    return hello;
}

bool HidSocketServer::Open(const std::string& path, Bytes hello, std::string& error) {
    // Closing first means reopening tears down the old listener and its connections.
    Close();
    listen_ = ListenOnUnixSocket(path, SOCK_SEQPACKET, 16, error);
    if (listen_ < 0) return false;
    path_ = path;
    hello_ = std::move(hello);
    return true;
}

void HidSocketServer::Close() {
    for (const int fd : clients_)
        ::close(fd);
    clients_.clear();
    if (listen_ >= 0) ::close(listen_);
    listen_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

void HidSocketServer::AddPollFds(std::vector<pollfd>& fds) const {
    if (listen_ >= 0) fds.push_back({listen_, POLLIN, 0});
    for (const int fd : clients_)
        fds.push_back({fd, POLLIN, 0});
}

std::vector<Bytes> HidSocketServer::Service() {
    std::vector<Bytes> reports;
    if (listen_ < 0) return reports;
    for (;;) {
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        // A connection that cannot take the whole hello is closed before it is added, so every
        // handle in clients_ has been greeted.
        if (::send(fd, hello_.data(), hello_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hello_.size())) {
            ::close(fd);
            continue;
        }
        clients_.push_back(fd);
    }
    for (auto it = clients_.begin(); it != clients_.end();) {
        bool gone = false;
        for (;;) {
            // Each recv takes one packet into a buffer of kMaxReport bytes, which is then shrunk
            // to the length that arrived.
            Bytes packet(kMaxReport);
            const ssize_t n = ::recv(*it, packet.data(), packet.size(), MSG_DONTWAIT);
            if (n > 0) {
                packet.resize(static_cast<std::size_t>(n));
                reports.push_back(std::move(packet));
                continue;
            }
            // A zero read means the handle closed. EAGAIN, EWOULDBLOCK and EINTR only end this
            // round of reading; any other error drops the handle.
            gone = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            break;
        }
        // Reports already read from a closing handle are still returned.
        if (gone) {
            ::close(*it);
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
    return reports;
}

void HidSocketServer::Broadcast(const Bytes& report) {
    for (auto it = clients_.begin(); it != clients_.end();) {
        // MSG_DONTWAIT keeps a slow reader from stalling the simulator. Only errors other than a
        // full queue close the handle.
        const ssize_t n = ::send(*it, report.data(), report.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        // A full queue loses the report, as a device's input queue does when nobody reads it.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            ::close(*it);
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace ir::sim

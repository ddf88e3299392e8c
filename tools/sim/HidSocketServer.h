#pragma once
// The simulated HID interface as a local socket (SOCK_SEQPACKET: one packet = one whole report).
// Every connection is an open handle of the program: it first gets the hello packet
//   "IRHID1", input report length (2, LE), output report length (2, LE), instance (4, LE),
//   product string (UTF-8, to the end)
// and then input reports; reports it sends are the program's output reports. Input reports go
// to every open handle, as a HID device's do. Closing the server is an unplug: the socket file
// goes away and every handle sees the device vanish.

#include "SimBytes.h"

#include <poll.h>
#include <string>
#include <vector>

namespace ir::sim {

class HidSocketServer {
  public:
    static constexpr std::size_t kMaxReport = 4096;

    HidSocketServer() = default;
    ~HidSocketServer();
    HidSocketServer(const HidSocketServer&) = delete;
    HidSocketServer& operator=(const HidSocketServer&) = delete;

    static Bytes Hello(std::int32_t reportLength, std::uint32_t instance, std::string_view product);

    bool Open(const std::string& path, Bytes hello, std::string& error);
    void Close();
    bool IsOpen() const { return listen_ >= 0; }
    void AddPollFds(std::vector<pollfd>& fds) const;
    // Greets new handles; the reports the handles sent, in order.
    std::vector<Bytes> Service();
    void Broadcast(const Bytes& report);
    std::size_t HandleCount() const { return clients_.size(); }

  private:
    int listen_ = -1;
    std::string path_;
    Bytes hello_;
    std::vector<int> clients_;
};

} // namespace ir::sim

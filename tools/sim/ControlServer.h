#pragma once
// The control channel: a unix socket that takes one command per line and answers each with one
// line, "ok ..." or "error ...". Several clients may be connected; every call is non-blocking.

#include <functional>
#include <poll.h>
#include <string>
#include <vector>

namespace ir::sim {

class ControlServer {
  public:
    using Dispatcher = std::function<std::string(const std::string& line)>;
    static constexpr std::size_t kMaxLine = 65536;

    ControlServer() = default;
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    bool Open(const std::string& path, std::string& error);
    void Close();
    // Adds the descriptors to wait on.
    void AddPollFds(std::vector<pollfd>& fds) const;
    // Accepts clients, reads what they sent and answers every complete line.
    void Service(const Dispatcher& dispatch);

  private:
    struct Client {
        int fd;
        std::string pending;
    };

    int listen_ = -1;
    std::string path_;
    std::vector<Client> clients_;
};

} // namespace ir::sim

/*
 * Opens a non-blocking, close-on-exec unix listening socket at a path, replacing whatever file is
 * there, and reports failure as -1 with a message.
 */
#include "UnixListener.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ir::sim {

int ListenOnUnixSocket(const std::string& path, int type, int backlog, std::string& error) {
    sockaddr_un address{};
    // The >= check leaves room for the terminating NUL that the copy below includes.
    if (path.size() >= sizeof address.sun_path) {
        error = "socket path too long: " + path;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    // Unlinking first stops a stale file at the path from making bind fail.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0) {
        // The message is built before close, so errno still comes from bind or listen.
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace ir::sim

/*
 * Gives the simulator its end of a pseudo-terminal pair. Open creates the master, unlocks it and
 * opens the slave, then sets the slave to raw mode and the master to non-blocking. Both
 * descriptors stay held until Close, which Open and the destructor also call. Read and Write work
 * only on the master: Read turns "nothing waiting" into 0, and Write retries until every byte is
 * taken or the wait budget runs out. SlaveBaud reads back the rate the program chose on its side.
 */
#include "PtyPort.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ir::sim {

PtyPort::~PtyPort() {
    Close();
}

bool PtyPort::Open(std::string& error) {
    // Closing first means a second Open releases the earlier pair instead of leaking its
    // descriptors.
    Close();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave cannot be opened until grantpt and unlockpt succeed, so a failure in any of the
    // three calls closes the master and reports one error.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error = std::string("posix_openpt: ") + std::strerror(errno);
        Close();
        return false;
    }
    const char* name = ::ptsname(master_);
    if (name == nullptr) {
        error = "ptsname failed";
        Close();
        return false;
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave's current settings are read so that cfmakeraw edits them rather than a zeroed
    // structure.
    termios tio{};
    if (slave_ < 0 || ::tcgetattr(slave_, &tio) != 0) {
        error = "cannot open " + slavePath_;
        Close();
        return false;
    }
    // Raw from the start: no echo of what the simulator writes, no line editing.
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void PtyPort::Close() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    // With both set to -1, a second Close does nothing and IsOpen reports false.
    slave_ = master_ = -1;
}

std::int32_t PtyPort::SlaveBaud() const {
    termios tio{};
    // On Linux the master reports the terminal settings of the slave side.
    if (master_ < 0 || ::tcgetattr(master_, &tio) != 0) return 0;
    // Only these five rates are mapped; any other, such as B4800, comes back as 0 (unknown).
    switch (::cfgetospeed(&tio)) {
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

std::int32_t PtyPort::Read(std::uint8_t* buffer, std::size_t maxCount) {
    if (master_ < 0) return -1;
    const ssize_t n = ::read(master_, buffer, maxCount);
    if (n > 0) return static_cast<std::int32_t>(n);
    // EINTR is counted as "no data yet", like EAGAIN. End of file (n == 0) and any other error
    // give -1.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    return -1;
}

bool PtyPort::Write(const Bytes& bytes) {
    std::size_t done = 0;
    int waits = 0;
    while (done < bytes.size() && master_ >= 0) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        // The program does not read: its input buffer is full. Wait a little, then give up.
        pollfd pfd{master_, POLLOUT, 0};
        // The wait counter is never reset after progress, so one call stalls for at most 20 polls
        // of 50 ms. A poll timeout only loops again; a poll error gives up.
        if (++waits > 20 || ::poll(&pfd, 1, 50) < 0) return false;
    }
    // An empty buffer returns true even when the port is closed; a closed port with data to send
    // returns false.
    return done == bytes.size();
}

} // namespace ir::sim

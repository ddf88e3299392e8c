/*
 * Opens a POSIX terminal device non-blocking in raw 8N1 mode without flow control and serves it
 * through the serial transport calls. Open maps the rate to a termios speed, configures and
 * flushes the port and records descriptor and rate; reads return at once with what waits, Write
 * polls until every byte went out and then drains, and WaitReadable lets callers sleep in poll
 * instead of spinning. A descriptor of -1 marks the port closed.
 */
#include "device/link/TermiosPort.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ir::device {

namespace {

// Only these rates are accepted; any other maps to B0, which Open treats as a refusal.
speed_t SpeedFor(std::int32_t baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

} // namespace

TermiosPort::~TermiosPort() {
    Close();
}

bool TermiosPort::Open(const std::string& portName, std::int32_t baud) noexcept {
    // Closing first lets the same object reopen at another port or rate without keeping the old
    // descriptor.
    Close();
    const speed_t speed = SpeedFor(baud);
    if (speed == B0 || portName.empty()) return false;
    const int fd = ::open(portName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    termios tio{};
    // Refuses anything that is not a terminal, since the termios calls below would fail on it.
    if (::isatty(fd) != 1 || ::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With O_NONBLOCK, VMIN 1 makes "nothing waiting" EAGAIN, so a read of 0 can only mean hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
        ::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return false;
    }
    ::tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    baud_ = baud;
    return true;
}

void TermiosPort::Close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::int32_t TermiosPort::Read(std::uint8_t* buffer, std::size_t maxCount) noexcept {
    if (fd_ < 0) return -1;
    if (maxCount == 0) return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, maxCount);
        if (n > 0) return static_cast<std::int32_t>(n);
        if (n == 0) return -1; // the other end hung up
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

bool TermiosPort::Write(const std::uint8_t* data, std::size_t count) noexcept {
    if (fd_ < 0) return false;
    // Long enough for the bytes at the port's rate, with room for a slow adapter; never forever.
    const auto limit = std::chrono::milliseconds(1000 + static_cast<std::int64_t>(count) * 10000 / baud_);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, data + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the output buffer is full, so it falls through to poll for room until the
        // deadline.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd pfd{fd_, POLLOUT, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    }
    // The bytes must have left before anyone purges the port.
    return ::tcdrain(fd_) == 0;
}

bool TermiosPort::WaitReadable(std::int64_t timeoutMs) noexcept {
    if (fd_ < 0) return false;
    pollfd pfd{fd_, POLLIN, 0};
    // The wait is clamped to 0..60000 ms so the int argument to poll can neither overflow nor go
    // negative.
    const int ready = ::poll(&pfd, 1, static_cast<int>(std::clamp<std::int64_t>(timeoutMs, 0, 60000)));
    // An interrupted wait counts as ready; the caller's following read then finds what, if
    // anything, waits.
    if (ready < 0) return errno == EINTR;
    // A hung-up or failed port is left to the next read to report.
    return ready == 0 || (pfd.revents & POLLIN) != 0;
}

bool TermiosPort::PurgeInput() noexcept {
    return fd_ >= 0 && ::tcflush(fd_, TCIFLUSH) == 0;
}

bool TermiosPort::PurgeInputOutput() noexcept {
    return fd_ >= 0 && ::tcflush(fd_, TCIOFLUSH) == 0;
}

} // namespace ir::device

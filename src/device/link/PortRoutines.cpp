/*
 * Reads from and writes to a SerialTransport that the caller opened, without the link's session.
 * It offers a single read of what is waiting, a timed read that runs until input goes quiet, and a
 * purge-write-read exchange built on that timed read. Each failing read or write closes the port,
 * so the caller learns of the loss through IsOpen.
 */
#include "device/link/PortRoutines.h"

#include "device/link/SerialPortSession.h"

#include <algorithm>

namespace ir::device {

std::int32_t PortReadAvailable(SerialTransport& port, ByteArray& bytes) noexcept {
    if (!port.IsOpen()) return 0;
    try {
        ByteArray buffer(SerialPortSession::kAvailableReadSize);
        // A negative count means the port failed. Otherwise the buffer is cut to what came, so
        // bytes holds exactly the bytes read.
        const std::int32_t n = port.Read(buffer.data(), buffer.size());
        if (n < 0) {
            port.Close();
            return 0;
        }
        buffer.resize(static_cast<std::size_t>(n));
        bytes = std::move(buffer);
        return n;
    } catch (...) {
        // The port is closed so the caller sees it lost, and nothing was read.
        port.Close();
        return 0;
    }
}

std::int32_t PortReadAtLeast(SerialTransport& port, ByteArray& bytes, std::int32_t n,
                             LinkClock& clock) noexcept {
    if (!port.IsOpen()) return -1;
    try {
        ByteArray received(SerialPortSession::kReadBufferSize);
        std::size_t count = 0;
        // Each read asks for at most n bytes. An n below 0 becomes 0, so room is 0, no read
        // happens, and the first pass returns with count 0.
        const std::size_t perRead = static_cast<std::size_t>(std::max<std::int32_t>(n, 0));
        const std::int64_t start = clock.NowMs();
        while (clock.NowMs() - start < SerialPortSession::kReadWindowMs && port.IsOpen()) {
            const std::size_t room = std::min(perRead, SerialPortSession::kReadBufferSize - count);
            const std::int32_t got = room == 0 ? 0 : port.Read(received.data() + count, room);
            if (got < 0) {
                port.Close();
                break;
            }
            if (got > 0) {
                count += static_cast<std::size_t>(got);
                // While data keeps coming the loop reads again without a pause; only an empty read
                // lets it judge whether enough has come.
                continue;
            }
            if (static_cast<std::int64_t>(count) >= n) {
                received.resize(count);
                bytes = std::move(received);
                return static_cast<std::int32_t>(count);
            }
            clock.SleepMs(SerialPortSession::kReadPauseMs);
        }
        return -1;
    } catch (...) {
        // The port is closed so the caller sees it lost, and the read failed.
        port.Close();
        return -1;
    }
}

bool PortTransact(SerialTransport& port, ByteArray& bytes, std::int32_t n, LinkClock& clock) noexcept {
    if (!port.IsOpen()) return false;
    if (!port.PurgeInput() || !port.Write(bytes.data(), bytes.size())) {
        port.Close();
        return false;
    }
    // When no reply is wanted, bytes keeps the written data.
    if (n < 1) return true;
    return PortReadAtLeast(port, bytes, n, clock) > 0;
}

} // namespace ir::device

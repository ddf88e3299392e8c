/*
 * Builds and parses the fixed 256-byte hand-off block, and sends it from a starting instance to
 * the running one over a Unix stream socket. MakeCopyDataBlock converts UTF-8 to GB18030 and keeps
 * a whole-character prefix; ParseCopyDataBlock reverses that. SendCopyData connects, writes the
 * whole block and closes.
 */
#include "core/CopyData.h"

#include "base/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace ir::core {

CopyDataBlock MakeCopyDataBlock(std::string_view text) {
    CopyDataBlock block{};
    const std::string gb = ir::base::utf8ToGb(text);
    // The limit is 255 bytes so that the length fits the first byte; a 300-byte text keeps its
    // longest prefix of whole characters within 255.
    const std::size_t n = ir::base::gbPrefixLength(gb, kCopyDataSize - 1);
    block[0] = static_cast<std::uint8_t>(n);
    std::memcpy(block.data() + 1, gb.data(), n);
    return block;
}

std::optional<std::string> ParseCopyDataBlock(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kCopyDataSize) return std::nullopt;
    // The length byte is at most 255, so the n bytes after it always lie inside the 256.
    const std::size_t n = bytes[0];
    return ir::base::gbToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data() + 1), n));
}

bool SendCopyData(const std::filesystem::path& socketPath, std::string_view text) {
    const std::string path = socketPath.string();
    sockaddr_un addr{};
    // sun_path needs room for a terminating zero, which the zeroed addr supplies.
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A running instance that hangs must not hang the one that is starting.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    const CopyDataBlock block = MakeCopyDataBlock(text);
    std::size_t sent = 0;
    // send may write only part of the block, so this loops until all 256 bytes are sent and
    // retries on EINTR. MSG_NOSIGNAL makes a closed peer an error instead of SIGPIPE.
    while (ok && sent < block.size()) {
        const ssize_t w = ::send(fd, block.data() + sent, block.size() - sent, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        ok = w > 0;
        if (ok) sent += static_cast<std::size_t>(w);
    }
    ::close(fd);
    return ok;
}

} // namespace ir::core

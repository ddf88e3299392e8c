#pragma once
// A listening unix socket at a path (a stale socket file there is replaced), non-blocking and
// closed on exec.

#include <string>

namespace ir::sim {

// The listening descriptor, or -1 with error set. type: SOCK_STREAM or SOCK_SEQPACKET.
int ListenOnUnixSocket(const std::string& path, int type, int backlog, std::string& error);

} // namespace ir::sim

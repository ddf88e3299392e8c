#pragma once
// The other end of the control channel: one line to a running simulator, its one-line answer.

#include <optional>
#include <string>

namespace ir::sim {

// The answer ("ok ..." or "error ..."), or nullopt with a message when the socket cannot be
// reached or does not answer within timeoutMs.
std::optional<std::string> SendControlLine(const std::string& socketPath, const std::string& line,
                                           std::string& error, int timeoutMs = 5000);

} // namespace ir::sim

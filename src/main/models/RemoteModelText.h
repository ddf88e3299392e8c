#pragma once
// What the user is told when a remote holds a model the model file does not: the model by its id,
// so nobody mistakes a remote decoded into another model for their own.

#include <cstdint>
#include <string>

namespace ir::main {

inline constexpr const char* kUnidentifiedModelText =
    "This remote control model can't be identified automatically, please select remote control model set by "
    "hand";

// The fixed text, the remote's model id in four hexadecimal digits, and why it did not load.
std::string unknownRemoteModelText(std::int64_t modelId, const std::string& reason);

} // namespace ir::main

#pragma once
// Which HID backend the program uses: the local-socket one when the command line names sockets
// (socketOption) or the environment variable IR_HID_SOCKET does (paths separated by ':'), so the
// program talks to the simulated programmer; hidapi over hidraw otherwise.

#include "device/link/HidTransport.h"

#include <memory>
#include <string>

namespace ir::device {

inline constexpr const char* kHidSocketVariable = "IR_HID_SOCKET";

std::unique_ptr<HidBackend> MakeHidBackend(const std::string& socketOption = {});

} // namespace ir::device

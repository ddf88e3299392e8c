#pragma once
// What one transfer between the PC and a remote does. The values are the ones the programming
// thread has always been started with.

#include <cstdint>

namespace ir::device {

enum class TransferOperation : std::uint8_t {
    Program = 0,       // write the project's memory image
    WriteWords = 1,    // write words at addresses (the learning memory)
    ReadBack = 2,      // read the remote's memory image
    DeviceInfo = 4,    // show the programmer's and the remote's identification
    ReadLearning = 5,  // read learning blocks
    WriteModeByte = 7, // write one block-mode byte
    ReadModeBytes = 8, // read the block-mode bytes
};

} // namespace ir::device

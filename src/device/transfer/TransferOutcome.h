#pragma once
// How one transfer ended, as its caller gets it back.

#include "engine/IrTypes.h"

#include <string>

namespace ir::device {

struct TransferOutcome {
    bool done = false;   // the transfer ended with success
    bool failed = false; // it ran and ended without success; neither: it was cancelled
    // Why it failed as far as the dialog knows: the box it ended with, or the programmer's last
    // bad reply; empty when it gave no reason.
    std::string reason;
    engine::ByteArray readBytes; // what a read brought back
};

} // namespace ir::device

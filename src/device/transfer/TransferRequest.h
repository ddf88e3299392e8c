#pragma once
// One transfer as its caller asks for it: what to do, the bytes to write and where.

#include "device/transfer/TransferOperation.h"
#include "engine/IrTypes.h"

namespace ir::device {

struct TransferRequest {
    TransferOperation operation = TransferOperation::Program;
    engine::ByteArray image;      // Program, WriteWords: the bytes written
    engine::UInt16List addresses; // WriteWords: the word addresses; ReadLearning: first and end block
};

} // namespace ir::device

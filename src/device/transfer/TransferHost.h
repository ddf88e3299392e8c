#pragma once
// What the programming thread needs from whoever shows the transfer: status and progress going
// out, and the three answers it waits for (a question, an OK box, a model load). The waits take
// the thread's stop token: an implementation must return as soon as a stop is requested, so the
// owner can always join the thread even when nobody will ever answer.

#include "engine/IrTypes.h"

#include <cstdint>
#include <stop_token>
#include <string>

namespace ir::device {

using engine::ByteArray;

// The facts of the loaded model a read-back needs (set by the main window's model load).
struct TransferModelFacts {
    std::int32_t slotCount = 0;
    std::int32_t keyCount = 0;
    std::int32_t learnableKeyCount = 0;
    std::int32_t tabCount = 0;
    std::int32_t learnBaseAddress = 0;
    std::int32_t learnBlocksPerTab = 0;
    // Why the model a Read names could not be loaded; empty when it was. A Read then ends failed
    // with this text instead of reading into the model loaded before.
    std::string loadFailure;
};

class TransferHost {
  public:
    virtual ~TransferHost() = default;
    // The status line.
    virtual void Status(const std::string& text) = 0;
    // A good reply (empty bytes) or a bad one (its bytes from reply byte 1 on).
    virtual void Reply(bool good, const ByteArray& badBytes) = 0;
    virtual void Progress(std::int32_t position, std::int32_t maximum) = 0;
    // End of the transfer: value 0 = failed (stoppedWhilePreparing marks a stop before a bulk
    // write); otherwise the success value, with the bytes read for reads.
    virtual void Result(std::int32_t value, const ByteArray& bytes, bool stoppedWhilePreparing) = 0;
    virtual void ShowMessage(const std::string& text, std::stop_token stop) = 0;
    // Yes = true; a stop answers false.
    virtual bool Ask(const std::string& text, std::stop_token stop) = 0;
    // Loads the model into the project and answers its facts; false when stopped.
    virtual bool LoadModel(std::int32_t modelId, TransferModelFacts& facts, std::stop_token stop) = 0;
};

} // namespace ir::device

#pragma once
// A key grid's test send: the key's planned packets go to the programmer in order on a worker
// thread (a macro key's steps with their pause), so the GUI stays responsive while the
// programmer answers. The result comes back queued as `finished`; a sender destroyed meanwhile
// stops the worker between packets and reports nothing.

#include "engine/IrTypes.h"
#include "main/models/KeyTestSend.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <thread>

namespace ir::core {
struct Project;
}
namespace ir::engine {
class EngineState;
}
namespace ir::device {
class ProgrammerLink;
}

namespace ir::main::controllers {

class KeyTestSender : public QObject {
    Q_OBJECT
  public:
    explicit KeyTestSender(device::ProgrammerLink& link, QObject* parent = nullptr);
    // Waits for the packet on its way (a send is short); nothing is reported.
    ~KeyTestSender() override;

    // Plans key k of the slot and starts sending it. Answers the plan's refusal (a language
    // text number; nothing is sent) or 0 when the send started or there was nothing to send.
    std::int32_t start(core::Project& project, std::int32_t slot, std::int32_t k,
                       engine::EngineState& engine);
    // Sends the packets in order (kMacroStepPauseMs before each when macro); false while another
    // send runs.
    bool send(std::vector<engine::ByteArray> packets, bool macro);
    bool busy() const { return busy_; }

  signals:
    // Every packet was sent (true) or at least one was not taken by the programmer.
    void finished(bool sent);

  private:
    void joinWorker();

    device::ProgrammerLink& link_;
    std::jthread worker_;
    bool busy_ = false;
};

} // namespace ir::main::controllers

#pragma once
// The programmer link as the transmitting search's sender.

#include "device/link/ProgrammerLink.h"
#include "library/models/KeySender.h"

namespace ir::library {

class LinkKeySender : public KeySender {
  public:
    explicit LinkKeySender(device::ProgrammerLink& link) : link_(link) {}
    bool connected() const override;
    bool send(const engine::ByteArray& packet) override;

  private:
    device::ProgrammerLink& link_;
};

} // namespace ir::library

#pragma once
// Where the transmitting search sends its single-key packets: the programmer.

#include "engine/IrTypes.h"

namespace ir::library {

class KeySender {
  public:
    virtual ~KeySender();
    virtual bool connected() const = 0;
    // True when the programmer took the packet.
    virtual bool send(const engine::ByteArray& packet) = 0;
};

} // namespace ir::library

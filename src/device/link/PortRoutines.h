#pragma once
// Small routines for a serial port the caller opened itself (the main window probes a port with
// them before the link's own probes). A failing port is closed.

#include "device/link/LinkClock.h"
#include "device/link/SerialTransport.h"
#include "engine/IrTypes.h"

namespace ir::device {

using engine::ByteArray;

// One read of up to 4096 waiting bytes; 0 when the port is closed or failed.
std::int32_t PortReadAvailable(SerialTransport& port, ByteArray& bytes) noexcept;
// Reads for up to 200 ms; once a read brings nothing and at least n bytes came, bytes is cut to
// them and their count returned. -1 when closed or when the time ran out first.
std::int32_t PortReadAtLeast(SerialTransport& port, ByteArray& bytes, std::int32_t n,
                             LinkClock& clock = DefaultLinkClock()) noexcept;
// Drops waiting input, writes bytes, and for n above 0 reads the reply into bytes; true when the
// write worked and (n above 0) a reply of at least n bytes came.
bool PortTransact(SerialTransport& port, ByteArray& bytes, std::int32_t n,
                  LinkClock& clock = DefaultLinkClock()) noexcept;

} // namespace ir::device

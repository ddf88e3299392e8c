#pragma once
// The programmer's command set in reports: bytes 1..8 of a report carry one command; a reply is
// 8 bytes whose last is the sum of the first seven (echo replies repeat the command). Used by every
// transport that carries reports: the serial report wrapper now, HID reports later.
//
//   BB FF EE 2E 00 00 00 D6       identify      -> BB 2E 00 i0 i1 i2 i3 sum
//   BB a_lo a_hi AA AA AA AA sum  read word     -> BB a_lo a_hi w0 w1 w2 w3 sum
//   CC a_lo a_hi d0 d1 d2 d3 sum  write word    -> echo
//   BE FF FF AA AA AA AA 64       end           -> none
//   AA 00 00 n_lo n_hi last 00 s  bulk header   -> echo; then n packets (A0 + (i-1) mod 8) d0..d5 s,
//                                                  each echoed; the image lands at address 16, where
//                                                  the read commands find its header; a packet sent
//                                                  again (its echo was lost) is echoed again, the
//                                                  last one also after the image has landed
//   AA F0|F4 FF 00 ...            learning start (near | far) -> none
//   FF x 8                        learning stop -> echo
//   AA F1|F2 FF B_lo B_hi ...     single-key packet of 8 + B bytes over as many reports as it
//                                 takes -> AA F1|F2 00 n_lo n_hi 00 00 sum once it is complete
// Commands with a bad checksum get no reply.

#include "RemoteMemory.h"
#include "SimBytes.h"
#include "SimIdentity.h"

#include <optional>

namespace ir::sim {

class ReportCommands {
  public:
    static constexpr std::size_t kCommandSize = 8;
    // A key packet whose next part does not come within this time (device ms) is dropped.
    static constexpr std::int64_t kPacketGapMs = 1000;
    // Device address of the first byte of a bulk-written image.
    static constexpr std::uint32_t kImageAddress = 16;

    ReportCommands(RemoteMemory& memory, const SimIdentity& identity)
        : memory_(memory), identity_(identity) {}

    // payload = report bytes 1..k (k >= 8). The reply's 8 bytes, or nothing.
    std::optional<Bytes> Handle(const Bytes& payload, std::int64_t nowMs);

    bool Learning() const { return learning_; }
    bool FarLearning() const { return farLearning_; }
    void SetLearning(bool on) { learning_ = on; }
    // The last complete single-key packet (head and body).
    const Bytes& LastKeyPacket() const { return lastKeyPacket_; }
    // Complete single-key packets taken since the start.
    std::uint64_t KeyPacketCount() const { return keyPacketCount_; }
    void Reset();

  private:
    static Bytes Reply(std::initializer_list<std::uint8_t> first7);
    std::optional<Bytes> ContinueKeyPacket(const Bytes& payload, std::int64_t nowMs);
    std::optional<Bytes> ContinueBulk(const Bytes& command);

    RemoteMemory& memory_;
    const SimIdentity& identity_;
    bool learning_ = false;
    bool farLearning_ = false;
    Bytes keyPacket_;
    std::size_t keyPacketSize_ = 0;
    std::int64_t keyPacketAtMs_ = 0;
    Bytes lastKeyPacket_;
    std::uint64_t keyPacketCount_ = 0;
    std::size_t bulkPackets_ = 0; // expected, 0 = no bulk write running
    std::size_t bulkNext_ = 0;    // next packet expected; bulkPackets_ + 1 once the image landed
    std::size_t bulkLast_ = 0;
    Bytes bulkImage_;
};

} // namespace ir::sim

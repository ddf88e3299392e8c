#pragma once
// The serial programmers as a byte stream in, replies out; no I/O here.
//
// Kind 100 (38400 baud) understands 00 FF frames, eight 00 bytes and the 55 frames:
//   00 FF B0 06 00 00 00 B6        -> 00 FF B0 0D 00 00 FF FF 32 39 36 31 00 00 8D
//   00 FF AE 0B r1..r8 sum         -> the report's reply wrapped: 00 FF AE 0C 00 q1..q8 sum
//   00 FF AC 06 00 00 00 B2        -> learning on (it stays on), 00 FF AC 04 01 B1
//   00 x 8                         -> learning off, 00 FF AC 04 00 B0
// Kind 101 (19200 baud) understands 55 frames; zero bytes between frames are skipped:
//   55 AF 06 00 00 30 E5           -> 55 AF 33 <48 information bytes> sum (52 bytes)
//   55 AE 03 B1                    -> 55 AE 07 n0 n1 n2 n3 sum (device number)
//   55 AB 06 a_lo a_hi u sum       -> 55 A0 len 00 AB a_lo a_hi <8u data bytes> sum
//   55 AA len a_lo a_hi data sum   -> 55 A1 09 00 AA a_lo a_hi 00 00 sum
//   55 AD 03 B0 (run)              -> none
//   55 AC 03 AF                    -> learning on until the next upload, no reply
// (Kind 100 answers the 55 frames the same way but not the AF probe.) A learned signal goes out
// as the serial upload, after AC FF FF for kind 101. Frames with a bad checksum get no reply.

#include "RemoteMemory.h"
#include "ReportCommands.h"
#include "SimBytes.h"
#include "SimIdentity.h"

#include <optional>
#include <string>

namespace ir::sim {

class SerialDeviceModel {
  public:
    static constexpr std::size_t kMaxPending = 4096;
    // Bytes that wait longer than this (device ms) for the rest of their frame are dropped.
    static constexpr std::int64_t kFrameGapMs = 100;

    SerialDeviceModel(std::int32_t kind, RemoteMemory& memory, const SimIdentity& identity);

    std::int32_t Kind() const { return kind_; }
    std::int32_t BaudRate() const { return kind_ == 100 ? 38400 : 19200; }

    // Bytes from the program; the replies in order.
    std::vector<Bytes> Feed(const std::uint8_t* data, std::size_t count, std::int64_t nowMs);
    // A signal the remote was pointed at: the upload, or nothing when the device is not learning.
    std::optional<Bytes> Learn(std::int32_t carrierHz, const std::vector<std::int32_t>& durationsUs,
                               std::string& error);

    bool Learning() const { return reports_.Learning(); }
    std::uint32_t FramesReceived() const { return frames_; }
    const ReportCommands& Reports() const { return reports_; }
    // The programmer lost power: pending bytes and learning are gone; memory stays.
    void Reset();

  private:
    enum class Parse { Done, NeedMore, Skip };
    Parse ParseAt(std::size_t at, std::size_t& used, std::vector<Bytes>& replies, std::int64_t nowMs);
    Parse ParseFrame(std::size_t at, std::size_t headerSize, std::size_t& used, std::vector<Bytes>& replies,
                     std::int64_t nowMs);
    void Handle00FF(const Bytes& frame, std::vector<Bytes>& replies, std::int64_t nowMs);
    void Handle55(const Bytes& frame, std::vector<Bytes>& replies);
    static Bytes Frame(std::initializer_list<std::uint8_t> preamble, std::uint8_t cmd, const Bytes& body);

    std::int32_t kind_;
    RemoteMemory& memory_;
    const SimIdentity& identity_;
    ReportCommands reports_;
    Bytes pending_;
    std::int64_t lastByteMs_ = 0;
    std::uint32_t frames_ = 0;
};

} // namespace ir::sim

#pragma once
// Frames of the two serial programmer kinds. len counts the bytes from cmd through sum; sum is
// the sum of the bytes from cmd through the last body byte, modulo 256.
//
// Kind 100 (38400 baud), 00 FF cmd len body sum:
//   identify probe   00 FF B0 06 00 00 00 B6
//   identify reply   B0 0D 00 00 FF FF 32 39 36 31 00 00 8D ("2961"), found anywhere in the reply
//   report wrapper   00 FF AE 0B r1..r8 sum              (what a report becomes on a serial link)
//   wrapped reply    00 FF AE 0C st r1..r8 sum           (report bytes are reply bytes 5..12)
//   learning start   00 FF AC 06 00 00 00 B2;  learning stop: eight 00 bytes
//
// Kind 101 (19200 baud), 55 cmd len body sum, each transaction preceded by 20 bytes 00:
//   identify probe   55 AF 06 00 00 30 E5                reply of 52 bytes or more
//   identify         55 AE 03 B1                         reply holds AE; device number LE at bytes 3..6
//   read             55 AB 06 a_lo a_hi 01 sum           reply holds AB a_lo a_hi (00 AB a_lo a_hi
//                                                        for learning blocks) + 8 data bytes
//   write            55 AA (n+5) a_lo a_hi data[n] sum   reply holds AA a_lo a_hi
//   run              55 AD 03 B0;  learning start 55 AC 03 AF; learned upload follows AC FF FF

#include "engine/IrTypes.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ir::device {

using engine::ByteArray;

inline constexpr std::size_t kKind101ZeroPrefix = 20;
inline constexpr std::size_t kWrappedReportSize = 13;
inline constexpr std::size_t kWrappedReplySize = 14;
inline constexpr std::size_t kKind100IdentifyReplySize = 13;
inline constexpr std::size_t kKind101IdentifyProbeReply = 52;
inline constexpr std::size_t kSerialDataChunk = 8;

// Sum of bytes [from, to) modulo 256, bounded by the buffer.
std::uint8_t FrameSum(const ByteArray& bytes, std::size_t from, std::size_t to);

// Kind 100
ByteArray Kind100IdentifyProbe();
const ByteArray& Kind100IdentifyReply();
// Report bytes 1..8 in a wrapper frame; a shorter report is filled with 00 so the frame keeps its
// length byte honest.
ByteArray WrapReport(const ByteArray& report);
// Report (id 0 + 8 bytes) from a wrapped reply; false when the reply is too short to hold all
// eight report bytes.
bool UnwrapReply(const ByteArray& reply, ByteArray& report);
ByteArray Kind100LearnStart();
ByteArray Kind100LearnStop();

// Kind 101
ByteArray Frame55(std::uint8_t cmd, const ByteArray& body);
ByteArray Kind101IdentifyProbe();
ByteArray Kind101Identify();
ByteArray Kind101Read(std::uint16_t address);
ByteArray Kind101Write(std::uint16_t address, const ByteArray& data);
ByteArray Kind101Run();
ByteArray Kind101LearnStart();
ByteArray WithZeroPrefix(const ByteArray& frame);

// An identify reply holds AE at one of positions 0 .. size - 5. The device number is the 32-bit
// little-endian value at bytes 3..6; bytes the reply lacks count as 0.
bool ParseKind101IdentifyReply(const ByteArray& reply, std::uint32_t& deviceNumber);
// The 8 data bytes after the read marker (AB a_lo a_hi, or 00 AB a_lo a_hi for learning blocks).
// When the reply holds the 55-frame that carries them, its sum must hold too.
bool FindReadData(const ByteArray& reply, std::uint16_t address, bool learningBlock,
                  std::array<std::uint8_t, kSerialDataChunk>& data);
bool IsWriteAck(const ByteArray& reply, std::uint16_t address);
// Offset of the learned upload (the byte after the first AC FF FF among the first count bytes).
std::optional<std::size_t> FindLearnedUpload(const ByteArray& bytes, std::size_t count);

// Position of pattern in buffer, searching [from, size).
std::optional<std::size_t> FindBytes(const ByteArray& buffer, const ByteArray& pattern, std::size_t from = 0);
bool ContainsBytes(const ByteArray& buffer, const ByteArray& pattern);

} // namespace ir::device

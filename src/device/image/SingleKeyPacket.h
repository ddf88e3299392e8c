#pragma once
// The single-key packet: one key code compiled into key code templates and key bytes and wrapped
// for the programmer to emit at once (a test send). The device link cuts it into reports.
//
// Packet, little-endian:
//   0  u8   AA
//   1  u8   F1; F2 with the raw flag
//   2  u8   FF
//   3  u16  B, body length
//   5  u8   mode byte of the key
//   6  u16  offset of the key's data bytes in the full body (K + 5), also with the raw flag
//   8  B    body
// Body (T templates, K = offset of the key section):
//   0       u8       01
//   1       u16      K
//   3       u8       T
//   4 + 2t  u16      offset of template t in the body
//   4 + 2T           the templates, each with its length byte first
//   K       u8       01, keys that follow
//   K + 1   u16      K + 3
//   K + 3   u8       ordinal of the key's template + 1
//   K + 4   u8       n, data bytes per key
//   K + 5   n        the key's data bytes
// With the raw flag the body is only the n data bytes.

#include "device/image/KeyCodeCompiler.h"
#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ir::device {

inline constexpr std::uint8_t kSingleKeyTag = 0xAA;
inline constexpr std::uint8_t kSingleKeyKind = 0xF1;
inline constexpr std::uint8_t kSingleKeyRawKind = 0xF2;
inline constexpr std::size_t kSingleKeyHeadSize = 8;
// Largest packet a test send passes to the link; the caller refuses longer ones.
inline constexpr std::size_t kMaxSingleKeyPacket = 561;
// Mode byte of the transmitting search's sends.
inline constexpr std::uint8_t kTransmitSearchMode = 2;

// One key to be emitted.
struct SingleKey {
    std::int32_t protocolIndex = -1; // into the protocol library list; -1 or below = none
    engine::Int32List params;        // user parameters in tree order, toggles left out
    bool raw = false;
    engine::ByteArray packet; // the result
    std::uint8_t unused = 0;
    std::uint8_t mode = 0; // copied into the packet head
};

// Position of protocolIndex in the packet's protocol list; 0 when absent.
std::int32_t FindProtocolOrdinal(const std::vector<std::int32_t>& protocols, std::int32_t protocolIndex);

// Compiles every protocol of the list with its keys (keyLists[i] belongs to protocols[i]) into
// compiled[i], key count = number of its keys. False when a compile fails, a list has no keys,
// or a protocol gets no template (one the template cannot express: nothing could be emitted).
bool CompileSingleKey(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                      const std::vector<std::int32_t>& protocols, const EntryKeyLists& keyLists,
                      std::vector<CompiledEntry>& compiled);

// Sets every key start to 0 and, on success, key.packet = head + body; returns the body length.
// 0, packet untouched, when the key has no protocol in the list's data, its data are shorter than
// n, or a count, length or offset does not fit its field.
std::int32_t BuildSingleKeyPacket(const std::vector<std::int32_t>& protocols,
                                  std::vector<CompiledEntry>& compiled, SingleKey& key);

// Compiles key.protocolIndex with key.params (a decoder of its own) and fills key.packet. False,
// packet untouched, for a protocol index below 0 or outside the library and for a key that does
// not compile or pack.
bool MakeUsbAKey(engine::ProtocolList& protocols, SingleKey& key);

} // namespace ir::device

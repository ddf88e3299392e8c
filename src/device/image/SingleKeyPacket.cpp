// The single-key packet.
//
// Packet, little-endian: 0 AA | 1 F1 (F2 raw) | 2 FF | 3 u16 B | 5 u8 mode | 6 u16 K + 5 | 8 body
// Body: 0 01 | 1 u16 K | 3 u8 T | 4 + 2t u16 template offsets | 4 + 2T templates |
//       K 01 | K + 1 u16 K + 3 | K + 3 ordinal + 1 | K + 4 n | K + 5 n data bytes
// Raw flag: the body is the n data bytes alone.

#include "device/image/SingleKeyPacket.h"

#include <algorithm>
#include <limits>

namespace ir::device {

using engine::ByteArray;

namespace {

// The work area of one packet; a single key never comes near it.
constexpr std::size_t kMaxBodySize = 99999;
// Largest value a u16 length or offset field can hold; larger values are refused rather than cut.
constexpr std::size_t kMaxOffset = std::numeric_limits<std::uint16_t>::max();

// Writes little-endian into two bytes that must already exist; bits above 16 are dropped, so
// callers check values against kMaxOffset first.
void putU16(ByteArray& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void appendU16(ByteArray& bytes, std::size_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

} // namespace

// An absent index also yields 0, so the result alone cannot tell it from the first entry.
std::int32_t FindProtocolOrdinal(const std::vector<std::int32_t>& protocols, std::int32_t protocolIndex) {
    const auto found = std::find(protocols.begin(), protocols.end(), protocolIndex);
    return found == protocols.end() ? 0 : static_cast<std::int32_t>(found - protocols.begin());
}

bool CompileSingleKey(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                      const std::vector<std::int32_t>& protocols, const EntryKeyLists& keyLists,
                      std::vector<CompiledEntry>& compiled) {
    // compiled is resized to one default entry per protocol before any check, so after a false
    // return every entry not yet compiled holds defaults.
    compiled.assign(protocols.size(), CompiledEntry{});
    if (keyLists.size() != protocols.size()) return false;
    for (std::size_t i = 0; i < protocols.size(); ++i) {
        if (keyLists[i].empty()) return false;
        compiled[i].keyCount = static_cast<std::int32_t>(keyLists[i].size());
        if (!CompileClientCode(library, decoder, protocols[i], compiled[i], keyLists[i])) return false;
        if (compiled[i].templ.empty()) return false;
    }
    return true;
}

std::int32_t BuildSingleKeyPacket(const std::vector<std::int32_t>& protocols,
                                  std::vector<CompiledEntry>& compiled, SingleKey& key) {
    for (CompiledEntry& data : compiled)
        data.keyStart = 0;
    // The template count is a single body byte, so more than 255 entries are refused.
    if (key.protocolIndex < 0 || compiled.empty() || compiled.size() > 0xFF ||
        compiled.size() != protocols.size())
        return 0;

    // Bytes 1 and 2 hold K, filled in once the templates are placed; resize reserves the T offset
    // words. With T = 2 the offsets sit at 4 and 6 and the first template starts at 8.
    ByteArray body{0x01, 0, 0, static_cast<std::uint8_t>(compiled.size())};
    body.resize(4 + 2 * compiled.size(), 0);
    for (std::size_t t = 0; t < compiled.size(); ++t) {
        // Each template's offset is the body length just before it is appended.
        putU16(body, 4 + 2 * t, body.size());
        body.insert(body.end(), compiled[t].templ.begin(), compiled[t].templ.end());
        if (body.size() > kMaxOffset) return 0;
    }
    const std::size_t k = body.size();
    putU16(body, 1, k);

    const std::int32_t ordinal = FindProtocolOrdinal(protocols, key.protocolIndex);
    const CompiledEntry& data = compiled[static_cast<std::size_t>(ordinal)];
    if (data.keyCount <= 0) return 0;
    // Bytes per key: keyData holds keyCount keys of equal length, so 12 bytes for 3 keys give n =
    // 4; n must fit a single byte.
    const std::size_t n = data.keyData.size() / static_cast<std::size_t>(data.keyCount);
    if (n > 0xFF || data.keyData.size() < n) return 0;
    body.push_back(0x01);
    // K + 3 is the offset of the ordinal byte that follows, and the ordinal is written 1-based.
    appendU16(body, k + 3);
    body.push_back(static_cast<std::uint8_t>(ordinal + 1));
    body.push_back(static_cast<std::uint8_t>(n));
    const std::size_t dataOffset = k + 5;
    if (dataOffset > kMaxOffset) return 0;

    // With every keyStart reset to 0, the key's bytes are the first n bytes of its entry's
    // keyData.
    const auto keyBytes = data.keyData.begin() + static_cast<std::ptrdiff_t>(data.keyStart);
    // With the raw flag the built body is replaced by the data bytes alone, while the head still
    // carries the full body's data offset K + 5.
    if (key.raw)
        body.assign(keyBytes, keyBytes + static_cast<std::ptrdiff_t>(n));
    else
        body.insert(body.end(), keyBytes, keyBytes + static_cast<std::ptrdiff_t>(n));
    if (body.size() > kMaxBodySize || body.size() > kMaxOffset) return 0;

    // key.packet is replaced only here, so every earlier return of 0 leaves it as it was.
    ByteArray packet{kSingleKeyTag, key.raw ? kSingleKeyRawKind : kSingleKeyKind, 0xFF};
    appendU16(packet, body.size());
    packet.push_back(key.mode);
    appendU16(packet, dataOffset);
    packet.insert(packet.end(), body.begin(), body.end());
    key.packet = std::move(packet);
    return static_cast<std::int32_t>(body.size());
}

bool MakeUsbAKey(engine::ProtocolList& protocols, SingleKey& key) {
    if (key.protocolIndex < 0 || static_cast<std::size_t>(key.protocolIndex) >= protocols.size())
        return false;
    // A one-entry protocol list puts the key's protocol at ordinal 0.
    const std::vector<std::int32_t> protocolList{key.protocolIndex};
    EntryKey one;
    one.protocolIndex = key.protocolIndex;
    one.params = key.params;
    const EntryKeyLists keyLists{EntryKeys{one}};
    // A decoder of its own: a send must not disturb the shared decoder's binding and tolerances.
    engine::FormatDecoder decoder;
    std::vector<CompiledEntry> compiled;
    if (!CompileSingleKey(protocols, decoder, protocolList, keyLists, compiled)) return false;
    // A body length of 0 counts as failure, so a raw key with no data bytes is not packed.
    return BuildSingleKeyPacket(protocolList, compiled, key) > 0;
}

} // namespace ir::device

/*
 * Decides where slot keys go in the remote's key lists and lays out the memory image. PlaceSlotKey
 * maps a slot and model key to a list and key number, which the builder uses before it hands its
 * used protocols here. LayoutRemoteImage writes, in order: a header, a table of chip-code
 * addresses followed by the codes, a bitmap and a block of fixed-length records per key list, the
 * name block and, when there are protocols, their ids. The header is filled alongside and copied
 * over the start of the buffer last. WrittenImageBytes and ImageByteLimit give the bytes sent and
 * the room the model has.
 */
#include "device/image/RemoteImageLayout.h"

#include "base/TextCodec.h"
#include "core/SlotEditing.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <array>

namespace ir::device {

using namespace ir::engine;

namespace {

// The remote addresses a 16-bit space, which sets the top of the image's room.
constexpr std::uint32_t kAddressSpace = 0x10000;

bool isKeyNumber(std::int32_t keyNumber) {
    return keyNumber >= 1 && keyNumber <= kMaxKeyNumber;
}

std::uint8_t slotKind(std::uint8_t slotState) {
    if (slotState == core::kSlotFactoryOrEmpty) return kSlotKindFactory;
    if (slotState == core::kSlotFixedSet) return kSlotKindFixed;
    return kSlotKindOther;
}

// Per list and key number, the first used protocol holding that key.
using KeyTable = std::array<std::array<KeyCodeRef, kMaxKeyNumber>, kMaxKeyLists>;

// Only the first used protocol holding a list and key number pair is kept; later keys with the
// same pair are left out of the image.
void fillKeyTable(const UsedProtocols& used, KeyTable& table) {
    for (std::size_t p = 0; p < used.size(); ++p) {
        const std::vector<UsedProtocolKey>& keys = used[p].keys;
        for (std::size_t j = 0; j < keys.size(); ++j) {
            const UsedProtocolKey& key = keys[j];
            if (key.keyListIndex < 0 || static_cast<std::size_t>(key.keyListIndex) >= kMaxKeyLists ||
                !isKeyNumber(key.keyNumber))
                continue;
            KeyCodeRef& ref = table[static_cast<std::size_t>(key.keyListIndex)]
                                   [static_cast<std::size_t>(key.keyNumber - 1)];
            if (ref.used < 0) ref = {static_cast<std::int32_t>(p), static_cast<std::int32_t>(j)};
        }
    }
}

const UsedProtocolKey& keyOf(const UsedProtocols& used, const KeyCodeRef& ref) {
    return used[static_cast<std::size_t>(ref.used)].keys[static_cast<std::size_t>(ref.position)];
}

// Low byte first: 0x1234 appends 0x34, then 0x12.
void appendWord(ByteArray& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Image offsets map to device addresses starting at kImageDeviceBase.
std::uint32_t deviceAddress(std::size_t offset) {
    return static_cast<std::uint32_t>(offset + kImageDeviceBase);
}

// The name block as the remote stores it, cut so that its length fits header byte 14.
std::string nameBlock(const core::Project& info) {
    std::string text = base::utf8ToGb(core::GetSlotBrandModels(info));
    // The cut takes the prefix length gbPrefixLength gives within the limit, not a plain byte cut.
    if (text.size() > kMaxNameBlock) text.resize(base::gbPrefixLength(text, kMaxNameBlock));
    return text;
}

} // namespace

namespace {
// Macro keys and learnable keys of the tab's learning slot have key numbers of their own.
constexpr std::int32_t kMacroSlotKeys = 40;
constexpr std::int32_t kLearnKeyIdOffset = 56;
} // namespace

bool HasSplitKeyLists(const core::Project& info) {
    return info.HasMacroKeys != 0 || info.HasLearnableSpecialKey != 0;
}

// With split lists each slot is its own list: even slots take non-learnable keys by KeyId, odd
// slots with macro keys take their first 40 keys as numbers 1 to 40, and other odd slots take
// learnable keys as KeyId minus 56. Otherwise slots 2n and 2n+1 share list n.
SlotKeyPlace PlaceSlotKey(const core::Project& info, std::size_t slot, std::size_t i) {
    const bool odd = slot % 2 == 1;
    const bool learnable = i < info.Keys.size() && info.Keys[i].Learnable != 0;
    const std::int32_t keyId = i < info.Keys.size() ? info.Keys[i].KeyId : 0;
    if (HasSplitKeyLists(info)) {
        const auto list = static_cast<std::int32_t>(slot);
        if (!odd) return learnable ? SlotKeyPlace{} : SlotKeyPlace{list, keyId};
        if (info.HasMacroKeys != 0)
            return static_cast<std::int32_t>(i) < kMacroSlotKeys
                       ? SlotKeyPlace{list, static_cast<std::int32_t>(i) + 1}
                       : SlotKeyPlace{};
        // The learning slot holds the learnable keys only, as the read-back takes them.
        return learnable ? SlotKeyPlace{list, keyId - kLearnKeyIdOffset} : SlotKeyPlace{};
    }
    // Without split lists, even slots take the non-learnable keys and odd slots the learnable
    // ones: a learnable key with KeyId 9 in slot 3 goes to list 1 as key 9.
    if (learnable != odd) return {};
    return {static_cast<std::int32_t>(slot / 2), keyId};
}

// Adds the seal bytes and, on the serial path, rounds up to a whole number of chunks.
std::size_t WrittenImageBytes(std::size_t imageBytes, bool serialFamily) {
    const std::size_t sealed = imageBytes + kImageSealBytes;
    return serialFamily ? (sealed + kSerialImageChunk - 1) / kSerialImageChunk * kSerialImageChunk : sealed;
}

// The room runs from the device base to the end of the address space, one address short on the
// serial path. It is capped at kMaxImageBytes, and further at the learning block when that starts
// above the base.
std::size_t ImageByteLimit(std::int32_t learnBaseAddress, bool serialFamily) {
    const std::size_t endAddresses = serialFamily ? kAddressSpace - 1 : kAddressSpace;
    std::size_t limit = std::min<std::size_t>(kMaxImageBytes, endAddresses - kImageDeviceBase);
    if (learnBaseAddress > static_cast<std::int32_t>(kImageDeviceBase))
        limit = std::min<std::size_t>(limit, static_cast<std::size_t>(learnBaseAddress) - kImageDeviceBase);
    return limit;
}

std::size_t LayoutRemoteImage(const core::Project& info, const ImageLayoutInput& input,
                              const UsedProtocols& used, ByteArray& image) {
    image.clear();
    if (used.size() > kMaxUsedProtocols || input.keyListCount < 0 ||
        static_cast<std::size_t>(input.keyListCount) > kMaxKeyLists)
        return 0;
    const auto listCount = static_cast<std::size_t>(input.keyListCount);

    std::array<std::uint8_t, kDeviceHeaderSize> header{};
    // A header slot gets a code-set id only when it has a list, is factory or empty and has an id
    // other than -1; otherwise it gets kNoCodeSetId.
    for (std::size_t p = 0; p < kHeaderSlots; ++p) {
        std::uint32_t id = kNoCodeSetId;
        if (p < listCount && info.SlotState[p] == core::kSlotFactoryOrEmpty && info.CodeSetId[p] != -1)
            id = static_cast<std::uint16_t>(info.CodeSetId[p]);
        SetImageWord(header, kHeaderCodeSetIds + 2 * p, id);
    }
    bool anyNotFactory = false;
    for (std::size_t p = 0; p < std::min<std::size_t>(info.TabCount, core::kSlotCount); ++p) {
        if (p < kHeaderSlots) header[kHeaderSlotKinds + p] = slotKind(info.SlotState[p]);
        if (info.SlotState[p] != core::kSlotFactoryOrEmpty) anyNotFactory = true;
    }
    header[kHeaderTabCount] = info.TabCount;
    StampDeviceHeaderDate(header, input.stamp);
    // When every tab is factory or empty the protocol count is 0, which also skips the data sum
    // and the protocol ids below.
    header[kHeaderProtocolCount] = anyNotFactory ? static_cast<std::uint8_t>(used.size()) : 0;

    // The buffer starts zeroed up to the end of the code-address table; the header area at its
    // front is overwritten at the end.
    ByteArray out(kImageCodeAddresses + 2 * used.size(), 0);
    out[kImageKeyListCount] = input.keyListCountByte;
    for (std::size_t p = 0; p < used.size(); ++p) {
        // Each code's address is where it is about to be appended, in device addresses.
        SetImageWord(out, kImageCodeAddresses + 2 * p, deviceAddress(out.size()));
        out.insert(out.end(), used[p].chipCode.begin(), used[p].chipCode.end());
    }

    KeyTable table;
    fillKeyTable(used, table);
    for (std::size_t list = 0; list < listCount; ++list) {
        std::size_t keyCount = 0;
        std::size_t longest = 0;
        for (const KeyCodeRef& ref : table[list]) {
            if (ref.used < 0) continue;
            ++keyCount;
            longest = std::max(longest, keyOf(used, ref).keyBytes.size());
        }
        // A record is one protocol-index byte plus the longest key's bytes, and an empty list has
        // length 0.
        const std::size_t recordLength = keyCount > 0 ? 1 + longest : 0;
        if (recordLength > kMaxRecordLength) return 0;
        header[kHeaderKeyCounts + list] = static_cast<std::uint8_t>(keyCount);
        const std::size_t entry = kImageKeyListTable + kKeyListEntryBytes * list;
        // The list entry points past the bitmap at the first record, even for an empty list that
        // writes no bitmap.
        SetImageWord(out, entry, deviceAddress(out.size() + kKeyBitmapBytes));
        out[entry + 2] = static_cast<std::uint8_t>(recordLength);
        if (recordLength == 0) continue;

        const std::size_t bitmapAt = out.size();
        out.resize(out.size() + kKeyBitmapBytes, 0);
        // Bit k%8 of byte k/8 marks key number k+1. The records follow in key-number order, each
        // zero-padded to recordLength.
        for (std::size_t k = 0; k < table[list].size(); ++k) {
            const KeyCodeRef& ref = table[list][k];
            if (ref.used < 0) continue;
            out[bitmapAt + k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
            const ByteArray& bytes = keyOf(used, ref).keyBytes;
            out.push_back(static_cast<std::uint8_t>(ref.used));
            out.insert(out.end(), bytes.begin(), bytes.end());
            out.resize(out.size() + (recordLength - 1 - bytes.size()), 0);
        }
        if (out.size() > kMaxImageBytes) return 0;
    }

    SetImageWord(header, kHeaderRecordsEnd, static_cast<std::uint32_t>(out.size()));
    if (header[kHeaderProtocolCount] != 0) {
        std::uint32_t sum = 0;
        // The low 8 bits of the sum of every byte after the header, through the last record.
        for (std::size_t i = kDeviceHeaderSize; i < out.size(); ++i)
            sum += out[i];
        header[kHeaderDataSum] = static_cast<std::uint8_t>(sum & 0xFF);
    }

    const std::string names = nameBlock(info);
    SetImageWord(header, kHeaderNameOffset, static_cast<std::uint32_t>(out.size()));
    header[kHeaderNameLength] = static_cast<std::uint8_t>(names.size());
    out.insert(out.end(), names.begin(), names.end());
    // Each protocol id is written as a two-byte word, in used order.
    if (header[kHeaderProtocolCount] != 0)
        for (const UsedProtocol& protocol : used)
            appendWord(out, static_cast<std::uint32_t>(ParsePid(protocol.protocolId)));

    header[kHeaderZero] = 0;
    SetImageWord(header, kHeaderWriteCounter, 2);
    SetDeviceHeaderChecksum(header);
    // The header goes in last because it holds offsets, counts and the sum computed from the
    // finished buffer.
    std::copy(header.begin(), header.end(), out.begin());
    // The names and ids appended after the records can still push the image past the limit.
    if (out.size() > kMaxImageBytes) return 0;
    image = std::move(out);
    return image.size();
}

} // namespace ir::device

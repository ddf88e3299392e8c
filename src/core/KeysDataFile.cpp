/*
 * Reads and writes the factory code-set data. WalkKeysData checks the header's size field, then
 * steps through the groups and their length-prefixed code records, handing each non-empty record
 * to a visitor as a view into the inflated bytes. ReadKeyItems then turns a record's item bytes
 * into FactoryKey values. BuildKeysData lays out the same structure from in-memory code sets, and
 * WriteKeysDataFile compresses it as one zlib stream. Reader and writer use the same offset
 * constants, so a layout change must be made on both sides.
 */
#include "core/KeysDataFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Compression.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace ir::core {

namespace {

// The code number of a record's text; -1 unless it is one to five decimal digits.
std::int32_t codeNumberOfText(std::string_view text) {
    // Only texts of one to five characters reach the loop, so n stays at most 99999 and cannot
    // overflow.
    if (text.empty() || text.size() > kCodeTextCapacity) return -1;
    std::int32_t n = 0;
    for (const char c : text) {
        // Any non-digit, including a space or a sign, rejects the whole text. Leading zeros are
        // accepted, so "00042" gives 42.
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Offset after count bytes at offset; throws when they pass the end of the data.
std::size_t skip(const base::BinaryReader& r, std::size_t offset, std::size_t count) {
    // require throws base::FormatError when offset + count passes the end, and WalkKeysData turns
    // that into Damaged.
    r.require(offset, count);
    return offset + count;
}

} // namespace

KeysDataCheck CheckKeysDataHeader(std::span<const std::uint8_t> inflated) {
    // Checked first so that the u32 read at kKeysDataSizeOffset lies inside the data.
    if (inflated.size() < kKeysDataHeaderSize) return KeysDataCheck::SizeMismatch;
    const base::BinaryReader r(inflated);
    // The stored size must equal the inflated length exactly, so both trailing bytes and
    // truncation give SizeMismatch.
    return r.u32(kKeysDataSizeOffset) == inflated.size() ? KeysDataCheck::Ok : KeysDataCheck::SizeMismatch;
}

KeysDataCheck WalkKeysData(std::span<const std::uint8_t> inflated,
                           const std::function<bool(const KeysDataRecord&)>& visit) {
    const KeysDataCheck header = CheckKeysDataHeader(inflated);
    if (header != KeysDataCheck::Ok) return header;
    const base::BinaryReader r(inflated);
    try {
        // Without the flag, each group is only a head and a skipped block, and no record counts
        // are read.
        const bool withRecords = r.u8(kKeysDataFlagOffset) != 0;
        const std::uint32_t groupCount = r.u32(kKeysDataGroupCountOffset);
        // The block whose length sits in the header follows the 236-byte header directly; skip
        // checks it and steps past it.
        std::size_t at = skip(r, kKeysDataHeaderSize, r.u32(kKeysDataBlockLengthOffset));
        // Every group and record takes bytes, so a hostile count runs out of data, never of time.
        for (std::uint32_t g = 0; g < groupCount; ++g) {
            at = skip(r, at, kKeysDataGroupHeadSize);
            // This read throws if the group head reached the end of the data.
            const std::uint32_t blockLength = r.u32(at);
            at = skip(r, at + 4, blockLength);
            if (!withRecords) continue;
            const std::uint32_t recordCount = r.u32(at);
            at += 4;
            for (std::uint32_t i = 0; i < recordCount; ++i) {
                const std::uint32_t length = r.u32(at);
                at += 4;
                // The whole record is bounds-checked before its length is used, so a record
                // running past the end becomes Damaged instead of being visited with short bytes.
                r.require(at, length);
                // A zero-length record stands for no record: its slot is consumed but it is not
                // visited.
                if (length == 0) continue;
                // A non-empty record must hold at least the code text and the key count.
                if (length < kCodeRecordHeadSize) return KeysDataCheck::Damaged;
                KeysDataRecord record;
                record.codeNumber = codeNumberOfText(r.shortStringRaw(at, kCodeTextCapacity));
                record.keyCount = r.u8(at + 1 + kCodeTextCapacity);
                // keyCount is widened to size_t before multiplying. Example: keyCount 3 needs 126
                // item bytes, so length must be at least 133.
                const std::size_t itemBytes = std::size_t{record.keyCount} * kKeyItemSize;
                // Bytes after the items but inside length are allowed; at += length steps over
                // them.
                if (itemBytes > length - kCodeRecordHeadSize) return KeysDataCheck::Damaged;
                record.items = r.bytes(at + kCodeRecordHeadSize, itemBytes);
                at += length;
                // A false from visit ends the walk with Ok. record.items points into inflated, so
                // a visitor must not keep it past that buffer's life.
                if (!visit(record)) return KeysDataCheck::Ok;
            }
        }
        return KeysDataCheck::Ok;
    } catch (const base::FormatError&) {
        // Any bounds failure in the try, including one from skip, maps to Damaged. Records visited
        // before it stay visited.
        return KeysDataCheck::Damaged;
    }
}

FactoryKeys ReadKeyItems(const KeysDataRecord& record) {
    // The walk handed out exactly keyCount items' bytes.
    const base::BinaryReader r(record.items);
    // Integer division drops any partial item at the end of a span not produced by the walk.
    FactoryKeys items(record.items.size() / kKeyItemSize);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t at = i * kKeyItemSize;
        FactoryKey& item = items[i];
        // The 1 + covers the ShortString's length byte ahead of its 8 characters, so the key index
        // is at 9 and the parameters at 10, 14 ... 38, ending at 42.
        item.ProtocolId = r.shortString(at, kKeyItemIdCapacity);
        item.KeyIndex = r.u8(at + 1 + kKeyItemIdCapacity);
        for (std::size_t p = 0; p < kKeyItemParamCount; ++p)
            item.Params[p] = r.u32(at + 2 + kKeyItemIdCapacity + 4 * p);
    }
    return items;
}

std::vector<std::uint8_t> BuildKeysData(const std::vector<FactoryCodeSets>& fileGroups) {
    // The buffer starts header-sized. The flag is set, so every group written carries a record
    // list.
    base::BinaryWriter w(kKeysDataHeaderSize);
    w.u8(kKeysDataFlagOffset, 1);
    w.u32(kKeysDataGroupCountOffset, static_cast<std::uint32_t>(fileGroups.size()));
    // A zero block length makes the reader's first skip pass nothing.
    w.u32(kKeysDataBlockLengthOffset, 0);
    for (const FactoryCodeSets& group : fileGroups) {
        // Only grows the buffer over the group head, which the reader does not read.
        w.reserveTo(w.size() + kKeysDataGroupHeadSize);
        w.u32(w.size(), 0); // no block
        w.u32(w.size(), static_cast<std::uint32_t>(group.size()));
        for (const FactoryCodeSet& code : group) {
            // Both checks run before any byte of the record is written. A throw abandons the whole
            // build.
            if (code.CodeNumber < 0 || code.CodeNumber > kMaxRecordCodeNumber)
                throw std::out_of_range("code number " + std::to_string(code.CodeNumber) +
                                        " does not fit a code record");
            if (code.Items.size() > 255)
                throw std::length_error("code " + std::to_string(code.CodeNumber) +
                                        " has more than 255 keys");
            // Example: 3 items give 7 + 3 × 42 = 133 bytes.
            const std::size_t length = kCodeRecordHeadSize + code.Items.size() * kKeyItemSize;
            w.u32(w.size(), static_cast<std::uint32_t>(length));
            const std::size_t at = w.size();
            char text[8];
            // %05d zero-pads, so 42 becomes "00042", which codeNumberOfText reads back as 42. The
            // range check keeps the number at five digits, so text[8] holds it with its
            // terminator.
            std::snprintf(text, sizeof text, "%05d", static_cast<int>(code.CodeNumber));
            w.shortStringRaw(at, kCodeTextCapacity, text);
            w.u8(at + 1 + kCodeTextCapacity, static_cast<std::uint8_t>(code.Items.size()));
            for (std::size_t i = 0; i < code.Items.size(); ++i) {
                const FactoryKey& item = code.Items[i];
                const std::size_t itemAt = at + kCodeRecordHeadSize + i * kKeyItemSize;
                w.shortString(itemAt, kKeyItemIdCapacity, item.ProtocolId);
                w.u8(itemAt + 1 + kKeyItemIdCapacity, item.KeyIndex);
                for (std::size_t p = 0; p < kKeyItemParamCount; ++p)
                    w.u32(itemAt + 2 + kKeyItemIdCapacity + 4 * p, item.Params[p]);
            }
            // Makes the buffer reach the record's end even with no items, so the next length lands
            // after it.
            w.reserveTo(at + length);
        }
    }
    // Written last, once the final length is known; CheckKeysDataHeader compares it with the
    // inflated size.
    w.u32(kKeysDataSizeOffset, static_cast<std::uint32_t>(w.size()));
    return w.take();
}

std::vector<std::uint8_t> WriteKeysDataFile(const std::vector<FactoryCodeSets>& fileGroups) {
    return base::deflateAll(BuildKeysData(fileGroups), base::ZFormat::Zlib);
}

} // namespace ir::core

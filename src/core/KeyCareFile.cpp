/*
 * Reads and writes KeyCare files, which hold fixed 481-byte records behind an 8-byte header, and
 * builds their file names. Both directions compute each record's offset from its index and put
 * name k at 1 + 15k inside it. CutShortString trims text to a name's GB18030 capacity so that it
 * can be stored.
 */
#include "core/KeyCareFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/TextCodec.h"

#include <cstdio>

namespace ir::core {

KeyCareResult ReadKeyCareFile(std::span<const std::uint8_t> file, KeyCareEntries& items) {
    try {
        const base::BinaryReader r(file);
        const std::int32_t count = r.i32(0);
        const std::int32_t size = r.i32(4);
        // The size field must equal the exact length; e.g. two records need 8 + 2 x 481 = 970.
        if (size < 0 || static_cast<std::size_t>(size) != file.size()) return KeyCareResult::SizeMismatch;
        // Reading offset 4 already proved that the header is present, so file.size() - 8 cannot
        // underflow. Bytes after the counted records are allowed and ignored.
        if (count < 0 ||
            static_cast<std::size_t>(count) > (file.size() - kKeyCareHeaderSize) / kKeyCareRecordSize)
            return KeyCareResult::Damaged;
        KeyCareEntries records(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::size_t at = kKeyCareHeaderSize + i * kKeyCareRecordSize;
            records[i].KeyId = r.u8(at);
            for (std::size_t k = 0; k < kKeyCareNames; ++k)
                records[i].Names[k] =
                    r.shortString(at + 1 + k * (1 + kKeyCareNameCapacity), kKeyCareNameCapacity);
        }
        // items is replaced only on success; every failure leaves it as it was.
        items = std::move(records);
        return KeyCareResult::Ok;
    } catch (const base::FormatError&) {
        // Shorter than the header: its size field cannot name its size.
        return KeyCareResult::SizeMismatch;
    }
}

std::vector<std::uint8_t> WriteKeyCareFile(const KeyCareEntries& items) {
    const std::size_t size = kKeyCareHeaderSize + items.size() * kKeyCareRecordSize;
    base::BinaryWriter w(size);
    w.i32(0, static_cast<std::int32_t>(items.size()));
    w.i32(4, static_cast<std::int32_t>(size));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t at = kKeyCareHeaderSize + i * kKeyCareRecordSize;
        w.u8(at, items[i].KeyId);
        for (std::size_t k = 0; k < kKeyCareNames; ++k)
            w.shortString(at + 1 + k * (1 + kKeyCareNameCapacity), kKeyCareNameCapacity, items[i].Names[k]);
    }
    return w.take();
}

std::string KeyCareFileName(std::int64_t modelId) {
    // Forty bytes hold the path with up to eight hex digits; e.g. -1 becomes KeyCareFFFFFFFF.bin.
    char name[40];
    // A negative id is written as its 32-bit two's complement, never as the generic file's name.
    std::snprintf(name, sizeof name, "data\\KeyCare%04llX.bin",
                  static_cast<unsigned long long>(static_cast<std::uint32_t>(modelId)));
    return name;
}

std::string CutShortString(std::string_view utf8, std::size_t capacity) {
    const std::string encoded = base::utf8ToGb(utf8);
    // Encodes the text, keeps the prefix that gbPrefixLength allows, and decodes it back, so the
    // result is UTF-8 again.
    return base::gbToUtf8(std::string_view(encoded).substr(0, base::gbPrefixLength(encoded, capacity)));
}

} // namespace ir::core

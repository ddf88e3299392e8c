/*
 * Reads a ZIP archive held in memory in two steps. open finds the end-of-central-directory record
 * by scanning back from the end, checks that it describes a single-disk archive without ZIP64, and
 * turns each central directory record into a ZipEntry. read goes from an entry to its local
 * header, copies or inflates the data, and checks the size and crc-32. The reader keeps only a
 * span of the archive, so those bytes must stay alive and unchanged between open and read. A
 * base::FormatError raised while reading fields becomes Corrupt.
 */
#include "support/ZipReader.h"

#include "base/BinaryReader.h"
#include "base/Compression.h"

#include <algorithm>

namespace ir::testsupport {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kDirectorySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kDirectoryRecordSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// Offset of the end-of-central-directory record, scanning back over at most a full comment.
bool findEnd(const base::BinaryReader& r, std::size_t& endOffset) {
    if (r.size() < kEndSize) return false;
    const std::size_t last = r.size() - kEndSize;
    // The record is 22 bytes plus a comment of at most 0xFFFF bytes, so its signature cannot start
    // further back than this.
    const std::size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
    // Walks at from last down to first inclusive, so the signature nearest the end is tried first.
    for (std::size_t at = last + 1; at-- > first;) {
        if (r.u32(at) != kEndSignature) continue;
        // Signature bytes that appear inside a comment are passed over unless the comment length
        // they declare fits in the file.
        if (at + kEndSize + r.u16(at + 20) <= r.size()) {
            endOffset = at;
            return true;
        }
    }
    return false;
}

} // namespace

const char* zipErrorName(ZipError error) {
    switch (error) {
    case ZipError::None:
        return "none";
    case ZipError::NotZip:
        return "not a zip archive";
    case ZipError::Corrupt:
        return "corrupt";
    case ZipError::Unsupported:
        return "unsupported";
    case ZipError::NotFound:
        return "entry not found";
    case ZipError::TooLarge:
        return "too large";
    case ZipError::BadCrc:
        return "crc mismatch";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

ZipError ZipReader::open(std::span<const std::uint8_t> archive) {
    archive_ = archive;
    entries_.clear();
    const base::BinaryReader r(archive);
    std::size_t end = 0;
    if (!findEnd(r, end)) return ZipError::NotZip;

    std::vector<ZipEntry> entries;
    try {
        const std::uint16_t thisDisk = r.u16(end + 4);
        const std::uint16_t directoryDisk = r.u16(end + 6);
        const std::uint16_t entriesHere = r.u16(end + 8);
        const std::uint16_t entryCount = r.u16(end + 10);
        const std::uint32_t directorySize = r.u32(end + 12);
        const std::uint32_t directoryOffset = r.u32(end + 16);
        // 0xFFFF / 0xFFFFFFFF mean "see the ZIP64 record", which this reader does not follow.
        if (entryCount == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
            return ZipError::Unsupported;
        if (thisDisk != 0 || directoryDisk != 0 || entriesHere != entryCount) return ZipError::Unsupported;
        // Written as a subtraction so that a large offset plus size cannot wrap; the directory
        // must end at or before the end record.
        if (directoryOffset > end || directorySize > end - directoryOffset) return ZipError::Corrupt;

        const base::BinaryReader dir(r.bytes(directoryOffset, directorySize));
        std::size_t at = 0;
        // Capped by how many 46-byte records fit in the directory, so a false count such as 65534
        // with a 92-byte directory reserves 2 slots, not 65534.
        entries.reserve(std::min<std::size_t>(entryCount, directorySize / kDirectoryRecordSize));
        for (std::uint16_t i = 0; i < entryCount; ++i) {
            if (dir.u32(at) != kDirectorySignature) return ZipError::Corrupt;
            ZipEntry e;
            e.flags = dir.u16(at + 8);
            e.method = dir.u16(at + 10);
            e.crc32 = dir.u32(at + 16);
            e.compressedSize = dir.u32(at + 20);
            e.size = dir.u32(at + 24);
            const std::uint16_t nameLength = dir.u16(at + 28);
            const std::uint16_t extraLength = dir.u16(at + 30);
            const std::uint16_t commentLength = dir.u16(at + 32);
            // Offset 34 is the disk the entry starts on; any disk but 0 is refused.
            if (dir.u16(at + 34) != 0) return ZipError::Unsupported;
            e.localHeaderOffset = dir.u32(at + 42);
            const auto name = dir.bytes(at + kDirectoryRecordSize, nameLength);
            e.name.assign(name.begin(), name.end());
            // The extra field and comment are skipped without being read, so this bound is what
            // catches a record that runs past the directory.
            at += kDirectoryRecordSize + nameLength + extraLength + commentLength;
            if (at > dir.size()) return ZipError::Corrupt;
            entries.push_back(std::move(e));
        }
    } catch (const base::FormatError&) {
        return ZipError::Corrupt;
    }
    entries_ = std::move(entries);
    return ZipError::None;
}

// The first exact byte match wins, so find never returns a later entry with the same name.
const ZipEntry* ZipReader::find(std::string_view name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

ZipError ZipReader::read(std::string_view name, std::vector<std::uint8_t>& out, std::size_t maxBytes) const {
    out.clear();
    const ZipEntry* e = find(name);
    return e ? read(*e, out, maxBytes) : ZipError::NotFound;
}

ZipError ZipReader::read(const ZipEntry& entry, std::vector<std::uint8_t>& out, std::size_t maxBytes) const {
    out.clear();
    if (entry.flags & kFlagEncrypted) return ZipError::Unsupported;
    if (entry.method != kMethodStored && entry.method != kMethodDeflated) return ZipError::Unsupported;
    // Checked before any data is read or inflated.
    if (entry.size > maxBytes) return ZipError::TooLarge;

    std::vector<std::uint8_t> data;
    try {
        const base::BinaryReader r(archive_);
        const std::size_t local = entry.localHeaderOffset;
        if (r.u32(local) != kLocalSignature) return ZipError::Corrupt;
        if (r.u16(local + 8) != entry.method) return ZipError::Corrupt;
        // Uses the local header's own name and extra lengths, because its extra field can differ
        // in length from the central one.
        const std::size_t dataOffset = local + kLocalHeaderSize + r.u16(local + 26) + r.u16(local + 28);
        const auto packed = r.bytes(dataOffset, entry.compressedSize);
        if (entry.method == kMethodStored) {
            if (entry.compressedSize != entry.size) return ZipError::Corrupt;
            data.assign(packed.begin(), packed.end());
        } else {
            // Capped at the declared size: a stream that inflates to more is as corrupt as a short one.
            auto inflated = base::inflateAll(packed, base::ZFormat::Raw, entry.size);
            if (!inflated.ok() || inflated.data.size() != entry.size) return ZipError::Corrupt;
            data = std::move(inflated.data);
        }
    } catch (const base::FormatError&) {
        return ZipError::Corrupt;
    }
    // The crc is computed over the final bytes, after inflating.
    if (base::crc32Of(data) != entry.crc32) return ZipError::BadCrc;
    out = std::move(data);
    return ZipError::None;
}

} // namespace ir::testsupport

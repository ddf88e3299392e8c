/*
 * Reads and writes the history file: a fixed 1428-byte header of ten table slots, followed by the
 * entry bodies. ReadHistoryHeader decodes all ten slots whatever the count says. ReadHistoryEntry
 * reads one entry strictly, failing on any header fault. ReadWholeHistoryEntries instead salvages
 * every body that still looks whole. HistoryFileIsWhole compares the header with that salvage to
 * decide whether a save must first keep a copy. WriteHistoryFile fills the header and appends the
 * bodies in entry order.
 */
#include "core/HistoryFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/FileIo.h"

#include <algorithm>

namespace ir::core {

namespace {

constexpr std::string_view kSignature = "kavelostri";
// Ten signature bytes plus a length byte end at 11; bytes 11 to 15 are reserved.
constexpr std::size_t kSignatureCapacity = 10;
constexpr std::size_t kCountAt = 16;
constexpr std::size_t kMagicAt = 20;
constexpr std::size_t kSizeAt = 24;
constexpr std::size_t kOffsetsAt = 28;
// Each description takes 126 bytes, its capacity plus a length byte, so 68 + 10 × 126 = 1328.
// After the lengths, 1368 + 10 × 6 = 1428, the header size.
constexpr std::size_t kDescriptionsAt = 68;
constexpr std::size_t kLengthsAt = 1328;
constexpr std::size_t kStateBytesAt = 1368;

} // namespace

bool HistoryHeader::Valid(std::size_t fileSize) const {
    // The sign test comes before the cast, so a negative size field cannot wrap to a large
    // unsigned value and match.
    return Magic == kHistoryMagic && FileSize >= 0 && static_cast<std::size_t>(FileSize) == fileSize;
}

std::optional<HistoryHeader> ReadHistoryHeader(std::span<const std::uint8_t> file) {
    if (file.size() < kHistoryHeaderSize) return std::nullopt;
    const base::BinaryReader r(file);
    HistoryHeader h;
    h.Count = r.i32(kCountAt);
    h.Magic = r.i32(kMagicAt);
    h.FileSize = r.i32(kSizeAt);
    for (std::size_t i = 0; i < kHistoryMaxEntries; ++i) {
        h.Offsets[i] = r.i32(kOffsetsAt + 4 * i);
        h.Descriptions[i] = r.shortString(kDescriptionsAt + (kHistoryDescriptionCapacity + 1) * i,
                                          kHistoryDescriptionCapacity);
        h.Lengths[i] = r.i32(kLengthsAt + 4 * i);
        const auto state = r.bytes(kStateBytesAt + kHistoryStateBytes * i, kHistoryStateBytes);
        std::copy(state.begin(), state.end(), h.StateBytes[i].begin());
    }
    return h;
}

HistoryEntryResult ReadHistoryEntry(std::span<const std::uint8_t> file, std::int64_t entryIndex,
                                    HistoryEntry& entry) {
    const std::optional<HistoryHeader> header = ReadHistoryHeader(file);
    // Valid ignores the count, so the range 0 .. 10 is checked here as well.
    if (!header || !header->Valid(file.size()) || header->Count < 0 ||
        static_cast<std::size_t>(header->Count) > kHistoryMaxEntries)
        return HistoryEntryResult::InvalidHeader;
    if (entryIndex < 0 || entryIndex >= header->Count) return HistoryEntryResult::NoEntry;
    const auto i = static_cast<std::size_t>(entryIndex);
    const std::int32_t offset = header->Offsets[i];
    const std::int32_t length = header->Lengths[i];
    // The length is compared with the bytes left after offset, rather than adding offset and
    // length, so the sum cannot overflow.
    if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) > file.size() ||
        static_cast<std::size_t>(length) > file.size() - static_cast<std::size_t>(offset))
        return HistoryEntryResult::Damaged;
    const auto body = file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    entry.Description = header->Descriptions[i];
    entry.StateBytes = header->StateBytes[i];
    entry.Body.assign(body.begin(), body.end());
    return HistoryEntryResult::Ok;
}

HistoryEntryResult ReadHistoryEntry(const std::filesystem::path& fileName, std::int64_t i,
                                    HistoryEntry& entry) {
    const auto bytes = base::readFileBytes(fileName, kMaxHistoryBytes);
    if (!bytes) return HistoryEntryResult::Missing;
    return ReadHistoryEntry(*bytes, i, entry);
}

std::vector<HistoryEntry> ReadWholeHistoryEntries(std::span<const std::uint8_t> file) {
    std::vector<HistoryEntry> entries;
    const std::optional<HistoryHeader> header = ReadHistoryHeader(file);
    if (!header) return entries;
    // The count and the magic are trusted only together; past a trusted count (a count of 0 or
    // -1, a wrong magic) the tables are searched for entries that still look whole: a body of its
    // own after the header, overlapping no other, with a description.
    const std::size_t trusted =
        header->Magic != kHistoryMagic
            ? 0
            : std::min<std::size_t>(static_cast<std::size_t>(std::max(header->Count, 0)), kHistoryMaxEntries);
    std::vector<std::pair<std::int64_t, std::int64_t>> taken; // [begin, end) of the bodies kept
    for (std::size_t i = 0; i < kHistoryMaxEntries; ++i) {
        const std::int64_t offset = header->Offsets[i];
        const std::int64_t length = header->Lengths[i];
        // Bodies lie after the header; one that does not, or is cut off, is lost alone.
        if (offset < static_cast<std::int64_t>(kHistoryHeaderSize) || length < 0 ||
            offset + length > static_cast<std::int64_t>(file.size()))
            continue;
        // Trusted entries skip the overlap test but are still recorded in taken. For example, with
        // bodies [1428,1500) and [1500,1600) kept, an untrusted slot at 1550 of length 10 overlaps
        // and is dropped.
        if (i >= trusted) {
            const bool overlaps = std::any_of(taken.begin(), taken.end(), [&](const auto& body) {
                return offset < body.second && body.first < offset + length;
            });
            if (length == 0 || overlaps || header->Descriptions[i].empty()) continue;
        }
        taken.emplace_back(offset, offset + length);
        const auto body = file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
        HistoryEntry entry;
        entry.Description = header->Descriptions[i];
        entry.StateBytes = header->StateBytes[i];
        entry.Body.assign(body.begin(), body.end());
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool HistoryFileIsWhole(std::span<const std::uint8_t> file) {
    const std::optional<HistoryHeader> header = ReadHistoryHeader(file);
    if (!header || !header->Valid(file.size()) || header->Count < 0 ||
        static_cast<std::size_t>(header->Count) > kHistoryMaxEntries)
        return false;
    // Every counted entry whole, and none to be found past the count.
    return ReadWholeHistoryEntries(file).size() == static_cast<std::size_t>(header->Count) &&
           std::all_of(header->Offsets.begin(), header->Offsets.begin() + header->Count,
                       [&](std::int32_t at) { return at >= static_cast<std::int32_t>(kHistoryHeaderSize); });
}

std::vector<std::uint8_t> WriteHistoryFile(std::span<const HistoryEntry> entries) {
    // Entries beyond ten are left out.
    const std::size_t count = std::min(entries.size(), kHistoryMaxEntries);
    base::BinaryWriter w(kHistoryHeaderSize);
    w.shortString(0, kSignatureCapacity, kSignature);
    w.i32(kCountAt, static_cast<std::int32_t>(count));
    w.i32(kMagicAt, kHistoryMagic);
    for (std::size_t i = 0; i < count; ++i) {
        const HistoryEntry& entry = entries[i];
        // The offset is the writer's size before this body is appended, so the bodies follow the
        // header back to back in entry order.
        w.i32(kOffsetsAt + 4 * i, static_cast<std::int32_t>(w.size()));
        w.shortString(kDescriptionsAt + (kHistoryDescriptionCapacity + 1) * i, kHistoryDescriptionCapacity,
                      entry.Description);
        w.i32(kLengthsAt + 4 * i, static_cast<std::int32_t>(entry.Body.size()));
        w.bytes(kStateBytesAt + kHistoryStateBytes * i, entry.StateBytes);
        w.appendBytes(entry.Body);
    }
    // The size is written last, once all bodies are in, so it equals the final length that Valid
    // compares.
    w.i32(kSizeAt, static_cast<std::int32_t>(w.size()));
    return w.take();
}

} // namespace ir::core

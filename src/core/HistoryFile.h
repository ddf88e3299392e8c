#pragma once
// History files (data\History0.dat, data\History1.dat): the last ten programmed projects, newest
// first. Little-endian:
//   0 ShortString[10] "kavelostri" | 11 5 reserved | 16 i32 entry count, 0 .. 10
//   20 i32 magic 1411384 | 24 i32 file size | 28 10 x i32 offset of entry i's body
//   68 10 x ShortString[125] description of entry i | 1328 10 x i32 length of entry i's body
//   1368 10 x 6 state bytes of entry i (0 for new entries, carried otherwise)
//   1428 the bodies, entry 0 first: each a project text (GB18030)
// A header is valid when its size field is the file's size and its magic is right; slots past
// the count are not used.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kHistoryHeaderSize = 1428;
inline constexpr std::size_t kHistoryMaxEntries = 10;
inline constexpr std::int32_t kHistoryMagic = 1411384;
inline constexpr std::size_t kHistoryDescriptionCapacity = 125;
inline constexpr std::size_t kHistoryStateBytes = 6;
// Larger files are not read.
inline constexpr std::size_t kMaxHistoryBytes = 256u << 20;

using HistoryStateBytes = std::array<std::uint8_t, kHistoryStateBytes>;

struct HistoryEntry {
    std::string Description; // UTF-8, cut to 125 bytes of GB18030 when written
    HistoryStateBytes StateBytes{};
    std::vector<std::uint8_t> Body;

    bool operator==(const HistoryEntry&) const = default;
};

struct HistoryHeader {
    std::int32_t Count = 0;
    std::int32_t Magic = 0;
    std::int32_t FileSize = 0;
    std::array<std::int32_t, kHistoryMaxEntries> Offsets{};
    std::array<std::string, kHistoryMaxEntries> Descriptions{};
    std::array<std::int32_t, kHistoryMaxEntries> Lengths{};
    std::array<HistoryStateBytes, kHistoryMaxEntries> StateBytes{};

    // Size field and magic; says nothing about the count.
    bool Valid(std::size_t fileSize) const;
};

// nullopt when the data is shorter than a header.
std::optional<HistoryHeader> ReadHistoryHeader(std::span<const std::uint8_t> file);

enum class HistoryEntryResult {
    Ok,
    Missing,       // no file, or it cannot be read
    InvalidHeader, // short, wrong size field or magic, or a count outside 0 .. 10
    NoEntry,       // I is not below the count
    Damaged,       // the body starts beyond the end of the file or is cut short by it
};

HistoryEntryResult ReadHistoryEntry(std::span<const std::uint8_t> file, std::int64_t i, HistoryEntry& entry);
HistoryEntryResult ReadHistoryEntry(const std::filesystem::path& fileName, std::int64_t i,
                                    HistoryEntry& entry);

// Every entry of a history file whose body lies whole inside it, in order, also when the header's
// size field, count or magic is wrong or an entry between is damaged: what a save carries on.
// Past the count (all entries when the magic is wrong) an entry is taken only when its body lies
// after the header, is not empty, overlaps no entry taken before and it has a description. None
// when the file is shorter than a header.
std::vector<HistoryEntry> ReadWholeHistoryEntries(std::span<const std::uint8_t> file);
// A valid header whose counted entries all lie whole in the file and nothing to recover past them.
bool HistoryFileIsWhole(std::span<const std::uint8_t> file);

// A history file holding the first ten entries, in order.
std::vector<std::uint8_t> WriteHistoryFile(std::span<const HistoryEntry> entries);

} // namespace ir::core

#pragma once
// Protocol library files (data/sys02.lib, data/MyProtocol.lib) and the library entry list.
//
// The file is one zlib stream. Inflated, little-endian:
//   0 4 reserved | 4 i32 N | 8 ShortString[32] library name | 41 7 reserved
//   48 i64 total inflated size (this header included) | 56 24 reserved
//   80 N x 216 directory | then per entry: i32 (not used), format block of the directory's size
// Directory entry, 216 bytes:
//   0 u16 block size | 2 ShortString[31] chip name | 34 ShortString[128] note | 163 ShortString[32]
//   show flag | 196 4 reserved | 200 i32 | 204 i32 | 208 u8 category | 209 7 reserved
// Format block:
//   0 u16 L | 2 L bytes outline text | 2+L ProtocolRecord | per frame in outline order:
//   FrameRecord, then FieldRecord of each of its fields

#include "engine/ProtocolFormat.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::engine {

inline constexpr std::size_t kLibraryHeaderSize = 80;
inline constexpr std::size_t kDirectoryEntrySize = 216;
// Inflated libraries larger than this are refused as invalid.
inline constexpr std::size_t kMaxInflatedLibrary = 64u << 20;

enum class LibraryLoadResult : std::int16_t {
    Ok = 0,
    Missing = 1,
    SizeMismatch = 3, // the header's total size differs from the inflated size
    Invalid = 4,      // does not inflate, or a count, size or block does not fit the data
};

// Entry categories.
inline constexpr std::uint8_t kCategoryUser = 0;
inline constexpr std::uint8_t kCategorySystem = 1; // 1 and 2
inline constexpr std::uint8_t kCategorySystem2 = 2;
inline constexpr std::uint8_t kCategoryRunTime = 3;

// One library entry. The format lives on the heap so that its address survives the list growing
// (the decoder binds to a format by address).
struct LibraryEntry {
    std::unique_ptr<ProtocolFormat> format = std::make_unique<ProtocolFormat>();
    std::uint8_t category = kCategoryUser;
    bool singleDuration = false; // HasSingleDurationSymbol of the format
    std::string chipName;        // ShortString[31]
    std::string showFlag;        // "1" = listed by the protocol selector
};
using ProtocolList = std::vector<LibraryEntry>;

// Empties the library, then loads the file. On any failure the library stays empty.
LibraryLoadResult LoadProtocolLibrary(const std::filesystem::path& file, ProtocolList& library);
// Appends the file's entries with category 0 and empty chip name and show flag. On failure the
// library is left as it was.
LibraryLoadResult AppendProtocolLibrary(const std::filesystem::path& file, ProtocolList& library);
// The same on the file's bytes (the zlib stream).
LibraryLoadResult LoadProtocolLibraryBytes(std::span<const std::uint8_t> fileBytes, ProtocolList& library,
                                           bool append);
// The same on already inflated data.
LibraryLoadResult ParseProtocolLibrary(std::span<const std::uint8_t> inflated, ProtocolList& library,
                                       bool append);

void FreeProtocolLibrary(ProtocolList& library);

// Rebuilds the format from one block at the start of the data (bytes past the block are
// ignored). False when the block is damaged; the format is then cleared.
bool ReadFormatBlock(std::span<const std::uint8_t> block, ProtocolFormat& format);
// The format as one block. Throws std::length_error when the outline passes 65535 bytes.
std::vector<std::uint8_t> WriteFormatBlock(const ProtocolFormat& format);
// target becomes an unprepared copy of source.
void CloneFormat(const ProtocolFormat& source, ProtocolFormat& target);
// Appends a copy (the format cloned, the single-duration flag cleared); returns its index.
std::int32_t AppendLibraryEntry(const LibraryEntry& entry, ProtocolList& library);

// Index of the first entry whose protocol id matches (ASCII case ignored); -1 when none.
std::int32_t FindProtocolIn(const ProtocolList& library, std::string_view id);

// A plain copy of a format's tree for the GUI to show.
struct FormatTreeNode {
    std::string name;
    std::uint8_t level = 0;
    FormatNode::Record record;
    std::vector<FormatTreeNode> children;
};
// Replaces tree with the format's outline and copies of its records. False (tree holding only
// the outline) when the outline text does not give back the format's nodes.
bool FormatToTreeView(const ProtocolFormat& format, FormatTreeNode& tree);

// Writers for the data builder and tests (the program itself never writes libraries).
struct LibraryFileEntry {
    const ProtocolFormat* format = nullptr;
    std::string chipName;
    std::string noteText;
    std::string showFlag = "1";
    std::uint8_t category = kCategorySystem;
};
// The inflated library. Throws std::length_error when a block passes 65535 bytes.
std::vector<std::uint8_t> WriteProtocolLibrary(std::span<const LibraryFileEntry> entries,
                                               std::string_view libraryName);
// The file bytes of an inflated library.
std::vector<std::uint8_t> DeflateProtocolLibrary(std::span<const std::uint8_t> inflated);

} // namespace ir::engine

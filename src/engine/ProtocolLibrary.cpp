/*
 * Reads and writes protocol library files: a zlib stream that inflates to a header, a directory of
 * fixed-size entries and one format block per entry. Loading runs file, inflate,
 * ParseProtocolLibrary, parseInto, then ReadFormatBlock and Prepare for each entry. Writing runs
 * WriteFormatBlock for each format, WriteProtocolLibrary for the layout, then
 * DeflateProtocolLibrary. A format block is a length-prefixed outline in GB encoding, then the
 * protocol record, then each frame's record followed by its fields' records, in tree order.
 * Loading either replaces the library or appends user entries to it, and a failed parse adds no
 * entries.
 */
#include "engine/ProtocolLibrary.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Compression.h"
#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "engine/FormatQueries.h"

#include <stdexcept>
#include <system_error>

namespace ir::engine {

namespace {

// Block sizes are stored in a u16 directory field, so no block may pass this.
constexpr std::size_t kMaxBlockSize = 0xFFFF;
// The file is compressed, but stored deflate blocks and bytes after the stream make it a little
// larger than what it inflates to; anything far past the inflation cap is refused unread.
constexpr std::size_t kMaxLibraryFile = 2 * kMaxInflatedLibrary;

LibraryLoadResult parseInto(std::span<const std::uint8_t> inflated, ProtocolList& added, bool append) {
    const base::BinaryReader reader(inflated);
    // The header holds the entry count at byte 4, the library name at 8 and the inflated size as
    // an Int64 at 48; a stored size that differs from the data's size refuses the file.
    if (reader.size() < kLibraryHeaderSize) return LibraryLoadResult::Invalid;
    if (reader.i64(48) != static_cast<std::int64_t>(reader.size())) return LibraryLoadResult::SizeMismatch;
    const std::int32_t count = reader.i32(4);
    if (count < 0) return LibraryLoadResult::Invalid;
    const std::size_t entries = static_cast<std::size_t>(count);
    // Checked before anything is allocated for the entries: a count can claim billions.
    if (entries > (reader.size() - kLibraryHeaderSize) / kDirectoryEntrySize)
        return LibraryLoadResult::Invalid;

    // Reserving is bounded here, since the count was already checked against the bytes present.
    added.reserve(entries);
    // Blocks follow the directory back to back, in directory order, each after a 4-byte prefix.
    std::size_t offset = kLibraryHeaderSize + entries * kDirectoryEntrySize;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t dir = kLibraryHeaderSize + i * kDirectoryEntrySize;
        const std::size_t blockSize = reader.u16(dir);
        // The Int32 before each block carries nothing we use.
        if (!reader.has(offset, 4) || !reader.has(offset + 4, blockSize)) return LibraryLoadResult::Invalid;
        offset += 4;
        LibraryEntry entry;
        if (!ReadFormatBlock(reader.bytes(offset, blockSize), *entry.format))
            return LibraryLoadResult::Invalid;
        offset += blockSize;

        entry.singleDuration = HasSingleDurationSymbol(*entry.format);
        // Appended entries are user entries; their chip name and show flag are not read and stay
        // at their defaults.
        if (append) {
            entry.category = kCategoryUser;
        } else {
            // Directory fields: block size u16 at 0, chip name at 2 (31 bytes), note at 34 (128
            // bytes, not read here), show flag at 163 (32 bytes), category u8 at 208.
            entry.chipName = reader.shortString(dir + 2, 31);
            entry.showFlag = reader.shortString(dir + 163, 32);
            entry.category = reader.u8(dir + 208);
        }
        // Prepare runs only after ReadFormatBlock has set the records, because it reads the
        // protocol, frame and field data.
        entry.format->Prepare();
        added.push_back(std::move(entry));
    }
    return LibraryLoadResult::Ok;
}

LibraryLoadResult loadFile(const std::filesystem::path& file, ProtocolList& library, bool append) {
    // On replace the library is emptied first, so a missing or refused file leaves it empty.
    if (!append) FreeProtocolLibrary(library);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return LibraryLoadResult::Missing;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A size error is ignored here; the cap given to readFileBytes still bounds what is read.
    if (!ec && size > kMaxLibraryFile) return LibraryLoadResult::Invalid;
    const auto bytes = base::readFileBytes(file, kMaxLibraryFile);
    if (!bytes) return LibraryLoadResult::Missing;
    return LoadProtocolLibraryBytes(*bytes, library, append);
}

void buildTree(const FormatNode& node, FormatTreeNode& out) {
    out.name = node.name();
    out.level = node.level();
    out.record = node.record();
    out.children.clear();
    out.children.reserve(node.childCount());
    for (const auto& child : node.children())
        buildTree(*child, out.children.emplace_back());
}

} // namespace

LibraryLoadResult LoadProtocolLibrary(const std::filesystem::path& file, ProtocolList& library) {
    return loadFile(file, library, false);
}

LibraryLoadResult AppendProtocolLibrary(const std::filesystem::path& file, ProtocolList& library) {
    return loadFile(file, library, true);
}

LibraryLoadResult LoadProtocolLibraryBytes(std::span<const std::uint8_t> fileBytes, ProtocolList& library,
                                           bool append) {
    if (!append) FreeProtocolLibrary(library);
    const base::InflateResult inflated =
        base::inflateAll(fileBytes, base::ZFormat::Zlib, kMaxInflatedLibrary);
    if (!inflated.ok()) return LibraryLoadResult::Invalid;
    return ParseProtocolLibrary(inflated.data, library, append);
}

LibraryLoadResult ParseProtocolLibrary(std::span<const std::uint8_t> inflated, ProtocolList& library,
                                       bool append) {
    // Each entry point frees on replace, so a failed parse then leaves an empty library, while on
    // append the library stays as it was.
    if (!append) FreeProtocolLibrary(library);
    // Entries are collected apart so a damaged file adds nothing at all.
    ProtocolList added;
    LibraryLoadResult result;
    try {
        result = parseInto(inflated, added, append);
    } catch (const base::FormatError&) {
        result = LibraryLoadResult::Invalid;
    }
    if (result != LibraryLoadResult::Ok) return result;
    library.reserve(library.size() + added.size());
    for (LibraryEntry& entry : added)
        library.push_back(std::move(entry));
    return result;
}

void FreeProtocolLibrary(ProtocolList& library) {
    library.clear();
}

bool ReadFormatBlock(std::span<const std::uint8_t> block, ProtocolFormat& format) {
    format.Clear();
    try {
        const base::BinaryReader reader(block);
        // A u16 text length comes first, then that many bytes of outline in GB encoding, converted
        // to UTF-8 for LoadOutline.
        const std::size_t textLength = reader.u16(0);
        const auto text = reader.bytes(2, textLength);
        format.LoadOutline(base::gbToUtf8({reinterpret_cast<const char*>(text.data()), text.size()}));

        // The record bytes needed follow from the node counts the outline produced; checking them
        // all first refuses a short block before any record is set.
        std::size_t needed = 2 + textLength + kProtocolDataSize;
        for (const auto& frame : format.root().children())
            needed += kFrameDataSize + frame->childCount() * kFieldDataSize;
        if (needed > reader.size()) {
            format.Clear();
            return false;
        }

        std::size_t offset = 2 + textLength;
        format.root().setRecord(ReadProtocolData(reader, offset));
        offset += kProtocolDataSize;
        for (const auto& frame : format.root().children()) {
            frame->setRecord(ReadFrameData(reader, offset));
            offset += kFrameDataSize;
            for (const auto& field : frame->children()) {
                field->setRecord(ReadFieldData(reader, offset));
                offset += kFieldDataSize;
            }
        }
        return true;
    } catch (const base::FormatError&) {
        // Any failure leaves the format cleared rather than half-filled.
        format.Clear();
        return false;
    }
}

std::vector<std::uint8_t> WriteFormatBlock(const ProtocolFormat& format) {
    const std::string text = base::utf8ToGb(format.SaveOutline());
    // The length is stored as a u16, so a longer outline cannot be written.
    if (text.size() > 0xFFFF) throw std::length_error("outline text of a format block passes 65535 bytes");
    base::BinaryWriter writer;
    // This is the layout ReadFormatBlock reads: length, outline, protocol record, then each frame
    // record followed by its field records.
    writer.u16(0, static_cast<std::uint16_t>(text.size()));
    writer.bytes(2, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    std::size_t offset = 2 + text.size();
    WriteProtocolData(writer, offset, format.root().protocol());
    offset += kProtocolDataSize;
    for (const auto& frame : format.root().children()) {
        WriteFrameData(writer, offset, frame->frameData());
        offset += kFrameDataSize;
        for (const auto& field : frame->children()) {
            WriteFieldData(writer, offset, field->fieldData());
            offset += kFieldDataSize;
        }
    }
    return writer.take();
}

void CloneFormat(const ProtocolFormat& source, ProtocolFormat& target) {
    // Cloning onto itself would clear the source first, so it is skipped.
    if (&source == &target) return;
    // Only names and records are copied; the target's analysis is reset and needs Prepare before
    // use.
    target.Clear();
    FormatNode& root = target.root();
    root.setName(source.root().name());
    root.setRecord(source.root().record());
    for (const auto& frame : source.root().children()) {
        FormatNode* frameCopy = root.appendChild(frame->name());
        frameCopy->setRecord(frame->record());
        for (const auto& field : frame->children()) {
            FormatNode* fieldCopy = frameCopy->appendChild(field->name());
            fieldCopy->setRecord(field->record());
        }
    }
}

std::int32_t AppendLibraryEntry(const LibraryEntry& entry, ProtocolList& library) {
    LibraryEntry copy;
    // An entry without a format leaves the copy's own format untouched.
    if (entry.format != nullptr) CloneFormat(*entry.format, *copy.format);
    copy.category = entry.category;
    copy.chipName = entry.chipName;
    copy.showFlag = entry.showFlag;
    // singleDuration is not computed here, and the clone is not prepared.
    copy.singleDuration = false;
    library.push_back(std::move(copy));
    // The returned index is the new last position.
    return static_cast<std::int32_t>(library.size() - 1);
}

std::int32_t FindProtocolIn(const ProtocolList& library, std::string_view id) {
    // Ids match ignoring ASCII case; the first match wins, and -1 means none.
    const std::string wanted = base::toUpperAscii(id);
    for (std::size_t i = 0; i < library.size(); ++i) {
        const auto& format = library[i].format;
        if (format != nullptr && base::toUpperAscii(format->root().protocol().protocolId) == wanted)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool FormatToTreeView(const ProtocolFormat& format, FormatTreeNode& tree) {
    // The shown tree is built from the outline text, as the stored block is; a name that breaks
    // the outline (a line break in it) then shows up as a mismatch.
    ProtocolFormat outline;
    outline.LoadOutline(format.SaveOutline());
    const auto shown = outline.nodesInOrder();
    const auto source = format.nodesInOrder();
    // Levels are compared node by node in tree order; a name holding a line break produces extra
    // or shifted nodes and fails this test.
    bool matches = shown.size() == source.size();
    for (std::size_t i = 0; matches && i < shown.size(); ++i)
        matches = shown[i]->level() == source[i]->level();
    // Records are copied only on a match; otherwise the tree shows the outline's names with
    // default records.
    if (matches)
        for (std::size_t i = 0; i < shown.size(); ++i)
            shown[i]->setRecord(source[i]->record());
    tree = FormatTreeNode{};
    buildTree(outline.root(), tree);
    return matches;
}

std::vector<std::uint8_t> WriteProtocolLibrary(std::span<const LibraryFileEntry> entries,
                                               std::string_view libraryName) {
    // Blocks are built before the header because the header stores the total size they add up to.
    std::vector<std::vector<std::uint8_t>> blocks;
    blocks.reserve(entries.size());
    // The total is header + directory + (4 + block size) per entry, the value parseInto compares
    // with the inflated size.
    std::size_t total = kLibraryHeaderSize + entries.size() * kDirectoryEntrySize;
    for (const LibraryFileEntry& entry : entries) {
        if (entry.format == nullptr) throw std::invalid_argument("library entry without a format");
        blocks.push_back(WriteFormatBlock(*entry.format));
        if (blocks.back().size() > kMaxBlockSize) throw std::length_error("format block passes 65535 bytes");
        total += 4 + blocks.back().size();
    }
    // The count is stored as an Int32.
    if (entries.size() > static_cast<std::size_t>(INT32_MAX))
        throw std::length_error("too many library entries");

    base::BinaryWriter writer(kLibraryHeaderSize);
    writer.i32(4, static_cast<std::int32_t>(entries.size()));
    writer.shortString(8, 32, libraryName);
    writer.i64(48, static_cast<std::int64_t>(total));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t dir = kLibraryHeaderSize + i * kDirectoryEntrySize;
        // The directory slot is reserved before its fields are written at fixed offsets.
        writer.reserveTo(dir + kDirectoryEntrySize);
        writer.u16(dir, static_cast<std::uint16_t>(blocks[i].size()));
        writer.shortString(dir + 2, 31, entries[i].chipName);
        writer.shortString(dir + 34, 128, entries[i].noteText);
        writer.shortString(dir + 163, 32, entries[i].showFlag);
        writer.u8(dir + 208, entries[i].category);
    }
    for (const auto& block : blocks) {
        // Each block is preceded by an Int32 0.
        writer.appendI32(0);
        writer.appendBytes(block);
    }
    return writer.take();
}

std::vector<std::uint8_t> DeflateProtocolLibrary(std::span<const std::uint8_t> inflated) {
    // Zlib framing, the format LoadProtocolLibraryBytes inflates.
    return base::deflateAll(inflated, base::ZFormat::Zlib);
}

} // namespace ir::engine

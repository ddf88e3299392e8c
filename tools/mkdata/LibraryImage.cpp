/*
 * Converts between the in-memory source of a protocol library and its inflated file image.
 * BuildLibraryImage lets engine::WriteProtocolLibrary lay out the header, the directory and the
 * format blocks. It then writes over that layout the fields the engine writer is not given:
 * reserved header ranges, two values and reserved bytes per directory entry, and the 4-byte prefix
 * of each block. ReadLibraryImage walks the same layout the other way, keeping those bytes and
 * parsing each block with engine::ReadFormatBlock.
 */
#include "LibraryImage.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <algorithm>

namespace ir::mkdata {

namespace {

using engine::kDirectoryEntrySize;
using engine::kLibraryHeaderSize;

// Header offsets: the library name, and the 64-bit total size, which must equal the image length.
constexpr std::size_t kNameOffset = 8;
constexpr std::size_t kTotalSizeOffset = 48;
// Offsets inside one directory entry, counted from its start; the entry's first two bytes hold its
// block size.
constexpr std::size_t kDirChipName = 2;
constexpr std::size_t kDirNote = 34;
constexpr std::size_t kDirShow = 163;
constexpr std::size_t kDirReserved196 = 196;
constexpr std::size_t kDirValue1 = 200;
constexpr std::size_t kDirValue2 = 204;
constexpr std::size_t kDirCategory = 208;
constexpr std::size_t kDirReserved209 = 209;

template <std::size_t N>
std::array<std::uint8_t, N> readBytes(const base::BinaryReader& r, std::size_t offset) {
    std::array<std::uint8_t, N> out{};
    const auto b = r.bytes(offset, N);
    std::copy(b.begin(), b.end(), out.begin());
    return out;
}

} // namespace

std::vector<std::uint8_t> BuildLibraryImage(const LibrarySource& library) {
    std::vector<engine::LibraryFileEntry> files;
    files.reserve(library.entries.size());
    for (const EntrySource& entry : library.entries)
        files.push_back(
            {entry.format.get(), entry.dirChipName, entry.dirNote, entry.dirShow, entry.dirCategory});
    std::vector<std::uint8_t> image;
    try {
        image = engine::WriteProtocolLibrary(files, library.name);
    } catch (const std::length_error& e) {
        throw LibraryImageError(e.what());
    }

    base::BinaryWriter w;
    // The engine's image is copied first, so the writes below replace bytes in place. The reserved
    // header ranges are 0..3, 41..47 and 56..79, around the count at 4, the name at 8 and the
    // total size at 48.
    w.bytes(0, image);
    w.bytes(0, library.reserved0);
    w.bytes(41, library.reserved41);
    w.bytes(56, library.reserved56);
    const base::BinaryReader r(image);
    // Blocks follow the directory back to back, each a 4-byte prefix followed by the number of
    // bytes stored at the start of its directory entry. With block sizes 100 and 40, for example,
    // the second block starts 104 bytes after the first.
    std::size_t block = kLibraryHeaderSize + library.entries.size() * kDirectoryEntrySize;
    for (std::size_t i = 0; i < library.entries.size(); ++i) {
        const EntrySource& entry = library.entries[i];
        const std::size_t dir = kLibraryHeaderSize + i * kDirectoryEntrySize;
        w.bytes(dir + kDirReserved196, entry.dirReserved196);
        w.i32(dir + kDirValue1, entry.dirValue1);
        w.i32(dir + kDirValue2, entry.dirValue2);
        w.bytes(dir + kDirReserved209, entry.dirReserved209);
        w.i32(block, entry.blockPrefix);
        // Sizes are read from the engine's image, not from w, so the overlays cannot shift later
        // blocks.
        block += 4 + r.u16(dir);
    }
    // A write past the end of the engine's image would grow w, so a size mismatch shows that this
    // walk and the engine's layout disagree.
    if (w.size() != image.size())
        throw LibraryImageError("library writer and directory disagree on block sizes");
    return w.take();
}

LibrarySource ReadLibraryImage(std::span<const std::uint8_t> inflated) {
    LibrarySource library;
    try {
        const base::BinaryReader r(inflated);
        r.require(0, kLibraryHeaderSize);
        // The stored total must equal the inflated length exactly, so data with too few or too
        // many bytes is refused before any entry is read.
        if (r.i64(kTotalSizeOffset) != static_cast<std::int64_t>(r.size()))
            throw LibraryImageError("the size in the header differs from the inflated size");
        const std::int32_t count = r.i32(4);
        // Capping the count at the number of directory entries that fit after the header keeps a
        // wild count from driving the loop; any later overrun surfaces as base::FormatError below.
        if (count < 0 ||
            static_cast<std::size_t>(count) > (r.size() - kLibraryHeaderSize) / kDirectoryEntrySize)
            throw LibraryImageError("the entry count does not fit the data");
        library.name = r.shortString(kNameOffset, 32);
        library.reserved0 = readBytes<4>(r, 0);
        library.reserved41 = readBytes<7>(r, 41);
        library.reserved56 = readBytes<24>(r, 56);

        std::size_t block = kLibraryHeaderSize + static_cast<std::size_t>(count) * kDirectoryEntrySize;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::size_t dir = kLibraryHeaderSize + static_cast<std::size_t>(i) * kDirectoryEntrySize;
            EntrySource entry;
            // The read widths are 31 bytes for the chip name, 128 for the note and 32 for the show
            // text.
            entry.dirChipName = r.shortString(dir + kDirChipName, 31);
            entry.dirNote = r.shortString(dir + kDirNote, 128);
            entry.dirShow = r.shortString(dir + kDirShow, 32);
            entry.dirCategory = r.u8(dir + kDirCategory);
            entry.dirValue1 = r.i32(dir + kDirValue1);
            entry.dirValue2 = r.i32(dir + kDirValue2);
            entry.dirReserved196 = readBytes<4>(r, dir + kDirReserved196);
            entry.dirReserved209 = readBytes<7>(r, dir + kDirReserved209);
            entry.blockPrefix = r.i32(block);
            const std::size_t blockSize = r.u16(dir);
            // Each block is parsed into the entry's format, starting after its 4-byte prefix; i +
            // 1 numbers the blocks from 1 in the message.
            if (!engine::ReadFormatBlock(r.bytes(block + 4, blockSize), *entry.format))
                throw LibraryImageError("format block " + std::to_string(i + 1) + " is damaged");
            block += 4 + blockSize;
            library.entries.push_back(std::move(entry));
        }
    } catch (const base::FormatError&) {
        // Any read past the data, whether in the header, the directory or a block, ends here with
        // this one message.
        throw LibraryImageError("the library ends inside its directory or a format block");
    }
    return library;
}

} // namespace ir::mkdata

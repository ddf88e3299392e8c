#pragma once
// Reads entries of a ZIP archive held in memory: stored and deflated entries on one disk, no ZIP64,
// no encryption. Enough for sigrok session files; anything else is refused, never guessed at.
//
// Layout (little-endian), found from the end of the archive:
//   End of central directory: 22 bytes + comment, the last one in the file.
//      0 u32 signature 0x06054b50    4 u16 this disk          6 u16 the directory's disk
//      8 u16 entries on this disk   10 u16 entries in all     12 u32 directory size
//     16 u32 directory offset       20 u16 comment length
//   Central directory record: 46 bytes + name + extra + comment, one per entry.
//      0 u32 signature 0x02014b50    8 u16 flags  10 u16 method  16 u32 crc-32
//     20 u32 compressed size        24 u32 size   28 u16 name length  30 u16 extra length
//     32 u16 comment length         34 u16 disk   42 u32 local header offset
//   Local header: 30 bytes + name + extra, then the entry's data.
//      0 u32 signature 0x04034b50    8 u16 method  26 u16 name length  28 u16 extra length
// Sizes and crc are taken from the central directory: the local copies are zero when an entry was
// written with a data descriptor (flag bit 3).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::testsupport {

enum class ZipError { None, NotZip, Corrupt, Unsupported, NotFound, TooLarge, BadCrc };

const char* zipErrorName(ZipError error);

struct ZipEntry {
    std::string name; // as stored, no decoding
    std::uint16_t flags = 0;
    std::uint16_t method = 0; // 0 stored, 8 deflated
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t localHeaderOffset = 0;
};

class ZipReader {
  public:
    // Reads the central directory; on failure entries() is empty. The archive's bytes must outlive
    // the reader.
    ZipError open(std::span<const std::uint8_t> archive);

    const std::vector<ZipEntry>& entries() const { return entries_; }
    const ZipEntry* find(std::string_view name) const;

    // The entry's bytes, checked against its size and crc-32; out is empty on failure. TooLarge when
    // the entry's size passes maxBytes.
    ZipError read(const ZipEntry& entry, std::vector<std::uint8_t>& out, std::size_t maxBytes) const;
    ZipError read(std::string_view name, std::vector<std::uint8_t>& out, std::size_t maxBytes) const;

  private:
    std::span<const std::uint8_t> archive_;
    std::vector<ZipEntry> entries_;
};

} // namespace ir::testsupport

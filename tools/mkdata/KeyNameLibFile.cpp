/*
 * Packs key names into fixed 14-byte records, one after another, with the base binary writer's
 * short-string fields, and reads them back the same way.
 */
#include "KeyNameLibFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

namespace ir::mkdata {

namespace {

// One byte of each entry goes to the length, which leaves 13 for the name.
constexpr std::size_t kNameCapacity = kKeyNameLibEntrySize - 1;

} // namespace

std::vector<std::uint8_t> WriteKeyNameLib(const std::vector<std::string>& names) {
    base::BinaryWriter out(names.size() * kKeyNameLibEntrySize);
    for (std::size_t i = 0; i < names.size(); ++i)
        out.shortString(i * kKeyNameLibEntrySize, kNameCapacity, names[i]);
    return out.take();
}

std::vector<std::string> ReadKeyNameLib(std::span<const std::uint8_t> file) {
    const base::BinaryReader in(file);
    std::vector<std::string> names;
    // The bound stops before a trailing partial entry: a 30-byte file gives two names, at offsets
    // 0 and 14.
    for (std::size_t offset = 0; offset + kKeyNameLibEntrySize <= file.size(); offset += kKeyNameLibEntrySize)
        names.push_back(in.shortString(offset, kNameCapacity));
    return names;
}

} // namespace ir::mkdata

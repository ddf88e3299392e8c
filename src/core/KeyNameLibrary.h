#pragma once
// data/keynameLib.dat: the key names the user has saved for any model, offered for quick entry.
// No header; 14-byte entries, each a length byte and 13 bytes of GB18030 text. The entry count
// is the file length divided by 14 (a trailing partial entry is ignored). The file is rewritten
// whole; the bytes after a name are written as zeros.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kKeyNameLibCapacity = 13;
inline constexpr std::size_t kKeyNameLibEntrySize = 1 + kKeyNameLibCapacity;
inline constexpr const char* kKeyNameLibFile = "data\\keynameLib.dat";

std::vector<std::string> ReadKeyNameLib(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> WriteKeyNameLib(const std::vector<std::string>& names);

class KeyNameLibrary {
  public:
    explicit KeyNameLibrary(std::filesystem::path appFolder) : appFolder_(std::move(appFolder)) {}

    std::filesystem::path file() const;
    // A missing file gives an empty library; so does one that cannot be read, which save() then
    // leaves alone.
    void load();
    // False when the file could not be written or was not readable (the old one is then untouched).
    bool save();

    const std::vector<std::string>& names() const { return names_; }
    bool changed() const { return changed_; }
    // Some entry equals name without regard to case.
    bool contains(std::string_view name) const;
    // Appends the name in upper case, cut to 13 bytes, unless the library holds it.
    void add(std::string_view name);
    // Indexes of the entries that are not blank and, when search (trimmed, any case) is given,
    // contain it.
    std::vector<std::size_t> filter(std::string_view search) const;

  private:
    std::filesystem::path appFolder_;
    std::vector<std::string> names_;
    bool changed_ = false;
    bool unreadable_ = false;
};

} // namespace ir::core

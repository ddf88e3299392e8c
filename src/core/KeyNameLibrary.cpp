/*
 * Converts the key-name library between its fixed-size file entries and a list of strings, and
 * keeps that list in memory between load and save. load replaces the list and records whether an
 * existing file failed to read; save then refuses to write. Both reset changed_, which add sets.
 * contains, add and filter compare names in ASCII upper case, so every lookup ignores case.
 */
#include "core/KeyNameLibrary.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/FileIo.h"
#include "base/PathResolver.h"
#include "base/TextCodec.h"
#include "base/TextTrim.h"
#include "core/KeyCareFile.h"

#include <algorithm>

namespace ir::core {

std::vector<std::string> ReadKeyNameLib(std::span<const std::uint8_t> file) {
    const base::BinaryReader r(file);
    // Integer division drops a trailing partial entry: 30 bytes give 30 / 14 = 2 names, and bytes
    // 28 and 29 are never read.
    std::vector<std::string> names(file.size() / kKeyNameLibEntrySize);
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = r.shortString(i * kKeyNameLibEntrySize, kKeyNameLibCapacity);
    return names;
}

std::vector<std::uint8_t> WriteKeyNameLib(const std::vector<std::string>& names) {
    base::BinaryWriter w(names.size() * kKeyNameLibEntrySize);
    for (std::size_t i = 0; i < names.size(); ++i)
        w.shortString(i * kKeyNameLibEntrySize, kKeyNameLibCapacity, names[i]);
    return w.take();
}

std::filesystem::path KeyNameLibrary::file() const {
    return base::PathResolver(appFolder_).resolve(kKeyNameLibFile);
}

void KeyNameLibrary::load() {
    const auto bytes = base::readFileBytes(file());
    names_ = bytes ? ReadKeyNameLib(*bytes) : std::vector<std::string>{};
    std::error_code ec;
    // Only a file that exists yet gave no bytes counts as unreadable; a missing file leaves the
    // flag false, so save can create it. The error_code overload reports failure as false instead
    // of throwing.
    unreadable_ = !bytes && std::filesystem::exists(file(), ec);
    changed_ = false;
}

bool KeyNameLibrary::save() {
    if (unreadable_) return false;
    std::error_code ec;
    // A failure here is ignored; the write below then fails and save returns false.
    std::filesystem::create_directories(file().parent_path(), ec);
    if (!base::writeFileAtomic(file(), WriteKeyNameLib(names_))) return false;
    // Cleared only after a successful write, so a failed save leaves the change pending.
    changed_ = false;
    return true;
}

bool KeyNameLibrary::contains(std::string_view name) const {
    const std::string upper = base::toUpperAscii(name);
    return std::any_of(names_.begin(), names_.end(),
                       [&](const std::string& n) { return base::toUpperAscii(n) == upper; });
}

void KeyNameLibrary::add(std::string_view name) {
    // Compared as it would be stored, so a long name is not appended again on every save.
    std::string entry = CutShortString(base::toUpperAscii(name), kKeyNameLibCapacity);
    // The first check finds the name as given; the second finds its stored, upper-case and cut
    // form.
    if (contains(name) || contains(entry)) return;
    names_.push_back(std::move(entry));
    changed_ = true;
}

std::vector<std::size_t> KeyNameLibrary::filter(std::string_view search) const {
    const std::string key = base::toUpperAscii(base::Trim(search, base::kSpaceTab));
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::string_view name = base::Trim(names_[i], base::kSpaceTab);
        if (name.empty()) continue;
        // A blank search keeps every non-blank entry; otherwise the match is a substring test on
        // the upper-cased, trimmed entry.
        if (!key.empty() && base::toUpperAscii(name).find(key) == std::string::npos) continue;
        out.push_back(i);
    }
    return out;
}

} // namespace ir::core

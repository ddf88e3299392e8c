/*
 * Reads and writes the key-name groups of data/keyname.ini and the per-model KeyCare alias
 * records, and answers name lookups over both. LoadKeyNames replaces KeyNameGroups from the folder
 * it is given; LoadKeyCare replaces KeyCareItems from the model's file or, without one, builds
 * them from the model record and then merges the generic file's aliases. KeyCare and model files
 * are found through appFolder(). Lookups trim ASCII whitespace where noted and ignore ASCII case.
 */
#include "core/KeyNameStore.h"

#include "base/FileIo.h"
#include "base/IniFile.h"
#include "base/PathResolver.h"
#include "base/TextCodec.h"
#include "core/ModelStore.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <map>
#include <optional>

namespace ir::core {

namespace {

constexpr const char* kKeyNameFile = "data\\keyname.ini";
constexpr const char* kOptionSection = "option";
// KeyCare files hold 124 records in practice; anything near this is not one.
constexpr std::size_t kMaxKeyCareBytes = 16u << 20;

// "0", "17": the index the text names; nullopt for anything else ("07", "+1", " 1").
std::optional<std::int64_t> CanonicalIndex(std::string_view text) {
    // At most 10 digits keeps the value below ten billion, so the loop cannot overflow an int64.
    // Rejecting a leading zero stops "07" and "7" from naming the same index; "17" gives 1 * 10 +
    // 7 = 17.
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool ReadKeyCare(const std::filesystem::path& file, KeyCareEntries& items) {
    const auto bytes = base::readFileBytes(file, kMaxKeyCareBytes);
    // False both when the bytes cannot be read and when the KeyCare format is rejected.
    return bytes && ReadKeyCareFile(*bytes, items) == KeyCareResult::Ok;
}

} // namespace

std::filesystem::path KeyNameStore::appFolder() const {
    // An explicit folder wins; with neither a folder nor a state the result is an empty path.
    return appFolder_.empty() && core_ != nullptr ? core_->AppPath : appFolder_;
}

void KeyNameStore::LoadKeyNames(const std::filesystem::path& folder) {
    KeyNameGroups.clear();
    base::IniFile ini;
    if (!ini.load(base::PathResolver(folder).resolve(kKeyNameFile))) return;
    // A missing count reads as 0, so no key passes the index test and no group is made. With count
    // 2, keys "0", "1" and "5" give two names; "5" is dropped.
    const std::int32_t count = ini.readInteger(kOptionSection, "count", 0);
    // Only the keys that exist can name a group, so they are visited instead of 0 .. count-1
    // (a count of two billion must not mean two billion look-ups). The first entry of a name wins.
    std::map<std::int64_t, std::string> names;
    for (const auto& [key, value] : ini.sectionEntries(kOptionSection)) {
        const auto index = CanonicalIndex(key);
        if (index && *index < count) names.emplace(*index, value);
    }
    // The map yields names in index order, not file order, and gaps close up: keys "0" and "3"
    // become groups 0 and 1.
    for (const auto& [index, name] : names) {
        KeyNameGroup group;
        group.GroupName = engine::TrimAscii(name);
        // A blank name is dropped, which also shifts the indexes of later groups.
        if (group.GroupName.empty()) continue;
        for (std::size_t c = 0; c < kKeyNameColumns; ++c)
            group.KeyNames[c] = ini.readString(group.GroupName, std::to_string(c));
        KeyNameGroups.push_back(std::move(group));
    }
}

bool KeyNameStore::SaveKeyNames(const std::filesystem::path& folder) const {
    const std::filesystem::path file = base::PathResolver(folder).resolve(kKeyNameFile);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    base::IniFile ini;
    // Each write is chained with &&, so after the first failure no further entry is written.
    bool ok = ini.writeInteger(kOptionSection, "count", static_cast<std::int32_t>(KeyNameGroups.size()));
    for (std::size_t i = 0; i < KeyNameGroups.size(); ++i) {
        const KeyNameGroup& group = KeyNameGroups[i];
        // The option entry keeps the untrimmed name while the section uses the trimmed one;
        // LoadKeyNames trims the name it reads back, so the two still meet on reload.
        ok = ok && ini.writeString(kOptionSection, std::to_string(i), group.GroupName);
        for (std::size_t c = 0; c < kKeyNameColumns; ++c)
            if (!group.KeyNames[c].empty())
                ok = ok && ini.writeString(engine::TrimAscii(group.GroupName), std::to_string(c),
                                           group.KeyNames[c]);
    }
    return ok && ini.saveAs(file);
}

std::string KeyNameStore::GetKeyName(std::int64_t group, std::int64_t column) const {
    // Negative values are refused first, so the unsigned comparison with the size cannot misread
    // them.
    if (group < 0 || static_cast<std::uint64_t>(group) >= KeyNameGroups.size()) return {};
    if (column < 0 || static_cast<std::uint64_t>(column) >= kKeyNameColumns) return {};
    return KeyNameGroups[static_cast<std::size_t>(group)].KeyNames[static_cast<std::size_t>(column)];
}

std::int32_t KeyNameStore::IndexOfKeyNameGroup(std::string_view text) const {
    for (std::size_t i = 0; i < KeyNameGroups.size(); ++i)
        if (text.find(base::toUpperAscii(KeyNameGroups[i].GroupName)) != std::string_view::npos)
            return static_cast<std::int32_t>(i);
    return -1;
}

bool KeyNameStore::IsKeyNameInColumn(std::string_view keyName, std::int64_t column) const {
    if (engine::TrimAscii(keyName).empty()) return false;
    if (column < 0 || static_cast<std::uint64_t>(column) >= kKeyNameColumns) return false;
    return std::any_of(KeyNameGroups.begin(), KeyNameGroups.end(), [&](const KeyNameGroup& group) {
        return base::equalsIgnoreAsciiCase(group.KeyNames[static_cast<std::size_t>(column)], keyName);
    });
}

void KeyNameStore::LoadKeyCare(std::int64_t modelId) {
    const std::filesystem::path file = base::PathResolver(appFolder()).resolve(KeyCareFileName(modelId));
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        // A damaged file keeps the records of the model loaded before.
        ReadKeyCare(file, KeyCareItems);
        return;
    }
    // Building comes first because merging only adds aliases to records already present. When the
    // model is not found, KeyCareItems keep their previous records and the merge applies to those.
    BuildKeyCareFromModel(modelId);
    MergeGenericKeyCare();
}

bool KeyNameStore::SaveKeyCare(const KeyCareEntries& items, std::int64_t modelId) const {
    const std::filesystem::path file = base::PathResolver(appFolder()).resolve(KeyCareFileName(modelId));
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    return base::writeFileAtomic(file, WriteKeyCareFile(items));
}

void KeyNameStore::BuildKeyCareFromModel(std::int64_t modelId) {
    ModelStore models;
    models.setAppFolder(appFolder());
    ModelRecord rec;
    if (!models.FindModelById(rec, modelId)) return;
    // One record per key entry of the model record, in its order.
    KeyCareEntries items(rec.KeyEntryCount);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ModelKeyEntry& key = rec.Keys[i];
        // The field holds the KeyID plus one, so a stored 1 gives KeyId 0.
        items[i].KeyId = static_cast<std::uint8_t>(key.DefaultKeyIdPlus1 - 1);
        items[i].Names[0] = CutShortString(key.Name, kKeyCareNameCapacity);
    }
    KeyCareItems = std::move(items);
}

void KeyNameStore::MergeGenericKeyCare() {
    KeyCareEntries generic;
    // A missing or rejected generic file merges nothing.
    if (!ReadKeyCare(base::PathResolver(appFolder()).resolve(kGenericKeyCareFile), generic)) return;
    for (const KeyCareEntry& record : generic)
        MergeKeyCareItem(record);
}

void KeyNameStore::MergeKeyCareItem(const KeyCareEntry& record) {
    // Only the first record with the same KeyId receives the aliases.
    const auto target = std::find_if(KeyCareItems.begin(), KeyCareItems.end(),
                                     [&](const KeyCareEntry& item) { return item.KeyId == record.KeyId; });
    if (target == KeyCareItems.end()) return;
    // Writing starts at slot 1 so name 0 is kept, and skipped aliases close up. Target name 0
    // "vol+" with aliases "", "Vol+", "VOLUME+" puts "VOLUME+" in slot 1; slots past the last one
    // written keep their old names.
    std::size_t slot = 1;
    for (std::size_t k = 1; k < kKeyCareNames; ++k) {
        const std::string& alias = record.Names[k];
        if (engine::TrimAscii(alias).empty() || base::equalsIgnoreAsciiCase(alias, target->Names[0]))
            continue;
        target->Names[slot++] = CutShortString(alias, kKeyCareNameCapacity);
    }
}

std::int32_t KeyNameStore::FindKeyCareItem(std::string_view searchText) const {
    const std::string text = engine::TrimAscii(searchText);
    if (text.empty()) return -1;
    // Name 0 is searched across all records first, so a primary-name match in a later record beats
    // an alias match in an earlier one.
    for (std::size_t i = 0; i < KeyCareItems.size(); ++i)
        if (base::equalsIgnoreAsciiCase(KeyCareItems[i].Names[0], text)) return static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < KeyCareItems.size(); ++i) {
        const auto& names = KeyCareItems[i].Names;
        if (std::any_of(names.begin() + 1, names.end(),
                        [&](const std::string& alias) { return base::equalsIgnoreAsciiCase(alias, text); }))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool KeyNameStore::IsNameInKeyCareItem(std::string_view text, std::int64_t index) const {
    if (index < 0 || static_cast<std::uint64_t>(index) >= KeyCareItems.size()) return false;
    const auto& names = KeyCareItems[static_cast<std::size_t>(index)].Names;
    // Name 0 counts too, and text is compared untrimmed.
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return base::equalsIgnoreAsciiCase(name, text); });
}

bool KeyNameStore::KeyNamesMatch(std::string_view left, std::string_view right) const {
    const std::string a = engine::TrimAscii(left);
    const std::string b = engine::TrimAscii(right);
    if (a.empty() || b.empty()) return false;
    if (base::equalsIgnoreAsciiCase(a, b)) return true;
    const std::int32_t index = FindKeyCareItem(a);
    // Returns true when a is an alias of record 3 and b is that record's name 0, for example.
    return index >= 0 && IsNameInKeyCareItem(b, index);
}

void KeyNameStore::reset() {
    KeyNameGroups.clear();
    KeyCareItems.clear();
    // With the folder cleared, appFolder() falls back to the state's AppPath.
    appFolder_.clear();
}

} // namespace ir::core

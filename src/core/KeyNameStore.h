#pragma once
// The two name tables that match keys of different sources to the keys of a remote model:
// the key-name groups of data/keyname.ini (one column per KeyID, one row per group such as an
// appliance family) and the alias records of the current model (KeyCare files).
//
// data/keyname.ini: [option] count = N, keys "0" .. N-1 = group names; one section per group,
// named by the trimmed group name, with keys "0" .. "85" = the key names of the columns.

#include "core/CoreState.h"
#include "core/KeyCareFile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kKeyNameColumns = 86;

struct KeyNameGroup {
    std::string GroupName;
    std::array<std::string, kKeyNameColumns> KeyNames{}; // column 0 .. 85
    bool operator==(const KeyNameGroup&) const = default;
};
using KeyNameGroupList = std::vector<KeyNameGroup>;

class KeyNameStore {
  public:
    KeyNameStore() = default;
    explicit KeyNameStore(const CoreState& core) : core_(&core) {}

    KeyNameGroupList KeyNameGroups;
    // One record per key entry of the current model, in the model record's entry order.
    KeyCareEntries KeyCareItems;

    // The program folder of the KeyCare files and data/model.RMF; empty (the default) = the AppPath of the
    // state given at construction, if any.
    void setAppFolder(std::filesystem::path folder) { appFolder_ = std::move(folder); }
    std::filesystem::path appFolder() const;

    // Fills KeyNameGroups from Folder/data/keyname.ini; a missing file leaves no groups.
    void LoadKeyNames(const std::filesystem::path& folder);
    // Writes KeyNameGroups as Folder/data/keyname.ini (atomically); false when it cannot be written.
    bool SaveKeyNames(const std::filesystem::path& folder) const;

    // Empty when Group is not a group index or Column is outside 0 .. 85.
    std::string GetKeyName(std::int64_t group, std::int64_t column) const;
    // First group whose upper-case name occurs in Text (Text is expected in upper case); -1 when none.
    std::int32_t IndexOfKeyNameGroup(std::string_view text) const;
    // Some group's name of that column equals Name without regard to case; false for a blank Name.
    bool IsKeyNameInColumn(std::string_view name, std::int64_t column) const;

    // The model's KeyCare file, or when it is missing the model's own key names with the generic
    // aliases merged in (not written back). A file whose size field is wrong changes nothing.
    void LoadKeyCare(std::int64_t modelId);
    // False when the file cannot be written (the previous file is then untouched).
    bool SaveKeyCare(const KeyCareEntries& items, std::int64_t modelId) const;
    void BuildKeyCareFromModel(std::int64_t modelId);
    void MergeGenericKeyCare();
    void MergeKeyCareItem(const KeyCareEntry& record);

    // First record whose name 0 equals the trimmed Text, else the first with such an alias;
    // -1 when none or Text is blank. Case is ignored.
    std::int32_t FindKeyCareItem(std::string_view text) const;
    bool IsNameInKeyCareItem(std::string_view text, std::int64_t index) const;
    // One-sided: A is looked up in the aliases, B is compared with the record found.
    bool KeyNamesMatch(std::string_view a, std::string_view b) const;

    void reset();

  private:
    std::filesystem::path appFolder_;
    const CoreState* core_ = nullptr;
};

} // namespace ir::core

#pragma once
// Which key of ours a collection key is: its KeyID (the key-name column) on a device type.
//
// data-src/factory/keynames.txt maps collection key names to our names:
//   [keys]
//   Vol_up      VOL+            the collection's name, then one or more of our names; the first
//   Preset_up   TUNE+ CH+       that names a key of the device type is taken
// Names compare in upper case with "_" read as a blank and runs of blanks as one. A name the table
// does not list is taken as our name itself ("Power", "Vol up").
//
// Our name N names KeyID k on a device type when, in the key-name group the program names that
// device type's keys with (the first group whose name occurs in the type, else group 0):
// - column k is N (the first such column), or
// - N is a name of the generic alias record of KeyID k and column k still holds a name of that
//   record: a group that gives column k another key (AUDIO's TUNE+ on the CH+ column) is not
//   overridden through an alias.

#include "KeyNameSources.h"
#include "core/KeyNameStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::mkdata {

// Upper case, "_" as a blank, blanks trimmed and runs of them as one.
std::string NormalizedKeyName(std::string_view name);

struct KeyNameRow {
    std::string collectionName; // normalized
    std::vector<std::string> ourNames;
    std::int32_t line = 0;
};

class FactoryKeyNames {
  public:
    // Throws DataSourceError for a malformed table, a collection name given twice or one of our
    // names that no group column and no alias record holds.
    FactoryKeyNames(const KeyNameSources& names, std::string_view tableText, const std::string& tableFile);

    // The KeyID of the collection key on the device type (its name as remote.db stores it);
    // nullopt when it names no key there.
    std::optional<std::uint8_t> keyIdOf(std::string_view collectionName, std::string_view deviceType) const;
    // The index of the group the program names the device type's keys with.
    std::int32_t groupOf(std::string_view deviceType) const;

  private:
    std::optional<std::uint8_t> keyIdInGroup(const std::string& ourName, std::size_t group) const;

    KeyNameSources names_;
    core::KeyNameStore store_; // for the program's own choice of group
    std::vector<KeyNameRow> rows_;
};

} // namespace ir::mkdata

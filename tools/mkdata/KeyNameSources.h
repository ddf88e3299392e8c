#pragma once
// The key-name sources (data-src/keynames):
//
// groups.txt: one [group NAME] per key-name group of data/keyname.ini, in file order; entries
//   "column = name" for columns 0 .. 85 ("-" leaves a column empty); "like = OTHER" starts the
//   group as a copy of the group OTHER (given anywhere in the file), the columns then change it.
// aliases.txt: [aliases], one row per generic KeyCare record: the KeyID, the main name, then up to
//   31 other names the key is known by (14 bytes each in GB18030).
// macfixed.txt: one [macro KEYID] per macro key (key id 57 .. 64) whose steps are fixed; rows
//   "step name protocol parameters..." with step 1 .. 5 and hexadecimal parameters.

#include "CodeSetText.h"
#include "core/KeyCareFile.h"
#include "core/KeyNameStore.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ir::mkdata {

struct KeyNameSources {
    core::KeyNameGroupList groups;
    core::KeyCareEntries aliases;
    std::vector<CodeSetKey> macroSteps; // key index = macro key id - 57 + 8 x (step - 1)
};

// Throws DataSourceError for unknown keys, columns outside 0 .. 85, names too long, an alias
// record without name or KeyID, a macro key outside 57 .. 64 or a step outside 1 .. 5.
KeyNameSources ReadKeyNameSources(const std::filesystem::path& folder);

// Name is a name of that column in some group, or a name of the generic alias record of that
// KeyID (case ignored).
bool IsKnownKeyName(const KeyNameSources& sources, std::string_view name, std::int32_t keyId);

// Every name of the groups and the alias records in upper case, cut to 13 bytes, each once, in
// the order first met: the key-name library the similar-names dialog offers.
std::vector<std::string> KeyNameLibraryNames(const KeyNameSources& sources);

} // namespace ir::mkdata

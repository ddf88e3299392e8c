#pragma once
// The check that shipped code sets land on keys of their own function: every factory code set and
// every shared code set of the web service's seed, placed as the program places a whole code set
// (core::KeyPlacement::AssignKeysByName) on every slot of every shipped model. A key must land on
// a model key of the same function or be left out; a volume code on the input key is a fault.
//
//   mkdata placement <data-src> <app-dir> <seed-dir>
//       needs data/sys02.lib, keyname.ini, KeyCare.bin, model.RMF, keysData.rif and remote.db in
//       <app-dir> (mkdata protocols, keynames, models, factory) and reads <seed-dir>/codes/*.txt

#include "KeyNameSources.h"
#include "core/CodeKey.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace ir::mkdata {

struct ShippedCodeSet {
    std::string name;   // "factory 12 (TV)", "seed codes/sony-tv.txt"
    std::string device; // the device type text that names factory keys
    core::CodeKeys keys;
};

struct MisplacedKey {
    std::string codeSet;
    std::string model;
    std::int64_t slot = 0;
    std::string key;      // the code set's key name
    std::string modelKey; // the name of the model key it landed on
};

// The names are equal (trimmed, ASCII case ignored), or both are names of one KeyID column: a
// group's name of that column or a name of that KeyID's alias row.
bool SameKeyFunction(const KeyNameSources& sources, std::string_view a, std::string_view b);

// Every code set of the factory database in <dataDir> (keysData.rif, remote.db), its keys named
// through the device type of the first model that uses it.
std::vector<ShippedCodeSet> ReadFactoryCodeSets(const std::filesystem::path& dataDir,
                                                const core::KeyNameStore& names,
                                                const engine::ProtocolList& library);
// Every device text under <seedDir>/codes; throws DataSourceError for a text without keys or one
// whose keymap is not "universal" (the web service's sets are placed by name).
std::vector<ShippedCodeSet> ReadSeedCodeSets(const std::filesystem::path& seedDir,
                                             const engine::ProtocolList& library);

// Every set on every slot of every model of <appDir>/data/model.RMF.
std::vector<MisplacedKey> CheckPlacements(const std::filesystem::path& appDir, const KeyNameSources& sources,
                                          const std::vector<ShippedCodeSet>& sets);

int RunPlacementCommand(const std::filesystem::path& dataSrc, const std::filesystem::path& appDir,
                        const std::filesystem::path& seedDir, std::ostream& out, std::ostream& err);

} // namespace ir::mkdata

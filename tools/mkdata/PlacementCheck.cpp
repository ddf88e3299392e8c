/*
 * Checks that shipped code sets, placed by name on every slot of every model in model.RMF, land
 * only on model keys whose names share a KeyID column with the set's key. KeyFunctions indexes
 * every name from the key-name groups and alias rows into a set of KeyIDs. Two names then match
 * when they are equal or when their sets overlap. ReadFactoryCodeSets and ReadSeedCodeSets build
 * the sets, and CheckPlacements places them through core::KeyPlacement and collects the
 * mismatches. RunPlacementCommand chains these steps, reports each mismatch and returns kExitInput
 * on a mismatch or an unreadable source.
 */
#include "PlacementCheck.h"

#include "DataSourceError.h"
#include "MkdataCommands.h"
#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/DeviceTextReader.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/KeyPlacement.h"
#include "core/ModelFile.h"
#include "core/ModelRecord.h"
#include "core/Project.h"
#include "core/ProjectModel.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <bitset>
#include <map>
#include <ostream>

namespace ir::mkdata {

namespace {

namespace fs = std::filesystem;

// KeyIDs are a byte: the alias rows may go beyond the 86 key-name columns.
using KeyIdSet = std::bitset<256>;

// Trimming and upper-casing make lookups ignore surrounding blanks and ASCII case; " vol+ "
// becomes "VOL+".
std::string NameKey(std::string_view name) {
    return base::toUpperAscii(engine::TrimAscii(name));
}

// The KeyID columns each name belongs to, built once for many questions.
class KeyFunctions {
  public:
    // A group's name in column c sets bit c, and an alias name sets the bit of its row's KeyId. A
    // name that appears in several columns collects several bits, so it can match names of more
    // than one function.
    explicit KeyFunctions(const KeyNameSources& sources) {
        for (const core::KeyNameGroup& group : sources.groups)
            for (std::size_t c = 0; c < core::kKeyNameColumns; ++c)
                add(group.KeyNames[c], c);
        for (const core::KeyCareEntry& record : sources.aliases)
            for (const std::string& name : record.Names)
                add(name, record.KeyId);
    }

    // Empty names never match, not even each other. Equal keys match without a lookup. Otherwise
    // both names must be indexed and share a bit. For example, "MUTE" in column 5 of a group and
    // "SILENCE" in the alias row of KeyID 5 both carry bit 5. A name that is not indexed matches
    // only itself.
    bool same(std::string_view a, std::string_view b) const {
        const std::string keyA = NameKey(a);
        const std::string keyB = NameKey(b);
        if (keyA.empty() || keyB.empty()) return false;
        if (keyA == keyB) return true;
        const auto itA = columns_.find(keyA);
        const auto itB = columns_.find(keyB);
        return itA != columns_.end() && itB != columns_.end() && (itA->second & itB->second).any();
    }

  private:
    // Blank cells are skipped, so empty columns do not all join one function.
    void add(std::string_view name, std::size_t keyId) {
        const std::string key = NameKey(name);
        if (!key.empty()) columns_[key].set(keyId);
    }

    std::map<std::string, KeyIdSet> columns_;
};

// The first model with this code number decides the device type. When no model uses it, the result
// is empty and the set name ends in "()".
std::string FactoryDeviceOf(const core::FactoryDb& db, std::int32_t codeNumber) {
    for (const core::FactoryModel& model : db.RemoteDb.Models)
        if (model.CodeNumber == codeNumber) return db.DeviceTypeName(model.DeviceIndex);
    return {};
}

} // namespace

// The whole index is built on each call; CheckPlacements builds one KeyFunctions and reuses it for
// every comparison.
bool SameKeyFunction(const KeyNameSources& sources, std::string_view a, std::string_view b) {
    return KeyFunctions(sources).same(a, b);
}

std::vector<ShippedCodeSet> ReadFactoryCodeSets(const fs::path& dataDir, const core::KeyNameStore& names,
                                                const engine::ProtocolList& library) {
    core::FactoryDb db;
    engine::Int32List numbers;
    // The code numbers are read into a local list and copied into db.CodeNumbers before remote.db
    // is loaded.
    if (db.LoadKeysDatabase(numbers, dataDir / "keysData.rif") != core::FactoryDbResult::Ok)
        throw DataSourceError((dataDir / "keysData.rif").string(), 0, "cannot be read");
    db.CodeNumbers = numbers;
    if (db.LoadRemoteDatabase(dataDir / "remote.db", db.RemoteDb) != core::FactoryDbResult::Ok)
        throw DataSourceError((dataDir / "remote.db").string(), 0, "cannot be read");
    std::vector<ShippedCodeSet> sets;
    // Position i in keysData.rif selects the code's keys. The upper-cased device type chooses the
    // key names, so code 12 used by a TV model becomes "factory 12 (TV)".
    for (std::size_t i = 0; i < db.CodeNumbers.size(); ++i) {
        ShippedCodeSet& set = sets.emplace_back();
        set.device = FactoryDeviceOf(db, db.CodeNumbers[i]);
        set.name = "factory " + std::to_string(db.CodeNumbers[i]) + " (" + set.device + ")";
        db.KeysOfCode(names, library, base::toUpperAscii(set.device), static_cast<std::int64_t>(i), set.keys);
    }
    return sets;
}

std::vector<ShippedCodeSet> ReadSeedCodeSets(const fs::path& seedDir, const engine::ProtocolList& library) {
    std::vector<fs::path> files;
    // Only .txt files directly inside codes are taken, sorted so that the set order and the report
    // order are fixed.
    for (const auto& item : fs::directory_iterator(seedDir / "codes"))
        if (item.path().extension() == ".txt") files.push_back(item.path());
    std::sort(files.begin(), files.end());
    std::vector<ShippedCodeSet> sets;
    for (const fs::path& file : files) {
        ShippedCodeSet& set = sets.emplace_back();
        std::string brand, model;
        bool universal = false;
        // A text that reads without error but yields no keys is rejected like an unreadable one.
        if (core::ReadDeviceFile(file, brand, model, universal, set.keys, set.device, library) !=
                core::DeviceTextResult::Ok ||
            set.keys.empty())
            throw DataSourceError(file.string(), 0, "no key could be read");
        if (!universal) throw DataSourceError(file.string(), 0, "keymap is not \"universal\"");
        // The path is made relative to seedDir with forward slashes, as in "seed
        // codes/sony-tv.txt".
        set.name = "seed " + fs::relative(file, seedDir).generic_string();
    }
    return sets;
}

std::vector<MisplacedKey> CheckPlacements(const fs::path& appDir, const KeyNameSources& sources,
                                          const std::vector<ShippedCodeSet>& sets) {
    engine::ProtocolList library;
    if (engine::LoadProtocolLibrary(appDir / "data" / "sys02.lib", library) != engine::LibraryLoadResult::Ok)
        throw DataSourceError((appDir / "data" / "sys02.lib").string(), 0, "cannot be read");
    const auto modelFile = base::readFileBytes(appDir / "data" / "model.RMF");
    core::ModelRecords records;
    // A missing model.RMF and one that does not parse give the same error.
    if (!modelFile || core::ReadModelFile(*modelFile, records) != core::ModelFileResult::Ok)
        throw DataSourceError((appDir / "data" / "model.RMF").string(), 0, "cannot be read");
    const KeyFunctions functions(sources);

    std::vector<MisplacedKey> misplaced;
    for (const core::ModelRecord& record : records) {
        // Key names are reloaded for each model because LoadKeyCare adds that model's own key-care
        // names.
        core::KeyNameStore names;
        names.setAppFolder(appDir);
        names.LoadKeyNames(appDir);
        names.LoadKeyCare(record.ModelId);
        core::Project project;
        // Models that FillModelPart cannot fill are skipped without a report.
        if (!core::FillModelPart(project, record)) continue;
        for (const ShippedCodeSet& set : sets)
            for (std::int64_t slot = 0; slot < project.SlotCount; ++slot) {
                // A fresh copy for each slot makes every placement start from the keys as read.
                core::CodeKeys keys = set.keys;
                core::KeyPlacement(project, names, library).AssignKeysByName(keys, slot);
                const auto& slotKeys = project.SlotKeys[static_cast<std::size_t>(slot)];
                for (std::size_t k = 0; k < slotKeys.size(); ++k) {
                    // A negative LibIndex means no code was placed on this key, so there is
                    // nothing to compare.
                    if (slotKeys[k].LibIndex < 0) continue;
                    // Macro keys keep their codes through a placement; they hold no key of the set.
                    if (project.Keys[k].Kind == core::kKeyKindMacro) continue;
                    const std::string& source = slotKeys[k].Source;
                    // Source is the name of the set's key placed here; index k runs in step with
                    // project.Keys.
                    if (functions.same(source, project.Keys[k].Name)) continue;
                    misplaced.push_back({set.name, record.ModelName, slot, source, project.Keys[k].Name});
                }
            }
    }
    return misplaced;
}

int RunPlacementCommand(const fs::path& dataSrc, const fs::path& appDir, const fs::path& seedDir,
                        std::ostream& out, std::ostream& err) {
    try {
        const KeyNameSources sources = ReadKeyNameSources(dataSrc / "keynames");
        engine::ProtocolList library;
        if (engine::LoadProtocolLibrary(appDir / "data" / "sys02.lib", library) !=
            engine::LibraryLoadResult::Ok)
            throw DataSourceError((appDir / "data" / "sys02.lib").string(), 0, "cannot be read");
        core::KeyNameStore names;
        names.LoadKeyNames(appDir);
        std::vector<ShippedCodeSet> sets = ReadFactoryCodeSets(appDir / "data", names, library);
        const std::vector<ShippedCodeSet> seed = ReadSeedCodeSets(seedDir, library);
        sets.insert(sets.end(), seed.begin(), seed.end());
        const std::vector<MisplacedKey> misplaced = CheckPlacements(appDir, sources, sets);
        for (const MisplacedKey& m : misplaced)
            err << m.codeSet << " on " << m.model << " slot " << m.slot << ": " << m.key << " lands on "
                << m.modelKey << "\n";
        // Every mismatch is listed before the failing exit. The success line counts factory and
        // seed sets together.
        if (!misplaced.empty()) return kExitInput;
        out << "placement: " << sets.size() << " code sets land on keys of their own function\n";
        return kExitOk;
    } catch (const DataSourceError& e) {
        err << e.what() << "\n";
        return kExitInput;
    }
}

} // namespace ir::mkdata

#pragma once
// Loads and saves the KeyID maps of the project's model in the program folder's data/keyid.map.
// A file that is not a whole number of records, or holds a record no save writes (bytes lost and
// others added keep the length), is never changed by a load, which takes the model's maps from the
// whole records found in it (RecoverKeyIdMapRecords: records of the models model.RMF holds, as a
// save leaves them) and says the file is damaged; the next save keeps a copy of the damaged file
// aside (keepDamagedFileCopy) and replaces it with every record found and the saved model's.

#include "core/KeyIdMapFile.h"
#include "core/Project.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ir::core {

inline constexpr const char* kKeyIdMapFile = "data\\keyid.map";

enum class KeyIdMapResult : std::uint8_t {
    Ok = 0,
    Damaged = 1,     // load: not whole records (KeyIdMapFileIsWhole); the maps come from those found
    TooManyKeys = 2, // save: the model has more keys than a record holds; nothing written
    WriteFailed = 3, // save: the file (or a damaged one's copy) could not be written; the old is kept
    Unreadable = 4,  // there is a file but it cannot be read; a save leaves it alone
};

class KeyIdMapStore {
  public:
    explicit KeyIdMapStore(std::filesystem::path appFolder) : appFolder_(std::move(appFolder)) {}

    std::filesystem::path file() const;

    // Empties every map of the model's slots, then applies the last record of the model's id.
    // Keys beyond a record's room keep no map.
    KeyIdMapResult load(Project& info) const;
    // Replaces the first record of the model's id, or appends one.
    KeyIdMapResult save(const Project& info) const;

    static bool fitsRecord(const Project& info) { return info.Keys.size() <= kKeyIdMapKeys; }

  private:
    // The models of data/model.RMF, by id: a damaged file's records under other ids, or holding
    // more than their model, are read across a lost or stray byte. Empty when the file cannot be read.
    std::vector<KnownModel> knownModels() const;

    std::filesystem::path appFolder_;
};

} // namespace ir::core

#pragma once
// MyDbIndex: the user database's items in the shape of the factory tables (RemoteDbFile.h), so
// the code chooser lists "My Database" like the factory brands and models. Each model record
// also names the item it stands for.

#include "core/RemoteDbFile.h"
#include "core/UserDatabase.h"
#include "core/UserDatabaseFile.h"

#include <cstdint>
#include <vector>

namespace ir::core {

struct UserCodeIndex : FactoryIndex {
    // One per model record: the index of its item.
    std::vector<std::int32_t> ItemIndexes;

    void clear();
};

// Device types (cut to 8 characters) and brands (cut to 28) in item order without repeats; then
// for each brand in order the items whose whole brand equals it, each a model record (model cut
// to 48, device-type index, record number, item index). A brand set at its first model record.
// A brand longer than 28 characters therefore lists no model.
void BuildMyDatabaseIndex(const UserCodeSets& items, UserCodeIndex& index);
// Loads the database file and builds the index from it (empty when the file is damaged).
MyDatabaseResult LoadMyDatabaseIndex(const UserDatabase& database, UserCodeIndex& index);

// Owner of the run's index; the code chooser rebuilds it after each change.
class UserDatabaseIndex {
  public:
    UserCodeIndex MyDbIndex;

    void reset() { MyDbIndex.clear(); }
};

} // namespace ir::core

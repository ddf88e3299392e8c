#pragma once
// Putting one candidate's codes on the search keys, row by row of the default key table.

#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/UserDatabaseFile.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/KeyPictureModel.h"

#include <cstdint>

namespace ir::library {

// Every key loses its code first; a code number that is not in the list leaves them so. Each key
// takes the first item of its key id whose protocol the library has.
void loadFactoryCode(KeyPictureModel& picture, const core::FactoryDb& db, const engine::ProtocolList& library,
                     std::int64_t codeNumber);
// The same from a user record (keys found by name, alias or key id); false when there is no such
// record.
bool loadMyCode(KeyPictureModel& picture, const core::UserCodeSets& records, std::int64_t recordIndex,
                const engine::ProtocolList& library, const core::KeyNameStore& keyNames);

} // namespace ir::library

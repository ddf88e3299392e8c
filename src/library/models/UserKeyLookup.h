#pragma once
// Finding a search key among a user record's keys: by the same name, then by an alias, then by a
// name of the key's column in the key-name groups.

#include "core/KeyNameStore.h"
#include "core/UserDatabaseFile.h"

#include <cstdint>
#include <string_view>

namespace ir::library {

// The key record, or null. The column pass runs only for a key id of 0 or more.
const core::UserCodeKey* findUserKey(const core::UserCodeSet& record, std::string_view name,
                                     std::int32_t keyId, const core::KeyNameStore& keyNames);

// A stored 64-bit parameter against a key's 32-bit one. Stored values are the 32-bit pattern
// either zero- or sign-extended (slots keep parameters as signed 32-bit numbers), so both forms
// of the same pattern are equal; any other upper half is not.
bool storedParamEquals(std::int64_t stored, std::int32_t value);

} // namespace ir::library

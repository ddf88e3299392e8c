/*
 * Matches a search key to one of a user record's keys in three passes of decreasing strictness,
 * and compares a stored 64-bit parameter with a 32-bit one.
 */
#include "library/models/UserKeyLookup.h"

#include "library/models/SearchKeys.h"

namespace ir::library {

const core::UserCodeKey* findUserKey(const core::UserCodeSet& record, std::string_view name,
                                     std::int32_t keyId, const core::KeyNameStore& keyNames) {
    // Each pass scans every key before the next pass starts, so an exact name on any key beats an
    // alias on an earlier key.
    for (const core::UserCodeKey& key : record.Keys)
        if (sameKeyName(key.Name, name)) return &key;
    for (const core::UserCodeKey& key : record.Keys)
        if (keyNames.KeyNamesMatch(name, key.Name)) return &key;
    if (keyId >= 0)
        for (const core::UserCodeKey& key : record.Keys)
            if (keyNames.IsKeyNameInColumn(key.Name, keyId)) return &key;
    return nullptr;
}

bool storedParamEquals(std::int64_t stored, std::int32_t value) {
    // For -1, the zero-extended form is 0xFFFFFFFF and the sign-extended form is -1; a stored
    // value equal to either one matches.
    const auto zeroExtended = static_cast<std::int64_t>(static_cast<std::uint32_t>(value));
    const auto signExtended = static_cast<std::int64_t>(value);
    return stored == zeroExtended || stored == signExtended;
}

} // namespace ir::library

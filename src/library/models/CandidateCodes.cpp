/*
 * Fills the key picture with one candidate's codes. Each row of the default search key table, up
 * to the picture's key count, looks for its key in a factory code set or a user record. codeOf
 * turns that key's stored protocol id and parameters into a library index and parameter values. A
 * row with no such key, or with a protocol outside the library, keeps no code.
 */
#include "library/models/CandidateCodes.h"

#include "base/TextTrim.h"
#include "engine/FormatQueries.h"
#include "library/models/SearchKeys.h"
#include "library/models/UserKeyLookup.h"

#include <string_view>

namespace ir::library {

namespace {

// The code of protocol id with its parameters; none when the library lacks the protocol.
template <typename Params>
SearchKeyCode codeOf(const engine::ProtocolList& library, std::string_view protocolId, const Params& params) {
    SearchKeyCode code;
    // An id that is blank, or only spaces and NULs, trims to nothing and returns the default code,
    // which callers test with hasCode.
    const std::string_view id = base::Trim(protocolId, base::kSpaceAndNul);
    if (id.empty()) return code;
    const std::int32_t libIndex = engine::FindProtocolIn(library, id);
    if (libIndex < 0) return code;
    code.libIndex = libIndex;
    code.paramCount = engine::CountTrueParams(*library[static_cast<std::size_t>(libIndex)].format);
    // Copies at most kSearchKeyParams values. Each keeps its low 32 bits read as a signed int32,
    // so a stored 4294967295 becomes -1.
    for (std::size_t i = 0; i < kSearchKeyParams && i < params.size(); ++i)
        code.params[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(params[i]));
    return code;
}

} // namespace

void loadFactoryCode(KeyPictureModel& picture, const core::FactoryDb& db, const engine::ProtocolList& library,
                     std::int64_t codeNumber) {
    picture.clearKeyCodes();
    // Tested before loading the keys, so an unknown code number leaves every key cleared.
    if (db.IndexOfCodeNumber2(codeNumber) < 0) return;
    core::FactoryKeys items;
    db.FindKeysForCode(codeNumber, items);
    for (std::int32_t row = 0;
         row < static_cast<std::int32_t>(kDefaultSearchKeyCount) && row < picture.keyCount(); ++row) {
        const std::int32_t keyId = kDefaultSearchKeys[static_cast<std::size_t>(row)].keyId;
        for (const core::FactoryKey& item : items) {
            // The break makes the first item of this key id with a library protocol win. Later
            // items of the same key id are not used, though an earlier one with an unknown
            // protocol is passed over.
            if (item.KeyIndex != keyId) continue;
            const SearchKeyCode code = codeOf(library, item.ProtocolId, item.Params);
            if (!code.hasCode()) continue;
            picture.setKeyCode(row, code);
            break;
        }
    }
}

bool loadMyCode(KeyPictureModel& picture, const core::UserCodeSets& records, std::int64_t recordIndex,
                const engine::ProtocolList& library, const core::KeyNameStore& keyNames) {
    picture.clearKeyCodes();
    // Any index outside the records, negative ones included, returns false with every key already
    // cleared.
    if (recordIndex < 0 || static_cast<std::uint64_t>(recordIndex) >= records.size()) return false;
    const core::UserCodeSet& record = records[static_cast<std::size_t>(recordIndex)];
    for (std::int32_t row = 0;
         row < static_cast<std::int32_t>(kDefaultSearchKeyCount) && row < picture.keyCount(); ++row) {
        const DefaultSearchKey& wanted = kDefaultSearchKeys[static_cast<std::size_t>(row)];
        const core::UserCodeKey* key = findUserKey(record, wanted.name, wanted.keyId, keyNames);
        if (key == nullptr) continue;
        const SearchKeyCode code = codeOf(library, key->ProtocolId, key->Params);
        if (code.hasCode()) picture.setKeyCode(row, code);
    }
    return true;
}

} // namespace ir::library

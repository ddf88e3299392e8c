/*
 * Picks the keys a filter pass compares, then marks each candidate as matching or not by asking a
 * CandidateSource about its code set.
 */
#include "library/models/CandidateFilter.h"

namespace ir::library {

std::vector<CheckedKey> comparedKeys(const KeyPictureModel& picture, bool useCheckedList) {
    std::vector<CheckedKey> compared;
    if (useCheckedList) {
        for (const CheckedKey& key : picture.checkedKeys())
            if (key.code.hasCode()) compared.push_back(key);
        return compared;
    }
    for (std::int32_t i = 0; i < picture.keyCount(); ++i) {
        const PictureKey& key = picture.key(i);
        if (key.checked && key.code.hasCode()) compared.push_back({key.name, key.keyId, key.code});
    }
    return compared;
}

void filterCodeGroups(SearchCandidates& candidates, const std::vector<CheckedKey>& compared,
                      const CandidateSource& source) {
    // Each compared code is prepared once, with its protocol looked up, instead of once per
    // candidate; codes[k] pairs with compared[k].
    std::vector<CandidateSource::PreparedCode> codes;
    codes.reserve(compared.size());
    for (const CheckedKey& key : compared)
        codes.push_back(source.prepare(key.code));
    for (SearchCandidate& candidate : candidates) {
        // Starts as a match. The first compared key the candidate's set lacks sets it to 0 and
        // ends the inner loop. With nothing compared, every candidate stays 1.
        candidate.match = 1;
        if (compared.empty()) continue;
        const std::int32_t group = source.groupOf(candidate);
        for (std::size_t k = 0; k < compared.size(); ++k) {
            if (!source.groupHasKeyCode(codes[k], compared[k].name, compared[k].keyId, group)) {
                candidate.match = 0;
                break;
            }
        }
    }
}

} // namespace ir::library

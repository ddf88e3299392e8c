#pragma once
// Narrowing the candidates to the code sets that carry every compared key with the same code.

#include "library/models/CandidateSource.h"
#include "library/models/KeyPictureModel.h"
#include "library/models/SearchCandidate.h"
#include "library/models/SearchKeys.h"

#include <vector>

namespace ir::library {

// The keys a pass compares: the confirmed-key list, or the picture's marked keys. Keys without a
// code are left out (a key can stay marked after its code went): there is nothing to compare.
std::vector<CheckedKey> comparedKeys(const KeyPictureModel& picture, bool useCheckedList);

// match = 1 for every candidate when nothing is compared; else 1 exactly when the candidate's
// code set holds every compared key with the same code (a candidate whose set has gone: 0).
void filterCodeGroups(SearchCandidates& candidates, const std::vector<CheckedKey>& compared,
                      const CandidateSource& source);

} // namespace ir::library

#pragma once
// The candidates a code search narrows, as the code chooser hands them over.

#include <cstdint>
#include <vector>

namespace ir::library {

// Where the candidates come from (the chooser's active tab).
enum class SearchSource : std::int32_t { UserDatabase = 0, Factory = 1 };

struct SearchCandidate {
    std::int32_t index = 0; // user database: the record index; factory: the model's device type
    std::int32_t id = 0;    // user database: the record number; factory: the code number
    std::uint8_t match = 1; // 1 = listed
    bool operator==(const SearchCandidate&) const = default;
};
using SearchCandidates = std::vector<SearchCandidate>;

} // namespace ir::library

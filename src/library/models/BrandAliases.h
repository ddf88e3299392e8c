#pragma once
// Brands of one table that share a first-model index are aliases of each other: a search that
// finds one lists them all, and each shows the same models.

#include "core/RemoteDbFile.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ir::library {

class BrandAliases {
  public:
    void build(const core::FactoryIndex& db);
    // The brand first, then the other brands with its first-model index in table order, at most
    // maxEntries in all.
    std::vector<std::int32_t> groupOf(std::int32_t brand, std::size_t maxEntries) const;

  private:
    const core::FactoryIndex* db_ = nullptr;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> byFirstModel_;
};

// The models a brand shows: from its first-model index on, while they carry the brand index of
// that first model. [first, end); empty when the first-model index is no model.
std::pair<std::int32_t, std::int32_t> modelsOfBrand(const core::FactoryIndex& db, std::int64_t brand);

} // namespace ir::library

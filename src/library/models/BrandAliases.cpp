/*
 * Groups the brands of a factory index by the model index where each brand's models start, and
 * answers alias lookups from that grouping. A free function finds the run of models a brand shows.
 * build keeps a pointer to the index, so the index must outlive later groupOf calls, and the
 * grouping must be rebuilt after the index changes.
 */
#include "library/models/BrandAliases.h"

namespace ir::library {

void BrandAliases::build(const core::FactoryIndex& db) {
    db_ = &db;
    byFirstModel_.clear();
    for (std::size_t b = 0; b < db.Brands.size(); ++b)
        byFirstModel_[db.Brands[b].FirstModel].push_back(static_cast<std::int32_t>(b));
}

std::vector<std::int32_t> BrandAliases::groupOf(std::int32_t brand, std::size_t maxEntries) const {
    std::vector<std::int32_t> group;
    if (db_ == nullptr || brand < 0 || static_cast<std::size_t>(brand) >= db_->Brands.size() ||
        maxEntries == 0)
        return group;
    group.push_back(brand);
    const auto it = byFirstModel_.find(db_->Brands[static_cast<std::size_t>(brand)].FirstModel);
    if (it == byFirstModel_.end()) return group;
    for (const std::int32_t other : it->second) {
        // The limit counts the brand itself, so maxEntries 1 returns just the brand.
        if (group.size() >= maxEntries) break;
        if (other != brand) group.push_back(other);
    }
    return group;
}

std::pair<std::int32_t, std::int32_t> modelsOfBrand(const core::FactoryIndex& db, std::int64_t brand) {
    if (brand < 0 || static_cast<std::size_t>(brand) >= db.Brands.size()) return {0, 0};
    const std::int32_t first = db.Brands[static_cast<std::size_t>(brand)].FirstModel;
    if (first < 0 || static_cast<std::size_t>(first) >= db.Models.size()) return {0, 0};
    const std::int32_t owner = db.Models[static_cast<std::size_t>(first)].BrandIndex;
    auto end = static_cast<std::size_t>(first);
    // The run ends at the first model owned by a different brand. For example, first model 5, with
    // models 5 to 7 owned by brand 2 and model 8 by brand 3, gives {5, 8}.
    while (end < db.Models.size() && db.Models[end].BrandIndex == owner)
        ++end;
    return {first, static_cast<std::int32_t>(end)};
}

} // namespace ir::library

#pragma once
// What the chooser's lists hold: brand items with their object numbers, and grid rows as the
// texts of their columns (first data column first, hidden columns included).

#include <cstdint>
#include <string>
#include <vector>

namespace ir::library {

// Object numbers from here on name a shared-list entry (this plus its index), below it a brand.
inline constexpr std::int64_t kSharedBrandBase = 100000000;

struct BrandItem {
    std::string Name;
    std::int64_t Object = -1; // -1: the list carries none
    bool operator==(const BrandItem&) const = default;
};
using BrandItems = std::vector<BrandItem>;
using GridRow = std::vector<std::string>;
using GridRows = std::vector<GridRow>;

// The list as a sorted list box keeps it: alphabetical ignoring ASCII case, duplicates kept in
// the order they came.
void SortBrandItems(BrandItems& items);

// The switches of the chooser that config.ini and the search options set.
struct ChooserOptions {
    bool BrandLeft = false;
    bool TypeByPage = false;
    bool AutoSearch = false;
};

// The code-number filter a search panel may put on the factory and My Database tabs.
struct ResultFilter {
    bool On = false;
    std::vector<std::int32_t> Codes;
    bool active() const { return On && !Codes.empty(); }
    bool admits(std::int64_t code) const;
};

} // namespace ir::library

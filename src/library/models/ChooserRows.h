#pragma once
// What the chooser's lists hold: brand items with their object numbers, and the typed rows of the
// code-set grids (the grid formats them).

#include <cstdint>
#include <string>
#include <vector>

namespace ir::library {

// Object numbers from here on name a shared-list entry (this plus its index), below it a brand.
inline constexpr std::int64_t kSharedBrandBase = 100000000;

struct BrandItem {
    std::string name;
    std::int64_t object = -1; // -1: the list carries none
    bool operator==(const BrandItem&) const = default;
};
using BrandItems = std::vector<BrandItem>;

// One row of a code-set grid: what it stands for and the values its columns show.
struct CodeSetRow {
    enum class Kind { FactoryModel, MyRecord, OwnerEntry, PublicEntry };
    Kind kind = Kind::FactoryModel;
    std::int32_t index = -1;      // the factory model, the record, or the entry in its shared list
    std::int64_t code = 0;        // the code number, or a shared entry's ID
    std::int32_t deviceIndex = 0; // a factory code number shows its device type
    std::int64_t downloads = 0;
    std::string brand; // owner entries only
    std::string device;
    std::string model;
    std::string provider; // shared entries only: factory models name the factory
    // An owner-list entry, listed among the factory models of its brand.
    bool shared() const { return kind == Kind::OwnerEntry; }
    bool operator==(const CodeSetRow&) const = default;
};
using CodeSetRows = std::vector<CodeSetRow>;

// What a grid column shows of a row.
enum class CodeSetField { Index, Brand, Device, Model, CodeNumber, Provider, Downloads };

// The text of one column of a row, as the grid shows it.
std::string CodeSetCell(const CodeSetRow& row, CodeSetField field);

// The list as a sorted list box keeps it: alphabetical ignoring ASCII case, duplicates kept in
// the order they came.
void SortBrandItems(BrandItems& items);

// The switches of the chooser that config.ini and the search options set.
struct ChooserOptions {
    bool brandLeft = false;
    bool typeByPage = false;
    bool autoSearch = false;
};

// The code-number filter a search panel may put on the factory and My Database tabs.
struct ResultFilter {
    bool on = false;
    std::vector<std::int32_t> codes;
    bool active() const { return on && !codes.empty(); }
    bool admits(std::int64_t code) const;
};

} // namespace ir::library

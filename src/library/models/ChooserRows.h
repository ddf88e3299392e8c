#pragma once
// What the chooser's lists hold: brand items with their object numbers, and the typed rows of the
// code-set grids (the grid formats them).

#include <array>
#include <cstddef>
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

// One column of a code-set grid. A grid's columns are numbered by their place in its table, as the
// language file numbers their headings (COL[n]); its heading stands until the language file's.
struct CodeSetColumn {
    CodeSetField field = CodeSetField::Index;
    const char* heading = "";
    bool hidden = false; // the id column a row is found by
};

// The number of the grid's column that shows the field; a field the grid lacks does not compile.
template <std::size_t N>
consteval int ColumnOf(const std::array<CodeSetColumn, N>& columns, CodeSetField field) {
    for (std::size_t i = 0; i < N; ++i)
        if (columns[i].field == field) return static_cast<int>(i);
    throw "the grid has no column for this field";
}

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

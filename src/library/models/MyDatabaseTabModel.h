#pragma once
// The "My Database" tab: the user's code sets (MyDbIndex) by device type, brand and model.

#include "core/UserDatabaseIndex.h"
#include "library/models/BrandAliases.h"
#include "library/models/BrandTabModel.h"
#include "library/models/SearchCandidate.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

// The grid's columns.
inline constexpr std::array<CodeSetColumn, 3> kMyColumns = {{{CodeSetField::Device, "Device"},
                                                             {CodeSetField::Model, "Model"},
                                                             {CodeSetField::CodeNumber, "Code NO."}}};
inline constexpr int kMyModel = ColumnOf(kMyColumns, CodeSetField::Model);

class MyDatabaseTabModel : public BrandTabModel {
    Q_OBJECT
  public:
    explicit MyDatabaseTabModel(const ChooserOptions& options) : BrandTabModel(options) {}

    void attach(const core::UserCodeIndex* index, std::string ignoreChars) {
        index_ = index;
        ignoreChars_ = std::move(ignoreChars);
    }

    void reload(const std::string& allText);
    // Multi-selection for export, in list order.
    void setSelectedBrands(std::vector<std::int32_t> rows) { selectedBrands_ = std::move(rows); }

    // The records a docked code search narrows, under the tab's filters, in index order
    // (a repeated record number stays): index = record index, id = record number.
    SearchCandidates candidates() const;
    // The record indexes of the models of brand-list row `row` (for exporting whole brands).
    std::vector<std::int32_t> recordsOfBrand(std::int32_t row) const;
    const std::vector<std::int32_t>& selectedBrands() const { return selectedBrands_; }

  private:
    bool modelMatches(const std::string& name) const;
    void fillBrands() override;
    void fillBrandsByModel() override;
    void fillRows(CodeSetRows& rows) const override;
    void selectFirst() override;

    const core::UserCodeIndex* index_ = nullptr;
    std::string ignoreChars_;
    BrandAliases aliases_;
    std::vector<std::int32_t> selectedBrands_;
};

} // namespace ir::library

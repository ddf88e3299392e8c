#pragma once
// The "My Database" tab: the user's code sets (MyDbIndex) by device type, brand and model.

#include "core/UserDatabaseIndex.h"
#include "library/models/BrandAliases.h"
#include "library/models/ChooserRows.h"
#include "library/models/DeviceCheckList.h"
#include "library/models/SearchCandidate.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

enum MyColumn { kMyDevice = 0, kMyModel, kMyCodeNo, kMyRecord, kMyColumns };

class MyDatabaseTabModel {
  public:
    explicit MyDatabaseTabModel(const ChooserOptions& options) : options_(options) {}

    void attach(const core::UserCodeIndex* index, std::string ignoreChars) {
        index_ = index;
        ignoreChars_ = std::move(ignoreChars);
    }
    ResultFilter Filter;

    void reload(const std::string& allText);
    // A change of the brand filter: brands rebuilt, the first one shown.
    void setBrandFilter(std::string_view text);
    void setModelFilter(std::string_view text) { modelFilter_ = NormaliseFilter(text); }
    void search();
    void reset();
    void selectBrand(std::int32_t row);
    // Multi-selection for export, in list order.
    void setSelectedBrands(std::vector<std::int32_t> rows) { selectedBrands_ = std::move(rows); }
    void clickDevice(std::int32_t item, bool on);
    // True when a tick changed (the candidates of a docked search then change too).
    bool tickDevicesOfPage(std::string_view pageName);

    const DeviceCheckList& devices() const { return devices_; }
    void setAllText(std::string text) { devices_.setAllText(std::move(text)); }
    const BrandItems& brands() const { return brands_; }
    std::int32_t selectedBrand() const { return selected_; }
    const GridRows& rows() const { return rows_; }
    // The records a docked code search narrows, under the tab's filters, in index order
    // (a repeated record number stays): index = record index, id = record number.
    SearchCandidates candidates() const;
    // The record indexes of the models of brand-list row `row` (for exporting whole brands).
    std::vector<std::int32_t> recordsOfBrand(std::int32_t row) const;
    const std::vector<std::int32_t>& selectedBrands() const { return selectedBrands_; }

  private:
    static std::string NormaliseFilter(std::string_view text);
    bool modelMatches(const std::string& name) const;
    void fillBrands();
    void fillBrandsByModel();
    void fillGrid();
    void selectFirst();

    const ChooserOptions& options_;
    const core::UserCodeIndex* index_ = nullptr;
    std::string ignoreChars_;
    BrandAliases aliases_;
    DeviceCheckList devices_;
    BrandItems brands_;
    std::int32_t selected_ = -1;
    std::vector<std::int32_t> selectedBrands_;
    GridRows rows_;
    std::string brandFilter_;
    std::string modelFilter_;
};

} // namespace ir::library

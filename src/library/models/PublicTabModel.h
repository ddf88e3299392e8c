#pragma once
// The "Internet Shared Database" tab: the public shared codes by device type, brand and model.

#include "core/CoreState.h"
#include "library/models/ChooserRows.h"
#include "library/models/DeviceCheckList.h"
#include "web/WebRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

enum PublicColumn {
    kPublicId = 0,
    kPublicDevice,
    kPublicModel,
    kPublicCodeNo,
    kPublicProvider,
    kPublicDownloads,
    kPublicColumns
};

class PublicTabModel {
  public:
    explicit PublicTabModel(const ChooserOptions& options) : options_(options) {}

    void attach(const web::SharedCodeItems* list, const std::vector<std::string>* keys) {
        list_ = list;
        keys_ = keys;
    }
    void reload(const std::string& allText);
    void setBrandFilter(std::string_view text);
    void setModelFilter(std::string_view text) { modelFilter_ = NormaliseFilter(text); }
    void search();
    void reset();
    void selectBrand(std::int32_t row);
    void clickDevice(std::int32_t item, bool on);

    const DeviceCheckList& devices() const { return devices_; }
    void setAllText(std::string text) { devices_.setAllText(std::move(text)); }
    const BrandItems& brands() const { return brands_; }
    std::int32_t selectedBrand() const { return selected_; }
    const GridRows& rows() const { return rows_; }
    // "<n> codes" in the current language: the length of the public list.
    std::string countText(const core::CoreState& core) const;

  private:
    static std::string NormaliseFilter(std::string_view text);
    bool modelMatches(std::size_t i) const;
    void fillBrands(bool byModel);
    void fillGrid();
    void selectFirst();

    const ChooserOptions& options_;
    const web::SharedCodeItems* list_ = nullptr;
    const std::vector<std::string>* keys_ = nullptr;
    DeviceCheckList devices_;
    BrandItems brands_;
    std::int32_t selected_ = -1;
    GridRows rows_;
    std::string brandFilter_;
    std::string modelFilter_;
};

} // namespace ir::library

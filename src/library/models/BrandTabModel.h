#pragma once
// A chooser tab with a brand list (factory, My Database, public): a brand filter, a model filter
// and, for the factory and My Database tabs, a search's result filter choose the brands; the
// selected brand's models are the grid's rows.

#include "library/models/ChooserRows.h"
#include "library/models/CodeSetTabModel.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ir::library {

class BrandTabModel : public CodeSetTabModel {
    Q_OBJECT
  public:
    ResultFilter filter;

    // A change of the brand filter: result filter off, brands rebuilt, the first one shown.
    void setBrandFilter(std::string_view text);
    void setModelFilter(std::string_view text);
    // Search: by model (or result filter) when one is given, else by brand filter alone.
    void search();
    // Result filter off, model filter emptied, brands from the brand filter.
    void reset();
    void selectBrand(std::int32_t row);
    virtual void clickDevice(std::int32_t item, bool on);
    // Ticks the device types whose upper-cased names occur in the upper-cased page name.
    // True when a tick changed (the candidates of a docked search then change too).
    bool tickDevicesOfPage(std::string_view pageName);

    const BrandItems& brands() const { return brands_; }
    std::int32_t selectedBrand() const { return selected_; }
    const std::string& modelFilter() const { return modelFilter_; }

  protected:
    explicit BrandTabModel(const ChooserOptions& options) : options_(options) {}
    // The brands under the brand filter alone.
    virtual void fillBrands() = 0;
    // The brands with a model the model filter (or the result filter) admits.
    virtual void fillBrandsByModel() = 0;
    // The first brand selected and its rows listed.
    virtual void selectFirst();

    const ChooserOptions& options_;
    BrandItems brands_;
    std::int32_t selected_ = -1;
    std::string brandFilter_;
    std::string modelFilter_;
};

} // namespace ir::library

/*
 * Carries out the brand tab's filter and selection steps. Each filter change, search or reset
 * rebuilds the brand list through the subclass's fillBrands or fillBrandsByModel and then selects
 * the first brand. Each change of selection or device ticks ends by refilling the grid.
 */
#include "library/models/BrandTabModel.h"

#include "library/models/ChooserText.h"

namespace ir::library {

void BrandTabModel::selectFirst() {
    selected_ = brands_.empty() ? -1 : 0;
    fillGrid();
}

void BrandTabModel::setBrandFilter(std::string_view text) {
    filter.on = false;
    brandFilter_ = NormaliseFilter(text);
    fillBrands();
    selectFirst();
}

void BrandTabModel::setModelFilter(std::string_view text) {
    // Only stores the text; the brands change at the next search.
    modelFilter_ = NormaliseFilter(text);
}

void BrandTabModel::search() {
    if (!modelFilter_.empty() || filter.on)
        fillBrandsByModel();
    else
        fillBrands();
    selectFirst();
}

void BrandTabModel::reset() {
    filter.on = false;
    modelFilter_.clear();
    fillBrands();
    selectFirst();
}

void BrandTabModel::selectBrand(std::int32_t row) {
    // A row out of range, such as 5 with three brands, becomes -1, meaning no brand.
    selected_ = (row >= 0 && static_cast<std::size_t>(row) < brands_.size()) ? row : -1;
    fillGrid();
}

void BrandTabModel::clickDevice(std::int32_t item, bool on) {
    devices_.setTicked(item, on);
    fillGrid();
}

bool BrandTabModel::tickDevicesOfPage(std::string_view pageName) {
    const std::string page = AsciiUpper(pageName);
    const bool changed = devices_.tickWhere(
        [&](const std::string& name) { return !page.empty() && Contains(page, AsciiUpper(name)); });
    fillGrid();
    return changed;
}

} // namespace ir::library

#include "library/models/MyDatabaseTabModel.h"

#include "library/models/ChooserText.h"

namespace ir::library {

namespace {
constexpr std::size_t kMyAliasMax = 32;
const core::UserCodeIndex kNoIndex;
} // namespace

std::string MyDatabaseTabModel::NormaliseFilter(std::string_view text) {
    return ir::library::NormaliseFilter(text);
}

void MyDatabaseTabModel::reload(const std::string& allText) {
    const core::UserCodeIndex& db = index_ ? *index_ : kNoIndex;
    aliases_.build(db);
    std::vector<std::string> names;
    for (const core::FactoryDevice& d : db.Devices)
        names.push_back(TrimAscii(d.Name));
    devices_.rebuild(allText, std::move(names));
    fillBrands();
    selectFirst();
}

void MyDatabaseTabModel::selectFirst() {
    selected_ = brands_.empty() ? -1 : 0;
    selectedBrands_.clear();
    if (selected_ == 0) selectedBrands_.push_back(0);
    fillGrid();
}

void MyDatabaseTabModel::setBrandFilter(std::string_view text) {
    Filter.On = false;
    brandFilter_ = NormaliseFilter(text);
    fillBrands();
    selectFirst();
}

void MyDatabaseTabModel::search() {
    if (!modelFilter_.empty() || Filter.On)
        fillBrandsByModel();
    else
        fillBrands();
    selectFirst();
}

void MyDatabaseTabModel::reset() {
    Filter.On = false;
    modelFilter_.clear();
    fillBrands();
    selectFirst();
}

void MyDatabaseTabModel::selectBrand(std::int32_t row) {
    selected_ = (row >= 0 && static_cast<std::size_t>(row) < brands_.size()) ? row : -1;
    fillGrid();
}

void MyDatabaseTabModel::clickDevice(std::int32_t item, bool on) {
    devices_.setTicked(item, on);
    fillGrid();
}

bool MyDatabaseTabModel::tickDevicesOfPage(std::string_view pageName) {
    const std::string page = AsciiUpper(pageName);
    const bool changed = devices_.tickWhere(
        [&](const std::string& name) { return !page.empty() && Contains(page, AsciiUpper(name)); });
    fillGrid();
    return changed;
}

bool MyDatabaseTabModel::modelMatches(const std::string& name) const {
    return UpperModelMatches(modelFilter_, AsciiUpper(name), ignoreChars_);
}

void MyDatabaseTabModel::fillBrands() {
    const core::UserCodeIndex& db = index_ ? *index_ : kNoIndex;
    brands_.clear();
    for (std::size_t b = 0; b < db.Brands.size(); ++b)
        if (BrandPasses(brandFilter_, db.Brands[b].Name, options_.BrandLeft))
            brands_.push_back({TrimAscii(db.Brands[b].Name), static_cast<std::int64_t>(b)});
    SortBrandItems(brands_);
}

void MyDatabaseTabModel::fillBrandsByModel() {
    const core::UserCodeIndex& db = index_ ? *index_ : kNoIndex;
    brands_.clear();
    const bool byCodes = Filter.active();
    std::int32_t lastGroupBrand = -1;
    for (const core::FactoryModel& model : db.Models) {
        if (byCodes ? !Filter.admits(model.CodeNumber) : !modelMatches(model.Name)) continue;
        if (model.BrandIndex == lastGroupBrand) continue;
        if (!devices_.passesIndex(model.DeviceIndex)) continue;
        if (model.BrandIndex < 0 || static_cast<std::size_t>(model.BrandIndex) >= db.Brands.size()) continue;
        lastGroupBrand = model.BrandIndex;
        for (const std::int32_t b : aliases_.groupOf(model.BrandIndex, kMyAliasMax)) {
            std::string name = TrimAscii(db.Brands[static_cast<std::size_t>(b)].Name);
            bool listed = false;
            for (const BrandItem& item : brands_)
                listed = listed || EqualNoCase(item.Name, name);
            if (listed || !BrandPasses(brandFilter_, name, options_.BrandLeft)) continue;
            brands_.push_back({std::move(name), b});
        }
    }
    SortBrandItems(brands_);
}

void MyDatabaseTabModel::fillGrid() {
    rows_.clear();
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= brands_.size()) return;
    const core::UserCodeIndex& db = index_ ? *index_ : kNoIndex;
    const auto [first, end] = modelsOfBrand(db, brands_[static_cast<std::size_t>(selected_)].Object);
    for (std::int32_t m = first; m < end; ++m) {
        const core::FactoryModel& model = db.Models[static_cast<std::size_t>(m)];
        if (!devices_.passesIndex(model.DeviceIndex)) continue;
        if (Filter.active() && !Filter.admits(model.CodeNumber)) continue;
        if (!modelFilter_.empty() && !modelMatches(model.Name)) continue;
        const std::string device = model.DeviceIndex < db.Devices.size()
                                       ? TrimAscii(db.Devices[model.DeviceIndex].Name)
                                       : std::string();
        const std::int32_t record = static_cast<std::size_t>(m) < db.ItemIndexes.size()
                                        ? db.ItemIndexes[static_cast<std::size_t>(m)]
                                        : -1;
        rows_.push_back({device, model.Name, "M" + std::to_string(model.CodeNumber), std::to_string(record)});
    }
}

std::vector<std::int32_t> MyDatabaseTabModel::recordsOfBrand(std::int32_t row) const {
    std::vector<std::int32_t> records;
    if (row < 0 || static_cast<std::size_t>(row) >= brands_.size() || index_ == nullptr) return records;
    const auto [first, end] = modelsOfBrand(*index_, brands_[static_cast<std::size_t>(row)].Object);
    for (std::int32_t m = first; m < end; ++m)
        if (static_cast<std::size_t>(m) < index_->ItemIndexes.size())
            records.push_back(index_->ItemIndexes[static_cast<std::size_t>(m)]);
    return records;
}

SearchCandidates MyDatabaseTabModel::candidates() const {
    SearchCandidates out;
    if (index_ == nullptr) return out;
    const core::UserCodeIndex& db = *index_;
    for (std::size_t m = 0; m < db.Models.size(); ++m) {
        const core::FactoryModel& model = db.Models[m];
        if (Filter.active()) {
            if (!Filter.admits(model.CodeNumber)) continue;
        } else if (!modelFilter_.empty() && !modelMatches(model.Name)) {
            continue;
        }
        if (!devices_.passesIndex(model.DeviceIndex)) continue;
        if (model.BrandIndex < 0 || static_cast<std::size_t>(model.BrandIndex) >= db.Brands.size()) continue;
        if (!brandFilter_.empty() &&
            !BrandPasses(brandFilter_, db.Brands[static_cast<std::size_t>(model.BrandIndex)].Name,
                         options_.BrandLeft))
            continue;
        const std::int32_t record = m < db.ItemIndexes.size() ? db.ItemIndexes[m] : -1;
        out.push_back({record, model.CodeNumber, 1});
    }
    return out;
}

} // namespace ir::library

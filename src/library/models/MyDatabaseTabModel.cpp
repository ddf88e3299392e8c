/*
 * Brand-tab model over the user's code index: reload builds the brand aliases and the device list
 * from the index, fills the brands and selects the first row. Brands are listed either by name, or
 * through fillBrandsByModel as the alias groups of brands whose models pass the code or model
 * filter and the device list. fillRows lists the selected brand's models, and candidates gives
 * every passing model to a docked search. recordsOfBrand gives a brand's record indexes for
 * export. With no index attached an empty one is read, so every list comes out empty.
 */
#include "library/models/MyDatabaseTabModel.h"

#include "library/models/ChooserText.h"

namespace ir::library {

namespace {
// Upper bound passed to aliases_.groupOf when a brand is widened to its alias group.
constexpr std::size_t kMyAliasMax = 32;
// Empty index read wherever index_ is null, so the fill methods need no null checks of their own.
const core::UserCodeIndex kNoIndex;
} // namespace

void MyDatabaseTabModel::reload(const std::string& allText) {
    const core::UserCodeIndex& db = index_ ? *index_ : kNoIndex;
    // Aliases are rebuilt before the brands are filled, since fillBrandsByModel reads them through
    // groupOf.
    aliases_.build(db);
    std::vector<std::string> names;
    for (const core::FactoryDevice& d : db.Devices)
        names.push_back(TrimAscii(d.Name));
    devices_.rebuild(allText, std::move(names));
    fillBrands();
    selectFirst();
}

void MyDatabaseTabModel::selectFirst() {
    selectedBrands_.clear();
    // Brand row 0 starts selected for export when there is one; then the base selects its first
    // row.
    if (!brands_.empty()) selectedBrands_.push_back(0);
    BrandTabModel::selectFirst();
}

bool MyDatabaseTabModel::modelMatches(const std::string& name) const {
    // The model name is upper-cased before matching, and ignoreChars_ is handed to the matcher.
    return UpperModelMatches(modelFilter_, AsciiUpper(name), ignoreChars_);
}

void MyDatabaseTabModel::fillBrands() {
    const core::UserCodeIndex& db = index_ ? *index_ : kNoIndex;
    brands_.clear();
    for (std::size_t b = 0; b < db.Brands.size(); ++b)
        if (BrandPasses(brandFilter_, db.Brands[b].Name, options_.brandLeft))
            brands_.push_back({TrimAscii(db.Brands[b].Name), static_cast<std::int64_t>(b)});
    SortBrandItems(brands_);
}

void MyDatabaseTabModel::fillBrandsByModel() {
    const core::UserCodeIndex& db = index_ ? *index_ : kNoIndex;
    brands_.clear();
    // When the code filter is active, it replaces the model-name match.
    const bool byCodes = filter.active();
    std::int32_t lastGroupBrand = -1;
    for (const core::FactoryModel& model : db.Models) {
        if (byCodes ? !filter.admits(model.CodeNumber) : !modelMatches(model.Name)) continue;
        // A model of the brand added last is skipped, so a run of one brand's models is widened
        // only once. For example, with brands 3, 3 and 5 in one alias group, group {3, 5} is added
        // at the first model, and at brand 5 both names are already listed.
        if (model.BrandIndex == lastGroupBrand) continue;
        if (!devices_.passesIndex(model.DeviceIndex)) continue;
        // Out-of-range brand indexes are skipped before they index db.Brands.
        if (model.BrandIndex < 0 || static_cast<std::size_t>(model.BrandIndex) >= db.Brands.size()) continue;
        lastGroupBrand = model.BrandIndex;
        // Each alias is added once, compared by name without case, and only if it passes the brand
        // filter.
        for (const std::int32_t b : aliases_.groupOf(model.BrandIndex, kMyAliasMax)) {
            std::string name = TrimAscii(db.Brands[static_cast<std::size_t>(b)].Name);
            bool listed = false;
            for (const BrandItem& item : brands_)
                listed = listed || EqualNoCase(item.name, name);
            if (listed || !BrandPasses(brandFilter_, name, options_.brandLeft)) continue;
            brands_.push_back({std::move(name), b});
        }
    }
    SortBrandItems(brands_);
}

void MyDatabaseTabModel::fillRows(CodeSetRows& rows) const {
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= brands_.size()) return;
    const core::UserCodeIndex& db = index_ ? *index_ : kNoIndex;
    const auto [first, end] = modelsOfBrand(db, brands_[static_cast<std::size_t>(selected_)].object);
    for (std::int32_t m = first; m < end; ++m) {
        const core::FactoryModel& model = db.Models[static_cast<std::size_t>(m)];
        if (!devices_.passesIndex(model.DeviceIndex)) continue;
        if (filter.active() && !filter.admits(model.CodeNumber)) continue;
        if (!modelFilter_.empty() && !modelMatches(model.Name)) continue;
        CodeSetRow row;
        row.kind = CodeSetRow::Kind::MyRecord;
        // A model past the end of ItemIndexes gets record index -1.
        row.index = static_cast<std::size_t>(m) < db.ItemIndexes.size()
                        ? db.ItemIndexes[static_cast<std::size_t>(m)]
                        : -1;
        row.code = model.CodeNumber;
        // The device text stays empty when the device index is out of range.
        if (model.DeviceIndex < db.Devices.size()) row.device = TrimAscii(db.Devices[model.DeviceIndex].Name);
        row.model = model.Name;
        rows.push_back(std::move(row));
    }
}

std::vector<std::int32_t> MyDatabaseTabModel::recordsOfBrand(std::int32_t row) const {
    std::vector<std::int32_t> records;
    if (row < 0 || static_cast<std::size_t>(row) >= brands_.size() || index_ == nullptr) return records;
    // The brand's models span [first, end); only those with an item index contribute, so the
    // result may be shorter than the span.
    const auto [first, end] = modelsOfBrand(*index_, brands_[static_cast<std::size_t>(row)].object);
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
        // As in fillBrandsByModel, an active code filter replaces the model-name filter.
        if (filter.active()) {
            if (!filter.admits(model.CodeNumber)) continue;
        } else if (!modelFilter_.empty() && !modelMatches(model.Name)) {
            continue;
        }
        if (!devices_.passesIndex(model.DeviceIndex)) continue;
        if (model.BrandIndex < 0 || static_cast<std::size_t>(model.BrandIndex) >= db.Brands.size()) continue;
        // The brand filter is checked only when it is set.
        if (!brandFilter_.empty() &&
            !BrandPasses(brandFilter_, db.Brands[static_cast<std::size_t>(model.BrandIndex)].Name,
                         options_.brandLeft))
            continue;
        const std::int32_t record = m < db.ItemIndexes.size() ? db.ItemIndexes[m] : -1;
        // Each candidate holds the record index (or -1), the code number and 1.
        out.push_back({record, model.CodeNumber, 1});
    }
    return out;
}

} // namespace ir::library

#include "library/models/PublicTabModel.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "library/models/ChooserText.h"

#include <algorithm>
#include <unordered_set>

namespace ir::library {

namespace {
const web::SharedCodeItems kNone;
} // namespace

std::string PublicTabModel::NormaliseFilter(std::string_view text) {
    return ir::library::NormaliseFilter(text);
}

void PublicTabModel::reload(const std::string& allText) {
    const web::SharedCodeItems& list = list_ ? *list_ : kNone;
    std::vector<std::string> names;
    for (const web::SharedCodeItem& e : list)
        names.push_back(AsciiUpper(TrimAscii(e.dev)));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    devices_.rebuild(allText, std::move(names));
    fillBrands(false);
    selectFirst();
}

std::string PublicTabModel::countText(const core::CoreState& core) const {
    return core::GetLangMessage(core, core::msg::kCodeCount, {std::to_string(list_ ? list_->size() : 0)});
}

void PublicTabModel::selectFirst() {
    selected_ = brands_.empty() ? -1 : 0;
    fillGrid();
}

void PublicTabModel::setBrandFilter(std::string_view text) {
    brandFilter_ = NormaliseFilter(text);
    fillBrands(false);
    selectFirst();
}

void PublicTabModel::search() {
    fillBrands(!modelFilter_.empty());
    selectFirst();
}

void PublicTabModel::reset() {
    modelFilter_.clear();
    fillBrands(false);
    selectFirst();
}

void PublicTabModel::selectBrand(std::int32_t row) {
    selected_ = (row >= 0 && static_cast<std::size_t>(row) < brands_.size()) ? row : -1;
    fillGrid();
}

void PublicTabModel::clickDevice(std::int32_t item, bool on) {
    devices_.setTicked(item, on);
    fillGrid();
}

bool PublicTabModel::modelMatches(std::size_t i) const {
    if (modelFilter_.empty()) return false;
    if (Contains(AsciiUpper((*list_)[i].xh), modelFilter_)) return true;
    return keys_ != nullptr && i < keys_->size() && Contains((*keys_)[i], modelFilter_);
}

// By model every entry of a brand is examined, so a brand whose matching model is not its first
// entry is found too.
void PublicTabModel::fillBrands(bool byModel) {
    const web::SharedCodeItems& list = list_ ? *list_ : kNone;
    brands_.clear();
    std::unordered_set<std::string> listed;
    std::string previous;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string upper = AsciiUpper(list[i].pp);
        if (!byModel && i > 0 && upper == previous) continue;
        previous = upper;
        if (byModel && (!devices_.passesName(list[i].dev) || !modelMatches(i))) continue;
        if (!BrandPasses(brandFilter_, upper, options_.BrandLeft)) continue;
        if (listed.insert(upper).second) brands_.push_back({upper, -1});
    }
    SortBrandItems(brands_);
}

void PublicTabModel::fillGrid() {
    rows_.clear();
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= brands_.size()) return;
    const std::string& brand = brands_[static_cast<std::size_t>(selected_)].Name;
    const web::SharedCodeItems& list = list_ ? *list_ : kNone;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const web::SharedCodeItem& e = list[i];
        if (!EqualNoCase(e.pp, brand) || !devices_.passesName(e.dev)) continue;
        if (!modelFilter_.empty() && !modelMatches(i)) continue;
        rows_.push_back({std::to_string(i), e.dev, e.xh, std::to_string(e.ID), e.n, std::to_string(e.ct)});
    }
}

} // namespace ir::library

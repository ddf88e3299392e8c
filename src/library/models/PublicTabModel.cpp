/*
 * Public tab model over the shared code list: reload gathers the sorted, distinct device names,
 * fills the brands and selects the first. fillBrandsOf lists brands either by name, or by model
 * from every entry whose device and model pass. fillRows lists the selected brand's entries. A
 * model matches on its upper-cased model text or on the key string at the same position in keys_.
 * countText gives the size of the whole list in the current language.
 */
#include "library/models/PublicTabModel.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "library/models/ChooserText.h"

#include <algorithm>
#include <unordered_set>

namespace ir::library {

namespace {
// Empty list read wherever list_ is null.
const web::SharedCodeItems kNone;
} // namespace

void PublicTabModel::reload(const std::string& allText) {
    const web::SharedCodeItems& list = list_ ? *list_ : kNone;
    std::vector<std::string> names;
    for (const web::SharedCodeItem& e : list)
        names.push_back(AsciiUpper(TrimAscii(e.dev)));
    // Sorted first so std::unique removes every duplicate, not only neighbours.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    devices_.rebuild(allText, std::move(names));
    fillBrands();
    selectFirst();
}

std::string PublicTabModel::countText(const core::CoreState& core) const {
    return core::GetLangMessage(core, core::msg::kCodeCount, {std::to_string(list_ ? list_->size() : 0)});
}

bool PublicTabModel::modelMatches(std::size_t i) const {
    // An empty model filter matches nothing here.
    if (modelFilter_.empty()) return false;
    if (Contains(AsciiUpper((*list_)[i].xh), modelFilter_)) return true;
    // keys_ is read at the same position as the list; when keys_ is shorter or missing, only this
    // second test is skipped.
    return keys_ != nullptr && i < keys_->size() && Contains((*keys_)[i], modelFilter_);
}

// By model every entry of a brand is examined, so a brand whose matching model is not its first
// entry is found too.
void PublicTabModel::fillBrandsOf(bool byModel) {
    const web::SharedCodeItems& list = list_ ? *list_ : kNone;
    brands_.clear();
    std::unordered_set<std::string> listed;
    std::string previous;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string upper = AsciiUpper(list[i].pp);
        // By name, only the first of consecutive entries of one brand is checked; with brands A,
        // A, B, entries 0 and 2 are checked.
        if (!byModel && i > 0 && upper == previous) continue;
        previous = upper;
        if (byModel && (!devices_.passesName(list[i].dev) || !modelMatches(i))) continue;
        if (!BrandPasses(brandFilter_, upper, options_.brandLeft)) continue;
        // The set lists a brand once even when its entries are not adjacent; the object stays -1.
        if (listed.insert(upper).second) brands_.push_back({upper, -1});
    }
    SortBrandItems(brands_);
}

void PublicTabModel::fillRows(CodeSetRows& rows) const {
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= brands_.size()) return;
    const std::string& brand = brands_[static_cast<std::size_t>(selected_)].name;
    const web::SharedCodeItems& list = list_ ? *list_ : kNone;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const web::SharedCodeItem& e = list[i];
        // Compared without case, since brands_ holds upper-cased names.
        if (!EqualNoCase(e.pp, brand) || !devices_.passesName(e.dev)) continue;
        if (!modelFilter_.empty() && !modelMatches(i)) continue;
        CodeSetRow row = sharedEntryRow(CodeSetRow::Kind::PublicEntry, i, e);
        row.provider = e.n;
        rows.push_back(std::move(row));
    }
}

} // namespace ir::library

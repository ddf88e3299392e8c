/*
 * Owner tab model over the shared code list: reload gathers each distinct device name once,
 * trimmed and upper-cased, in list order, and refills the grid. fillRows lists the entries that
 * pass the ticked devices and a brand-or-model filter. Unless showAll is set, nothing is listed
 * until the filter holds three characters.
 */
#include "library/models/OwnerTabModel.h"

#include "library/models/ChooserText.h"

#include <unordered_set>

namespace ir::library {

namespace {
// Filter length below which rows appear only with showAll; "AB" lists nothing, while "AB " does.
constexpr std::size_t kShortestFilter = 3;
} // namespace

void OwnerTabModel::setFilter(std::string_view text) {
    filter_ = AsciiUpper(text);
}

void OwnerTabModel::reload(const std::string& allText) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    if (list_ != nullptr)
        for (const web::SharedCodeItem& e : *list_) {
            std::string dev = AsciiUpper(TrimAscii(e.dev));
            // insert reports whether the name is new, so the device list holds no duplicates.
            if (seen.insert(dev).second) names.push_back(std::move(dev));
        }
    devices_.rebuild(allText, std::move(names));
    fillGrid();
}

void OwnerTabModel::clickDevice(std::int32_t item, bool on) {
    devices_.setTicked(item, on);
    fillGrid();
}

void OwnerTabModel::fillRows(CodeSetRows& rows) const {
    if (list_ == nullptr) return;
    if (!showAll && filter_.size() < kShortestFilter) return;
    for (std::size_t i = 0; i < list_->size(); ++i) {
        const web::SharedCodeItem& e = (*list_)[i];
        if (!devices_.passesName(e.dev)) continue;
        // An entry passes when either its brand or its model holds the filter; an empty filter
        // passes every entry.
        if (!filter_.empty() && !UpperModelMatches(filter_, AsciiUpper(e.pp), ignoreChars_) &&
            !UpperModelMatches(filter_, AsciiUpper(e.xh), ignoreChars_))
            continue;
        CodeSetRow row = sharedEntryRow(CodeSetRow::Kind::OwnerEntry, i, e);
        row.brand = e.pp;
        rows.push_back(std::move(row));
    }
}

} // namespace ir::library

/*
 * Implements the widget-free chooser. A grid row index goes to its tab's model (tabModel), is
 * range-checked against that model's rows (rowOf), and becomes a ChooserRow, which take then
 * resolves into a My Database record, a factory model or a shared-list entry. Tab changes and the
 * docked search share the result filter on the factory and My Database tabs. chooseTab drops that
 * filter before asking the dock whether the tab is allowed, so the lists are searched again even
 * when the dock sends the chooser elsewhere.
 */
#include "library/models/ChooserModel.h"

#include "web/WebRequests.h"

namespace ir::library {

namespace {

// Gives null for a negative or past-the-end row, such as -1 when a grid has no current row, so
// callers may pass any grid row unchecked.
const CodeSetRow* rowOf(const CodeSetRows& rows, std::int32_t row) {
    return row >= 0 && static_cast<std::size_t>(row) < rows.size() ? &rows[static_cast<std::size_t>(row)]
                                                                   : nullptr;
}

// Public, and any value outside the four enumerators, falls out of the switch and gets the shared
// tab's model.
const CodeSetTabModel& tabModel(const ChooserModel& chooser, ChooserTab tab) {
    switch (tab) {
    case ChooserTab::MyDatabase:
        return chooser.my();
    case ChooserTab::Factory:
        return chooser.factory();
    case ChooserTab::Owner:
        return chooser.owner();
    case ChooserTab::Public:
        break;
    }
    return chooser.shared();
}

// PublicEntry, and any unlisted value, maps to ChooserRow's PublicEntry after the switch.
ChooserRow::Kind kindOf(CodeSetRow::Kind kind) {
    switch (kind) {
    case CodeSetRow::Kind::FactoryModel:
        return ChooserRow::Kind::FactoryModel;
    case CodeSetRow::Kind::MyRecord:
        return ChooserRow::Kind::MyRecord;
    case CodeSetRow::Kind::OwnerEntry:
        return ChooserRow::Kind::OwnerEntry;
    case CodeSetRow::Kind::PublicEntry:
        break;
    }
    return ChooserRow::Kind::PublicEntry;
}

} // namespace

ChooserModel::TabChange ChooserModel::chooseTab(std::int32_t tab, std::string_view factoryModelText,
                                                std::string_view myModelText) {
    TabChange change;
    change.listsChanged = setResultFilter(false, {}, factoryModelText, myModelText);
    const SearchDock::TabChange docked = dock_.tabChanged(tab);
    if (docked.switchTo) {
        change.switchTo = docked.switchTo;
        return change;
    }
    // Only reached when the dock allows the tab; with a switchTo answer tab_ keeps the old tab and
    // candidatesChanged stays false.
    tab_ = static_cast<ChooserTab>(tab);
    change.candidatesChanged = docked.rebuildFrom.has_value();
    return change;
}

bool ChooserModel::setResultFilter(bool on, const std::vector<std::int32_t>& codes,
                                   std::string_view factoryModelText, std::string_view myModelText) {
    // Turning the filter off while both tabs already have it off changes nothing and needs no
    // search; any other call sets both filters and searches both tabs again.
    if (!on && !factory_.filter.on && !my_.filter.on) return false;
    factory_.filter = {on, codes};
    my_.filter = {on, codes};
    factory_.setModelFilter(factoryModelText);
    factory_.search();
    my_.setModelFilter(myModelText);
    my_.search();
    return true;
}

// A change to a tab that is not current gives no source; the dock decides whether the current tab
// may be read.
std::optional<SearchSource> ChooserModel::candidateSource(ChooserTab changed, std::int32_t currentTab) const {
    if (static_cast<std::int32_t>(changed) != currentTab) return std::nullopt;
    return SearchDock::sourceOf(currentTab);
}

SearchCandidates ChooserModel::candidates(SearchSource source) const {
    return source == SearchSource::Factory ? factory_.candidates() : my_.candidates();
}

std::optional<ChooserTab> ChooserModel::applySearchScope(std::int32_t currentTab,
                                                         const SearchCandidates& given,
                                                         const std::vector<std::int32_t>& indexes) {
    // No codes means no search is docked, and neither tab is touched.
    const auto codes = dock_.scopeCodes(given, indexes);
    if (!codes) return std::nullopt;
    // The model filter is emptied so that only the docked result's codes decide which rows remain.
    auto narrow = [&codes](auto& tab) {
        tab.setModelFilter("");
        tab.filter = {true, *codes};
        tab.search();
    };
    // Any current tab other than Factory narrows My Database.
    if (currentTab == static_cast<std::int32_t>(ChooserTab::Factory)) {
        narrow(factory_);
        return ChooserTab::Factory;
    }
    narrow(my_);
    return ChooserTab::MyDatabase;
}

std::optional<SearchReference> ChooserModel::searchReference(std::int32_t currentTab, bool brandSelected,
                                                             std::int32_t gridRow) const {
    // For any current tab but Factory, My Database's rows are read.
    const CodeSetRows& rows =
        currentTab == static_cast<std::int32_t>(ChooserTab::Factory) ? factory_.rows() : my_.rows();
    if (rows.empty()) return std::nullopt;
    // A grid row outside the rows reaches the dock as a null row.
    return SearchDock::reference(currentTab, brandSelected, rowOf(rows, gridRow));
}

ChooserRow ChooserModel::row(ChooserTab tab, std::int32_t row) const {
    ChooserRow out;
    // A row with a negative index is left as the default None row.
    if (const CodeSetRow* r = rowOf(tabModel(*this, tab).rows(), row); r != nullptr && r->index >= 0)
        out = {kindOf(r->kind), r->index, r->code};
    return out;
}

ChooserTake ChooserModel::take(ChooserTab tab, std::int32_t gridRow, const web::WebState& web) const {
    const ChooserRow r = row(tab, gridRow);
    ChooserTake out;
    switch (r.what) {
    case ChooserRow::Kind::None:
        return out;
    case ChooserRow::Kind::MyRecord:
        return {ChooserTake::Kind::MyRecord, r.index, {}, {}};
    case ChooserRow::Kind::FactoryModel:
        return {ChooserTake::Kind::FactoryModel, r.index, {}, {}};
    case ChooserRow::Kind::OwnerEntry:
    case ChooserRow::Kind::PublicEntry:
        break;
    }
    const bool publicList = r.what == ChooserRow::Kind::PublicEntry;
    const web::SharedCodeItems& list = publicList ? web.ShareIndexList : web.ShareList;
    // row() already refused negative indexes, so only the upper bound is checked; a list that has
    // shrunk since the row was listed gives Nothing.
    if (static_cast<std::size_t>(r.index) >= list.size()) return out;
    const web::SharedCodeItem& entry = list[static_cast<std::size_t>(r.index)];
    // A row whose code differs from its entry's was listed before the list changed: it must never
    // hand over another code set.
    if (r.code != entry.ID) return {ChooserTake::Kind::ListChanged, r.index, entry, {}};
    // The public tab's entries download from the public path, the owner list's from the owner
    // path.
    return {ChooserTake::Kind::WebEntry, r.index, entry,
            publicList ? web::PublicCodePath(entry.ID) : web::OwnerCodePath(entry.ID)};
}

} // namespace ir::library

/*
 * Keeps the docked code search's open flag and chosen search, and turns chooser tab indexes into
 * what the search needs: whether the button or a tab may be used, where candidates come from, and
 * which grid row a key-code search starts from. Tab 0 is My Database and tab 1 the factory.
 * sourceOf holds that mapping, and tabChanged and reference both build on it. scopeCodes turns
 * result indexes back into code or record numbers, and the width helpers size the chooser around
 * the docked area.
 */
#include "library/models/SearchDock.h"

#include "core/TextIds.h"

#include <algorithm>

namespace ir::library {

namespace {
// Chooser tab indexes. tabAllowed compares against 2 directly, so it relies on both of these being
// below 2.
constexpr std::int32_t kMyTab = 0;
constexpr std::int32_t kFactoryTab = 1;
} // namespace

bool SearchDock::canOpen(std::int32_t chooserTab) {
    return chooserTab == kMyTab || chooserTab == kFactoryTab;
}

SearchDock::Toggled SearchDock::toggle() {
    // Flipping first makes the returned caption name the next action: opening gives the close
    // caption, left.bmp and hidden shared codes.
    open_ = !open_;
    return open_ ? Toggled{true, core::msg::kCloseCodeSearch, "left.bmp", true}
                 : Toggled{false, core::msg::kOpenCodeSearch, "right.bmp", false};
}

bool SearchDock::choose(std::int32_t searchTab) {
    // Only 0 to 2, the SearchKind values up to Learn, are accepted. For example, 3 or -1 leaves
    // kind_ as it was.
    if (searchTab < 0 || searchTab > static_cast<std::int32_t>(SearchKind::Learn)) return false;
    kind_ = static_cast<SearchKind>(searchTab);
    return true;
}

bool SearchDock::tabAllowed(std::int32_t chooserTab) const {
    // Any index below 2 passes, -1 included. With the panel closed, every tab passes.
    return !open_ || chooserTab < 2;
}

SearchDock::TabChange SearchDock::tabChanged(std::int32_t chooserTab) const {
    TabChange change;
    // With the panel closed, both fields stay empty, so the chooser only drops the result filter.
    if (!open_) return change;
    // A tab with candidates rebuilds the search from them. Any other tab, such as 2, sends the
    // chooser back to the factory tab.
    if (const auto source = sourceOf(chooserTab))
        change.rebuildFrom = source;
    else
        change.switchTo = kFactoryTab;
    return change;
}

std::optional<SearchSource> SearchDock::sourceOf(std::int32_t chooserTab) {
    if (chooserTab == kFactoryTab) return SearchSource::Factory;
    if (chooserTab == kMyTab) return SearchSource::UserDatabase;
    return std::nullopt;
}

std::optional<std::vector<std::int32_t>>
SearchDock::scopeCodes(const SearchCandidates& candidates, const std::vector<std::int32_t>& indexes) const {
    if (!open_) return std::nullopt;
    std::vector<std::int32_t> codes;
    codes.reserve(indexes.size());
    // Indexes are positions in candidates. For example, {2, 7, 0} over 5 candidates gives the ids
    // of candidates 2 and 0, in that order, and skips 7.
    for (const std::int32_t i : indexes)
        if (i >= 0 && static_cast<std::size_t>(i) < candidates.size())
            codes.push_back(candidates[static_cast<std::size_t>(i)].id);
    return codes;
}

std::optional<SearchReference> SearchDock::reference(std::int32_t chooserTab, bool brandSelected,
                                                     const CodeSetRow* row) {
    const auto source = sourceOf(chooserTab);
    if (!source) return std::nullopt;
    SearchReference ref{*source, brandSelected, std::nullopt};
    if (row == nullptr) return ref;
    if (*source == SearchSource::Factory) {
        // A shared factory row leaves ref.row empty, so the search has no model to start from.
        if (!row->shared()) ref.row = row->index;
    } else {
        // A negative row index on My Database becomes kNoRecord instead of passing through.
        ref.row = row->index >= 0 ? row->index : KeyCodeSearchModel::kNoRecord;
    }
    return ref;
}

std::int32_t SearchDock::areaWidth(std::int32_t panelWidth) {
    return std::max(kSlotWidth, panelWidth);
}

std::int32_t SearchDock::windowWidth(std::int32_t closedWidth, std::int32_t area, std::int32_t minimum,
                                     std::int32_t room) {
    // A closed width that is not known yet (0 or less) gives 0, which leaves the window as it is.
    if (closedWidth <= 0) return 0;
    // Example: closed 600 with area 436 gives 600 + 436 + 20 = 1056. Room 1000 caps that at 1000,
    // and a larger minimum would then raise it again.
    std::int32_t width = area > 0 ? closedWidth + area + kAreaSpacing : closedWidth;
    // The pages give up width before the window leaves the screen.
    if (area > 0 && room > 0) width = std::min(width, room);
    return std::max(width, minimum);
}

} // namespace ir::library

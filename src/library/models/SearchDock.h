#pragma once
// The code search docked in the code chooser: whether the panel is open and which search it
// shows, which chooser tabs may be chosen meanwhile, where the candidates come from, and what the
// search's result does to the tab (the result filter).

#include "library/models/ChooserRows.h"
#include "library/models/KeyCodeSearchModel.h"
#include "library/models/SearchCandidate.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ir::library {

// The tabs of tcCodeSearch, in their order.
enum class SearchKind : std::int32_t { KeyCode = 0, Transmit = 1, Learn = 2 };

class SearchDock {
  public:
    // What the open/close button does to the chooser.
    struct Toggled {
        bool open = false;
        std::int32_t captionText = 0; // numbered text of the button's new caption
        std::string glyph;            // file under data\ shown on the button
        bool hideShared = false;      // shared codes stay out of the factory tab while open
    };
    // The button is enabled only on the factory and My Database tabs.
    static bool canOpen(std::int32_t chooserTab);
    Toggled toggle();
    bool open() const { return open_; }
    // A closed panel still remembers its search for the next opening.
    SearchKind kind() const { return kind_; }
    // A tab of tcCodeSearch chosen; false (nothing changes) for an index that names no search.
    bool choose(std::int32_t searchTab);

    // While a search is docked only the My Database and factory tabs may be chosen; -1 (no tab
    // under the pointer) changes nothing and is let through.
    bool tabAllowed(std::int32_t chooserTab) const;

    // After the chooser's tab changed: the result filter always goes; a docked search either
    // takes the new tab's candidates or sends the chooser back to the factory tab.
    struct TabChange {
        std::optional<std::int32_t> switchTo;
        std::optional<SearchSource> rebuildFrom;
    };
    TabChange tabChanged(std::int32_t chooserTab) const;
    // The tab's candidates go to the search (factory and My Database tabs only).
    static std::optional<SearchSource> sourceOf(std::int32_t chooserTab);

    // The search's result as code numbers (record numbers on My Database), in result order;
    // an index outside the candidates is left out. None while nothing is docked.
    std::optional<std::vector<std::int32_t>> scopeCodes(const SearchCandidates& candidates,
                                                        const std::vector<std::int32_t>& indexes) const;

    // The chooser's current grid row for the key-code search: on the factory tab the row's model
    // index (none for a shared row), on My Database its record index (kNoRecord when the row is no
    // record); none on the other tabs.
    static std::optional<SearchReference> reference(std::int32_t chooserTab, bool brandSelected,
                                                    const CodeSetRow* row);

    // The docked area's width: the chooser's slot, or wider when the panel needs it.
    static constexpr std::int32_t kSlotWidth = 436;
    static std::int32_t areaWidth(std::int32_t panelWidth);
    // The chooser's width: as closed, or grown by the docked area (area > 0) as far as the room
    // on its screen allows, never below what its layout needs (minimum). 0: leave it as it is.
    static constexpr std::int32_t kAreaSpacing = 20;
    static std::int32_t windowWidth(std::int32_t closedWidth, std::int32_t area, std::int32_t minimum,
                                    std::int32_t room);

  private:
    bool open_ = false;
    SearchKind kind_ = SearchKind::KeyCode;
};

} // namespace ir::library

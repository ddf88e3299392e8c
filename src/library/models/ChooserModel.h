#pragma once
// The code chooser without its widgets: the four tab models and the switches they read, which tab
// is current, the docked search's rules and its result filter, and what a grid row holds when a
// code is taken from it (read from the tab's rows, never from what a grid shows).

#include "library/models/ChooserResult.h"
#include "library/models/ChooserRows.h"
#include "library/models/FactoryTabModel.h"
#include "library/models/MyDatabaseTabModel.h"
#include "library/models/OwnerTabModel.h"
#include "library/models/PublicTabModel.h"
#include "library/models/SearchDock.h"
#include "web/WebRecords.h"
#include "web/WebState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::library {

// What one grid row of a tab stands for.
struct ChooserRow {
    enum class Kind { None, MyRecord, FactoryModel, OwnerEntry, PublicEntry };
    Kind what = Kind::None;
    std::int32_t index = -1; // the record, the factory model, or the entry in its shared list
    std::int64_t code = 0;   // the row's code number, or its entry's ID, as listed
    bool operator==(const ChooserRow&) const = default;
};

// What taking a code from a row comes to.
struct ChooserTake {
    enum class Kind {
        Nothing,      // no row, or the row names nothing that exists
        MyRecord,     // a record of MyDatabase.dat (Index)
        FactoryModel, // a factory model (Index)
        WebEntry,     // a shared-list entry (Index in its list) to download from Path
        ListChanged,  // the shared list changed under the row: it no longer shows that entry
    };
    Kind what = Kind::Nothing;
    std::int32_t index = -1;
    web::SharedCodeItem entry;
    std::string path;
};

class ChooserModel {
  public:
    ChooserModel() = default;
    ChooserModel(const ChooserModel&) = delete;
    ChooserModel& operator=(const ChooserModel&) = delete;

    ChooserOptions& options() { return options_; }
    const ChooserOptions& options() const { return options_; }
    FactoryTabModel& factory() { return factory_; }
    const FactoryTabModel& factory() const { return factory_; }
    MyDatabaseTabModel& my() { return my_; }
    const MyDatabaseTabModel& my() const { return my_; }
    PublicTabModel& shared() { return public_; }
    const PublicTabModel& shared() const { return public_; }
    OwnerTabModel& owner() { return owner_; }
    const OwnerTabModel& owner() const { return owner_; }
    SearchDock& dock() { return dock_; }
    const SearchDock& dock() const { return dock_; }

    ChooserTab tab() const { return tab_; }

    // The user chose a tab. The search's result filter goes (the factory and My Database tabs
    // search again with the model filters their edits hold); a docked search either takes the new
    // tab's candidates or sends the chooser back to a tab it allows.
    struct TabChange {
        std::optional<std::int32_t> switchTo;
        bool listsChanged = false;      // the factory and My Database lists were searched again
        bool candidatesChanged = false; // the docked search takes the new tab's candidates
    };
    TabChange chooseTab(std::int32_t tab, std::string_view factoryModelText, std::string_view myModelText);

    // The search's result filter put on (or taken off) the factory and My Database tabs, which
    // search again with the given model filters. False when it was off and stays off.
    bool setResultFilter(bool on, const std::vector<std::int32_t>& codes, std::string_view factoryModelText,
                         std::string_view myModelText);

    // The candidates a docked search takes after the list of `changed` changed: those of that tab
    // when it is the current one and a search may read it; nothing otherwise.
    std::optional<SearchSource> candidateSource(ChooserTab changed, std::int32_t currentTab) const;
    SearchCandidates candidates(SearchSource source) const;

    // The docked search's result (indexes into the candidates it was given) narrows the current
    // tab, the factory or My Database one: its model filter emptied, its list searched with the
    // result's codes. The tab that changed; nothing when no search is docked.
    std::optional<ChooserTab> applySearchScope(std::int32_t currentTab, const SearchCandidates& given,
                                               const std::vector<std::int32_t>& indexes);

    // The key-code search's reference: the current grid row of the factory or My Database tab
    // (whichever is current). None when the tab's grid is empty: there is no code to take.
    std::optional<SearchReference> searchReference(std::int32_t currentTab, bool brandSelected,
                                                   std::int32_t gridRow) const;

    // Grid row `row` of `tab`, from the tab model's rows.
    ChooserRow row(ChooserTab tab, std::int32_t row) const;
    // Taking the code of grid row `row` of `tab`; shared entries are looked up in the web state's
    // lists (the public tab's in the shared index, the others' in the owner list).
    ChooserTake take(ChooserTab tab, std::int32_t row, const web::WebState& web) const;

  private:
    ChooserOptions options_;
    FactoryTabModel factory_{options_};
    MyDatabaseTabModel my_{options_};
    PublicTabModel public_{options_};
    OwnerTabModel owner_;
    SearchDock dock_;
    ChooserTab tab_ = ChooserTab::Factory;
};

} // namespace ir::library

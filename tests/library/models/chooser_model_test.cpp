/*
 * Drives ChooserModel, which holds the factory, My Database, shared and owner tab models plus a
 * docked search. The fixture is small: three factory models, one owner-list upload, one
 * shared-index entry and two user records. take() turns a visible row into the record it stands
 * for, and chooseTab() switches tabs and drops a pending result filter. The search calls pick
 * candidates, narrow the current tab and give the reference row. Every test relies on SetUp having
 * attached and reloaded all four tabs.
 */
#include "core/RemoteDbFile.h"
#include "core/UserDatabaseIndex.h"
#include "library/models/ChooserModel.h"
#include "web/WebRequests.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ir::library {
namespace {

// Sony (two factory models and one shared code), Acme, one user record per brand, one shared-index
// entry.
class ChooserModelTest : public ::testing::Test {
  protected:
    // Model fields are brand index, name, device index, code. Sony has KDL-32EX (TV, 12) and DVP-9
    // (DVD, 77), and Acme has A-1 (TV, 13). The factory tab also reads web.ShareList, so upload 5
    // appears there as brand SONY; the public tab reads only ShareIndexList.
    void SetUp() override {
        db.Devices = {{"TV"}, {"DVD"}};
        db.Brands = {{"Sony", 0}, {"Acme", 2}};
        db.Models = {{0, "KDL-32EX", 0, 12}, {0, "DVP-9", 1, 77}, {1, "A-1", 0, 13}};
        core::BuildModelSearchKeys("-", db);
        web.ShareList = {{5, "SONY", "BRAVIA", "TV", 3, "u"}};
        web.ShareIndexList = {{9, "ZENITH", "Z1", "TV", 1, "v"}};
        core::UserCodeSets items(2);
        items[0] = {"1", "TV", "Sony", "KDL"};
        items[1] = {"2", "DVD", "LG", "D1"};
        core::BuildMyDatabaseIndex(items, mine);
        model.factory().attach({&db, &web.ShareList, &keys, &counts, 3});
        model.my().attach(&mine, "-");
        model.shared().attach(&web.ShareIndexList, &keys);
        model.owner().attach(&web.ShareList, "-");
        // With showAll set, the owner tab lists its upload even with no filter.
        model.owner().showAll = true;
        model.factory().reload("(All)");
        model.my().reload("(All)");
        model.shared().reload("(All)");
        model.owner().reload("(All)");
    }
    // Row `row` of the grid after choosing the brand of that name on the tab.
    void showBrand(ChooserTab tab, const std::string& brand) {
        // If no brand has that name, the selection stays as it was. The owner tab has no branch
        // here and keeps its own rows.
        auto pick = [&](auto& tabModel) {
            for (std::size_t b = 0; b < tabModel.brands().size(); ++b)
                if (tabModel.brands()[b].name == brand) tabModel.selectBrand(static_cast<std::int32_t>(b));
        };
        if (tab == ChooserTab::Factory) pick(model.factory());
        if (tab == ChooserTab::MyDatabase) pick(model.my());
        if (tab == ChooserTab::Public) pick(model.shared());
    }

    // The tabs were given the addresses of these members; keys and counts stay empty.
    core::FactoryIndex db;
    core::UserCodeIndex mine;
    web::WebState web;
    const std::vector<std::string> keys;
    const web::DownloadCounts counts;
    ChooserModel model;
};

// take reports the position in the source list, not the row. Sony's rows sort by model as BRAVIA,
// DVP-9, KDL-32EX, which gives ShareList index 0, then model 1, then model 0. Rows 3 and -1 lie
// outside the grid. Only web entries carry a path.
TEST_F(ChooserModelTest, TakingACodeReadsTheTabsRows) {
    using Kind = ChooserTake::Kind;
    struct Case {
        ChooserTab tab;
        const char* brand;
        int row;
        Kind what;
        int index;
        std::string path;
    } cases[] = {
        {ChooserTab::Factory, "Acme", 0, Kind::FactoryModel, 2, ""},
        // Sony lists its factory models and the shared code, by model name.
        {ChooserTab::Factory, "Sony", 0, Kind::WebEntry, 0, web::OwnerCodePath(5)},
        {ChooserTab::Factory, "Sony", 1, Kind::FactoryModel, 1, ""},
        {ChooserTab::Factory, "Sony", 2, Kind::FactoryModel, 0, ""},
        {ChooserTab::Factory, "Sony", 3, Kind::Nothing, -1, ""},
        {ChooserTab::Factory, "Sony", -1, Kind::Nothing, -1, ""},
        {ChooserTab::MyDatabase, "LG", 0, Kind::MyRecord, 1, ""},
        {ChooserTab::MyDatabase, "Sony", 0, Kind::MyRecord, 0, ""},
        {ChooserTab::Owner, "", 0, Kind::WebEntry, 0, web::OwnerCodePath(5)},
        {ChooserTab::Public, "ZENITH", 0, Kind::WebEntry, 0, web::PublicCodePath(9)},
        {ChooserTab::Public, "ZENITH", 1, Kind::Nothing, -1, ""},
    };
    for (const Case& c : cases) {
        showBrand(c.tab, c.brand);
        const ChooserTake take = model.take(c.tab, c.row, web);
        const std::string where =
            std::to_string(static_cast<int>(c.tab)) + " " + c.brand + " " + std::to_string(c.row);
        EXPECT_EQ(take.what, c.what) << where;
        EXPECT_EQ(take.index, c.index) << where;
        EXPECT_EQ(take.path, c.path) << where;
    }
}

// The shared list changed after the rows were listed: the row's entry is never taken for another.
TEST_F(ChooserModelTest, ARowOfAChangedListTakesNothing) {
    showBrand(ChooserTab::Factory, "Sony");
    ASSERT_EQ(model.take(ChooserTab::Factory, 0, web).what, ChooserTake::Kind::WebEntry);
    web.ShareList[0].ID = 6; // another upload now stands at that index
    // The row remembered upload 5, so a different ID at that index counts as a changed list rather
    // than being taken.
    EXPECT_EQ(model.take(ChooserTab::Factory, 0, web).what, ChooserTake::Kind::ListChanged);
    EXPECT_EQ(model.take(ChooserTab::Owner, 0, web).what, ChooserTake::Kind::ListChanged);
    web.ShareList.clear(); // and now none
    // Once the list is empty the index no longer exists, which reads as Nothing.
    EXPECT_EQ(model.take(ChooserTab::Factory, 0, web).what, ChooserTake::Kind::Nothing);
    EXPECT_EQ(model.take(ChooserTab::Owner, 0, web).what, ChooserTake::Kind::Nothing);
}

// Tab numbers are 0 My Database, 1 Factory, 2 Owner, 3 Public. While the search is docked, tabs 2
// and 3 are refused and switchTo points back to 1. Only docked, accepted tabs change the
// candidates.
TEST_F(ChooserModelTest, ChoosingATabWithAndWithoutADockedSearch) {
    struct Case {
        bool docked;
        int tab;
        std::optional<std::int32_t> switchTo;
        bool candidates;
        ChooserTab current;
    } cases[] = {
        {false, 0, std::nullopt, false, ChooserTab::MyDatabase},
        {false, 2, std::nullopt, false, ChooserTab::Owner},
        {false, 3, std::nullopt, false, ChooserTab::Public},
        {true, 0, std::nullopt, true, ChooserTab::MyDatabase},
        {true, 1, std::nullopt, true, ChooserTab::Factory},
        {true, 2, 1, false, ChooserTab::Factory}, // refused: back to the factory tab
        {true, 3, 1, false, ChooserTab::Factory},
    };
    for (const Case& c : cases) {
        // toggle flips the dock, so it is called only when the state differs from the case.
        if (model.dock().open() != c.docked) model.dock().toggle();
        // Each case starts from the factory tab.
        model.chooseTab(1, "", "");
        const ChooserModel::TabChange change = model.chooseTab(c.tab, "", "");
        EXPECT_EQ(change.switchTo, c.switchTo) << c.docked << " " << c.tab;
        EXPECT_EQ(change.candidatesChanged, c.candidates) << c.docked << " " << c.tab;
        EXPECT_EQ(model.tab(), c.current) << c.docked << " " << c.tab;
    }
}

// A search's result narrows the factory and My Database tabs until the next tab change.
TEST_F(ChooserModelTest, TheResultFilterGoesWithTheNextTabChange) {
    EXPECT_FALSE(model.setResultFilter(false, {}, "", "")) << "off stays off";
    // Code 13 is Acme's A-1, so only Acme is left on the factory tab.
    ASSERT_TRUE(model.setResultFilter(true, {13}, "", ""));
    ASSERT_EQ(model.factory().brands().size(), 1u);
    EXPECT_EQ(model.factory().brands()[0].name, "Acme");
    const ChooserModel::TabChange change = model.chooseTab(0, "", "");
    EXPECT_TRUE(change.listsChanged);
    EXPECT_FALSE(model.factory().filter.on);
    EXPECT_FALSE(model.my().filter.on);
    // Clearing the filter brings back Sony and the SONY brand of the owner upload.
    EXPECT_EQ(model.factory().brands().size(), 3u) << "Acme, Sony and the shared SONY again";
    // A second change finds no filter to clear.
    EXPECT_FALSE(model.chooseTab(1, "", "").listsChanged);
}

// The docked search takes the candidates of the tab that changed only when it is the current one,
// and its result narrows that tab alone.
TEST_F(ChooserModelTest, TheDockedSearchFollowsTheCurrentTab) {
    // A source comes back only when the changed tab is the current one: index 1 for Factory, 0 for
    // My Database. The owner and public tabs never feed the search.
    struct Source {
        ChooserTab changed;
        int current;
        std::optional<SearchSource> source;
    } sources[] = {
        {ChooserTab::Factory, 1, SearchSource::Factory},
        {ChooserTab::MyDatabase, 0, SearchSource::UserDatabase},
        {ChooserTab::Factory, 0, std::nullopt},
        {ChooserTab::MyDatabase, 1, std::nullopt},
        {ChooserTab::Owner, 2, std::nullopt},
        {ChooserTab::Public, 3, std::nullopt},
    };
    for (const Source& c : sources)
        EXPECT_EQ(model.candidateSource(c.changed, c.current), c.source)
            << static_cast<int>(c.changed) << " " << c.current;

    const SearchCandidates factory = model.candidates(SearchSource::Factory);
    std::int32_t acme = -1;
    // The result names candidates by position, so Acme's position is looked up by id 13.
    for (std::size_t i = 0; i < factory.size(); ++i)
        if (factory[i].id == 13) acme = static_cast<std::int32_t>(i);
    ASSERT_GE(acme, 0);
    // Without the dock the scope is ignored and no filter is set.
    EXPECT_FALSE(model.applySearchScope(1, factory, {acme}).has_value()) << "nothing docked";
    EXPECT_FALSE(model.factory().filter.on);

    model.dock().toggle();
    model.factory().setModelFilter("KDL");
    // The position maps back to code 13, the earlier model filter is cleared, and My Database is
    // left alone.
    ASSERT_EQ(model.applySearchScope(1, factory, {acme}), ChooserTab::Factory);
    EXPECT_TRUE(model.factory().filter.on);
    EXPECT_EQ(model.factory().filter.codes, std::vector<std::int32_t>{13});
    EXPECT_TRUE(model.factory().modelFilter().empty());
    ASSERT_EQ(model.factory().brands().size(), 1u);
    EXPECT_EQ(model.factory().brands()[0].name, "Acme");
    EXPECT_FALSE(model.my().filter.on);

    // On My Database the result names records by number: the second one, LG's.
    ASSERT_EQ(model.applySearchScope(0, model.candidates(SearchSource::UserDatabase), {1}),
              ChooserTab::MyDatabase);
    EXPECT_TRUE(model.my().filter.on);
    ASSERT_EQ(model.my().brands().size(), 1u);
    EXPECT_EQ(model.my().brands()[0].name, "LG");
}

// The reference gives the source and the model or record behind the row. Acme's row 0 is model 2,
// and LG's row 0 is record 1.
TEST_F(ChooserModelTest, TheKeySearchsReferenceIsTheCurrentRow) {
    showBrand(ChooserTab::Factory, "Acme");
    const auto factory = model.searchReference(1, true, 0);
    ASSERT_TRUE(factory.has_value());
    EXPECT_EQ(factory->source, SearchSource::Factory);
    EXPECT_EQ(factory->row, 2);
    showBrand(ChooserTab::MyDatabase, "LG");
    const auto mine = model.searchReference(0, true, 0);
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(mine->source, SearchSource::UserDatabase);
    EXPECT_EQ(mine->row, 1);
    // A row beyond the grid still gives a reference, only without a row.
    const auto past = model.searchReference(1, true, 5);
    ASSERT_TRUE(past.has_value());
    EXPECT_FALSE(past->row.has_value()) << "a row past the grid names no model";
    // Code 9999 matches nothing, so the factory grid is empty.
    ASSERT_TRUE(model.setResultFilter(true, {9999}, "", ""));
    EXPECT_FALSE(model.searchReference(1, true, 0).has_value()) << "an empty grid has nothing to take";
}

} // namespace
} // namespace ir::library

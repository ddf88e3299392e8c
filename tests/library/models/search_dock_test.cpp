// The code search docked in the chooser: the candidates each tab hands over under its filters,
// the tab rules while a search is docked, and the result turned into the tab's code filter.

#include "core/RemoteDbFile.h"
#include "core/UserDatabaseIndex.h"
#include "library/models/FactoryTabModel.h"
#include "library/models/MyDatabaseTabModel.h"
#include "library/models/SearchDock.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace ir::library {
namespace {

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>; // index, id

// Flattens candidates into (index, id) pairs and checks that each one carries match 1.
Pairs pairs(const SearchCandidates& candidates) {
    Pairs out;
    for (const SearchCandidate& c : candidates) {
        EXPECT_EQ(c.match, 1);
        out.emplace_back(c.index, c.id);
    }
    return out;
}

// Sony (TV 12, DVD 13), Asonic (TV 14, DVD 12 again), Alpha and its alias Beta (TV 15), and a
// model whose brand is past the brand table.
class FactoryCandidatesTest : public ::testing::Test {
  protected:
    // The search keys are built with "-" so that a model filter such as "as2" finds AS-2. LOST-1's
    // brand index 9 is past the four brands.
    void SetUp() override {
        db.Devices = {{"TV"}, {"DVD"}};
        db.Brands = {{"Sony", 0}, {"Asonic", 2}, {"Alpha", 4}, {"Beta", 4}};
        db.Models = {{0, "KDL-32EX", 0, 12}, {0, "DVP-100", 1, 13}, {1, "AS-1", 0, 14},
                     {1, "AS-2", 1, 12},     {2, "AL-7", 0, 15},    {9, "LOST-1", 0, 77}};
        core::BuildModelSearchKeys("-", db);
        // One shared item, which never shows in the expected pairs because each case sets
        // hideShared.
        share = {{7, "sony", "AS-9", "tv", 3, "ann"}};
        shareKeys = {"AS9"};
    }
    core::FactoryIndex db;
    web::SharedCodeItems share;
    std::vector<std::string> shareKeys;
    web::DownloadCounts counts;
};

// Each code number gives one candidate, taken from the first model that passes the filters. Code
// 12 comes from Sony's KDL-32EX unless a filter leaves only Asonic's AS-2. Code 77 never appears
// because its brand is past the table.
TEST_F(FactoryCandidatesTest, OnePerCodeNumberUnderTheTabsFilters) {
    struct Case {
        const char* name;
        std::function<void(FactoryTabModel&, ChooserOptions&)> set;
        Pairs expected;
    } cases[] = {
        {"no filter: the first model of code 12 counts, the lost brand is left out",
         [](auto&, auto&) {},
         {{0, 12}, {1, 13}, {0, 14}, {0, 15}}},
        {"DVD only: code 12 now comes from Asonic's DVD",
         [](FactoryTabModel& m, auto&) {
             m.clickDevice(0, false);
             m.clickDevice(2, true);
         },
         {{1, 13}, {1, 12}}},
        {"brand filter", [](FactoryTabModel& m, auto&) { m.setBrandFilter("aso"); }, {{0, 14}, {1, 12}}},
        {"brand filter found through an alias of the model's brand",
         [](FactoryTabModel& m, auto&) { m.setBrandFilter("bet"); },
         {{0, 15}}},
        {"brand filter from the left only",
         [](FactoryTabModel& m, ChooserOptions& o) {
             // "on" occurs inside "Sony" and "Asonic" but at the start of neither, so matching
             // from the left finds nothing.
             o.brandLeft = true;
             m.setBrandFilter("on");
         },
         {}},
        {"model filter through the search keys",
         [](FactoryTabModel& m, auto&) { m.setModelFilter("as2"); },
         {{1, 12}}},
        {"the result filter replaces the model filter",
         [](FactoryTabModel& m, auto&) {
             m.setModelFilter("as");
             // With the result filter on, the codes 15 and 12 replace the "as" model filter. The
             // candidates still come in model order, 12 before 15.
             m.filter = {true, {15, 12}};
         },
         {{0, 12}, {0, 15}}},
        {"a result filter without codes leaves the model filter to decide",
         [](FactoryTabModel& m, auto&) {
             m.setModelFilter("as");
             // The filter is on but lists no codes, so "as" decides: AS-1 (14) and AS-2 (12).
             m.filter = {true, {}};
         },
         {{0, 14}, {1, 12}}},
        {"a result filter that is off is ignored",
         [](FactoryTabModel& m, auto&) {
             m.filter = {false, {13}};
         },
         {{0, 12}, {1, 13}, {0, 14}, {0, 15}}},
    };
    for (const Case& c : cases) {
        ChooserOptions options;
        FactoryTabModel model(options);
        model.hideShared = true;
        // The tab is attached and reloaded before each case's setter runs, so the filters apply to
        // loaded data.
        model.attach({&db, &share, &shareKeys, &counts, 4});
        model.reload("(All)");
        c.set(model, options);
        EXPECT_EQ(pairs(model.candidates()), c.expected) << c.name;
    }
}

// Records are numbered by string, and two records share number 1. Both are candidates, paired as
// record index and record number, in the index's order rather than item order.
TEST(MyCandidatesTest, EveryRecordUnderTheTabsFilters) {
    core::UserCodeSets items(4);
    items[0] = {"1", "TV", "Sony", "KDL"};
    items[1] = {"1", "DVD", "LG", "D1"}; // the same number again: both are candidates
    items[2] = {"3", "TV", "Sony", "X-9"};
    items[3] = {"4", "DVD", "Sony", "DV5"};
    core::UserCodeIndex index;
    core::BuildMyDatabaseIndex(items, index);
    struct Case {
        const char* name;
        std::function<void(MyDatabaseTabModel&)> set;
        Pairs expected; // record index, record number
    } cases[] = {
        {"no filter, in the index's order", [](auto&) {}, {{0, 1}, {2, 3}, {3, 4}, {1, 1}}},
        {"brand filter", [](MyDatabaseTabModel& m) { m.setBrandFilter("lg"); }, {{1, 1}}},
        {"model filter ignores the configured characters",
         [](MyDatabaseTabModel& m) { m.setModelFilter("x9"); },
         {{2, 3}}},
        {"DVD only",
         [](MyDatabaseTabModel& m) {
             m.clickDevice(0, false);
             m.clickDevice(2, true);
         },
         {{3, 4}, {1, 1}}},
        {"result filter by record number",
         [](MyDatabaseTabModel& m) {
             m.setModelFilter("kdl");
             // The result filter by record number replaces the "kdl" model filter, so both records
             // numbered 1 return.
             m.filter = {true, {1}};
         },
         {{0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        ChooserOptions options;
        MyDatabaseTabModel model(options);
        model.attach(&index, "-");
        model.reload("(All)");
        c.set(model);
        EXPECT_EQ(pairs(model.candidates()), c.expected) << c.name;
    }
}

TEST(SearchDockTest, OpeningAndClosing) {
    SearchDock dock;
    EXPECT_FALSE(dock.open());
    // toggle() reports the new open state with its caption text, glyph and whether shared entries
    // are hidden. The search chosen while open (2, Learn) is kept after closing.
    const SearchDock::Toggled opened = dock.toggle();
    EXPECT_TRUE(opened.open);
    EXPECT_EQ(opened.captionText, 75);
    EXPECT_EQ(opened.glyph, "left.bmp");
    EXPECT_TRUE(opened.hideShared);
    ASSERT_TRUE(dock.choose(2));
    const SearchDock::Toggled closed = dock.toggle();
    EXPECT_FALSE(closed.open);
    EXPECT_EQ(closed.captionText, 74);
    EXPECT_EQ(closed.glyph, "right.bmp");
    EXPECT_FALSE(closed.hideShared);
    EXPECT_EQ(dock.kind(), SearchKind::Learn) << "the search chosen last comes back next time";

    struct Choice {
        std::int32_t tab;
        bool taken;
        SearchKind kind;
    } choices[] = {{0, true, SearchKind::KeyCode},
                   {1, true, SearchKind::Transmit},
                   {3, false, SearchKind::Transmit},
                   {-1, false, SearchKind::Transmit},
                   {2, true, SearchKind::Learn}};
    // Tabs 0, 1 and 2 select KeyCode, Transmit and Learn. Tabs 3 and -1 are refused and keep the
    // previous kind. Separately, canOpen holds only for tabs 0 and 1.
    for (const Choice& c : choices) {
        EXPECT_EQ(dock.choose(c.tab), c.taken) << c.tab;
        EXPECT_EQ(dock.kind(), c.kind) << c.tab;
    }
    for (const auto& [tab, enabled] :
         std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, false}, {3, false}})
        EXPECT_EQ(SearchDock::canOpen(tab), enabled) << tab;
}

// Closed, every tab passes with nothing to do. Open, tabs 0 and 1 rebuild candidates from the user
// database and the factory respectively, while tabs 2 and 3 are refused and switch back to tab 1.
// Tab -1 is allowed but still switches to 1.
TEST(SearchDockTest, TabsWhileASearchIsDocked) {
    struct Case {
        bool open;
        std::int32_t tab;
        bool allowed;
        std::optional<std::int32_t> switchTo;
        std::optional<SearchSource> rebuild;
    } cases[] = {
        {false, 0, true, {}, {}},
        {false, 2, true, {}, {}},
        {false, 3, true, {}, {}},
        {true, 0, true, {}, SearchSource::UserDatabase},
        {true, 1, true, {}, SearchSource::Factory},
        {true, 2, false, 1, {}},
        {true, 3, false, 1, {}},
        {true, -1, true, 1, {}}, // no tab under the pointer: nothing to refuse
    };
    for (const Case& c : cases) {
        SearchDock dock;
        if (c.open) dock.toggle();
        EXPECT_EQ(dock.tabAllowed(c.tab), c.allowed) << c.open << " " << c.tab;
        const SearchDock::TabChange change = dock.tabChanged(c.tab);
        EXPECT_EQ(change.switchTo, c.switchTo) << c.open << " " << c.tab;
        EXPECT_EQ(change.rebuildFrom, c.rebuild) << c.open << " " << c.tab;
    }
}

// Only an open dock gives codes. Each result index is turned into its candidate's id in result
// order, indexes outside the candidates are skipped, and an empty result still yields an empty
// list rather than nothing.
TEST(SearchDockTest, ResultIndexesBecomeCodes) {
    const SearchCandidates candidates = {{0, 12, 1}, {1, 13, 1}, {0, 15, 1}};
    SearchDock dock;
    EXPECT_FALSE(dock.scopeCodes(candidates, {0}).has_value()) << "nothing docked: nothing changes";
    dock.toggle();
    struct Case {
        std::vector<std::int32_t> indexes;
        std::vector<std::int32_t> codes;
    } cases[] = {
        {{2, 0}, {15, 12}}, // result order kept
        {{}, {}},           // an empty result still switches the filter on
        {{1, 3, -1}, {13}}, // indexes past the candidates are left out
    };
    for (const Case& c : cases) {
        const auto codes = dock.scopeCodes(candidates, c.indexes);
        ASSERT_TRUE(codes.has_value());
        EXPECT_EQ(*codes, c.codes);
    }
}

// Tab 1 always gives a Factory reference, with a row only for a FactoryModel row, so a shared row
// or no row gives none. Tab 0 gives the user database with the record index, and record -1 becomes
// kNoRecord. Tabs 2 and 3 give no reference.
TEST(SearchDockTest, ReferenceRowForTheKeyCodeSearch) {
    const CodeSetRow factoryRow = {CodeSetRow::Kind::FactoryModel, 4, 15, 0, 0, "", "TV", "AL-7", ""};
    const CodeSetRow sharedRow = {CodeSetRow::Kind::OwnerEntry, 0, 7, 0, 3, "", "TV", "AS-9", "ann"};
    const CodeSetRow myRow = {CodeSetRow::Kind::MyRecord, 2, 3, 0, 0, "", "TV", "X-9", ""};
    const CodeSetRow myNoRecord = {CodeSetRow::Kind::MyRecord, -1, 3, 0, 0, "", "TV", "X-9", ""};
    struct Case {
        std::int32_t tab;
        const CodeSetRow* row;
        bool some;
        std::optional<SearchSource> source;
        std::optional<std::int64_t> index;
    } cases[] = {
        {1, &factoryRow, true, SearchSource::Factory, 4},
        {1, &sharedRow, true, SearchSource::Factory, {}},
        {1, nullptr, true, SearchSource::Factory, {}},
        {0, &myRow, true, SearchSource::UserDatabase, 2},
        {0, &myNoRecord, true, SearchSource::UserDatabase, KeyCodeSearchModel::kNoRecord},
        {2, &factoryRow, false, {}, {}},
        {3, &factoryRow, false, {}, {}},
    };
    for (const Case& c : cases) {
        const auto ref = SearchDock::reference(c.tab, true, c.row);
        ASSERT_EQ(ref.has_value(), c.some) << c.tab;
        if (!ref) continue;
        EXPECT_EQ(ref->source, *c.source);
        EXPECT_TRUE(ref->brandSelected);
        EXPECT_EQ(ref->row, c.index) << c.tab;
    }
    // A 300 px area is widened to kSlotWidth, while 480 is kept.
    EXPECT_EQ(SearchDock::areaWidth(300), SearchDock::kSlotWidth);
    EXPECT_EQ(SearchDock::areaWidth(480), 480);
}

// A 980 px chooser docking a 460 px area on screens of several widths.
TEST(SearchDockTest, TheWindowGrowsOnlyAsFarAsItsScreen) {
    // With an area, the wanted width is closed + area + kAreaSpacing, cut to the screen room when
    // it is known but never below the minimum: 1440 + spacing becomes 1264, or 1160 when room is
    // 800. With no area it returns to the closed width, raised to the minimum (600 becomes 700)
    // and not cut by room (980 on 800). A closed width of 0 stays 0.
    struct Case {
        int closed, area, minimum, room, width;
    } cases[] = {
        {980, 460, 700, 1920, 980 + 460 + SearchDock::kAreaSpacing}, // room enough
        {980, 460, 700, 1264, 1264},                                 // the pages give up width
        {980, 460, 1160, 800, 1160},                                 // never below the layout's minimum
        {980, 0, 700, 800, 980},                                     // closed: back to its width
        {600, 0, 700, 1920, 700},
        {0, 460, 700, 1920, 0},                                   // never sized yet: left alone
        {980, 460, 700, 0, 980 + 460 + SearchDock::kAreaSpacing}, // no screen known
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchDock::windowWidth(c.closed, c.area, c.minimum, c.room), c.width)
            << c.closed << " " << c.area << " " << c.minimum << " " << c.room;
}

} // namespace
} // namespace ir::library

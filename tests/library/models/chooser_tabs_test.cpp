/*
 * Checks the matching helpers the chooser tabs share, then each tab model on small tables. A tab
 * is attached to its data and reloaded with the label of the all-devices item. It is then narrowed
 * with filters and search() and read back through brands(), rows() and countText(). The three
 * helpers flatten brand lists and row cells into vectors, so a whole list compares in one
 * assertion.
 */
#include "ShippedLanguage.h"
#include "core/RemoteDbFile.h"
#include "core/UserDatabaseIndex.h"
#include "library/models/ChooserText.h"
#include "library/models/FactoryTabModel.h"
#include "library/models/MyDatabaseTabModel.h"
#include "library/models/OwnerTabModel.h"
#include "library/models/PublicTabModel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ir::library {
namespace {

std::vector<std::string> brandNames(const BrandItems& items) {
    std::vector<std::string> names;
    for (const BrandItem& b : items)
        names.push_back(b.name);
    return names;
}

std::vector<std::string> column(const CodeSetRows& rows, CodeSetField field) {
    std::vector<std::string> out;
    for (const CodeSetRow& r : rows)
        out.push_back(CodeSetCell(r, field));
    return out;
}

std::vector<bool> sharedFlags(const CodeSetRows& rows) {
    std::vector<bool> out;
    for (const CodeSetRow& r : rows)
        out.push_back(r.shared());
    return out;
}

// NormaliseFilter trims whitespace and upper-cases. BrandPasses ignores case. With brandLeft the
// filter must start the brand; otherwise it may occur anywhere. An empty filter passes every
// brand.
TEST(BrandTest, PrefixOrContains) {
    struct Case {
        const char* filter;
        const char* brand;
        bool brandLeft;
        bool passes;
    } cases[] = {
        {"SO", "SONY", true, true},  {"SO", "ASONIC", true, false}, {"SO", "ASONIC", false, true},
        {"SO", "sony", true, true},  {"", "ASONIC", true, true},    {"SONYX", "SONY", false, false},
        {"ON", "Sony", true, false}, {"ON", "Sony", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrandPasses(NormaliseFilter(c.filter), c.brand, c.brandLeft), c.passes)
            << c.filter << " " << c.brand << " " << c.brandLeft;
    EXPECT_EQ(NormaliseFilter("  so\t"), "SO");
}

// Characters in ignore are dropped from the text but not from the filter, so "RM1" finds "RM 1-A"
// while "RM 1" misses "RM-1". An empty filter matches nothing.
TEST(ModelTest, IgnoredCharactersAndEmptyFilter) {
    struct Case {
        const char* filter;
        const char* text;
        const char* ignore;
        bool matches;
    } cases[] = {
        {"KDL32", "KDL-32EX", "-", true}, {"KDL32", "KDL-32EX", "", false}, {"KDL-32", "KDL-32EX", "", true},
        {"", "KDL-32EX", "-", false},     {"RM 1", "RM-1", " -", false},    {"RM1", "RM 1-A", " -", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpperModelMatches(c.filter, c.text, c.ignore), c.matches) << c.filter << " in " << c.text;
}

// Item 0 is "(All)", ahead of the names. It is ticked only while every name is, and setting it
// ticks or unticks all. passesName ignores case and outer spaces and passes names not listed.
// passesIndex counts from the first real name, so index 1 is DVD.
TEST(DeviceCheckListTest, ItemZeroSpeaksForAll) {
    DeviceCheckList list;
    list.rebuild("(All)", {"TV", "DVD", "SAT"});
    list.setTicked(2, false);
    EXPECT_FALSE(list.ticked(0));
    EXPECT_TRUE(list.passesName(" tv "));
    EXPECT_FALSE(list.passesName("dvd"));
    EXPECT_TRUE(list.passesName("AMP")) << "a type nobody lists passes";
    EXPECT_FALSE(list.passesIndex(1));
    list.setTicked(2, true);
    EXPECT_TRUE(list.ticked(0));
    list.setTicked(0, false);
    for (int i = 0; i < list.size(); ++i)
        EXPECT_FALSE(list.ticked(i));
    // Items whose name the predicate accepts get ticked; SAT stays unticked.
    list.tickWhere([](const std::string& n) { return std::string("TV/DVD").find(n) != std::string::npos; });
    EXPECT_TRUE(list.ticked(1));
    EXPECT_TRUE(list.ticked(2));
    EXPECT_FALSE(list.ticked(3));
}

// Factory tables: Sony (TV and DVD models), Asonic, two alias brands sharing one first model,
// and shared entries under "sony" and "Zeta".
class FactoryTabTest : public ::testing::Test {
  protected:
    // Brand entries hold a name and their first model index, so Alpha and Beta both start at model
    // 3, AL-7. shareKeys holds one upper-case model key per shared entry.
    void SetUp() override {
        db.Devices = {{"TV"}, {"DVD"}};
        db.Brands = {{"Sony", 0}, {"Asonic", 2}, {"Alpha", 3}, {"Beta", 3}};
        db.Models = {{0, "KDL-32EX", 0, 12}, {0, "DVP-100", 1, 13}, {1, "AS-1", 0, 14}, {2, "AL-7", 0, 15}};
        core::BuildModelSearchKeys("-", db);
        share = {{7, "sony", "RMT5", "tv", 3, "ann"}, {8, "Zeta", "KDL32 clone", "dvd", 1, "bob"}};
        shareKeys = {"RMT5", "KDL32 CLONE"};
        // The factory count 1161 plus the two shared entries gives the "1163 codes" expected
        // below.
        model.attach({&db, &share, &shareKeys, &counts, 1161});
        model.reload("(All)");
    }
    core::FactoryIndex db;
    web::SharedCodeItems share;
    std::vector<std::string> shareKeys;
    web::DownloadCounts counts;
    ChooserOptions options;
    // The tab is built on options, and the tests change options.brandLeft afterwards expecting the
    // next filter to follow.
    FactoryTabModel model{options};
};

TEST_F(FactoryTabTest, BrandFilterWithAndWithoutBrandLeft) {
    options.brandLeft = true;
    model.setBrandFilter("so");
    // The shared "sony" entry appears as its own upper-case brand after the factory Sony.
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"Sony", "SONY"}));
    options.brandLeft = false;
    model.setBrandFilter("so");
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"Asonic", "Sony", "SONY"}));
}

// The shared brand's object is kSharedBrandBase plus its number, above any factory brand's object.
// Its rows are shared entries only, numbered "V" plus the upload ID.
TEST_F(FactoryTabTest, SharedBrandCarriesSharedObjectAndShowsOnlySharedRows) {
    model.setBrandFilter("sony");
    ASSERT_EQ(model.brands().size(), 2u);
    const BrandItem& shared = model.brands()[1];
    EXPECT_EQ(shared.name, "SONY");
    EXPECT_EQ(shared.object, kSharedBrandBase + 0);
    EXPECT_LT(model.brands()[0].object, kSharedBrandBase);
    model.selectBrand(1);
    EXPECT_EQ(sharedFlags(model.rows()), (std::vector<bool>{true}));
    EXPECT_EQ(CodeSetCell(model.rows()[0], CodeSetField::CodeNumber), "V7");
    model.selectBrand(0);
    // The factory brand also shows the shared rows of its name, sorted by model.
    EXPECT_EQ(column(model.rows(), CodeSetField::Model),
              (std::vector<std::string>{"DVP-100", "KDL-32EX", "RMT5"}));
    EXPECT_EQ(sharedFlags(model.rows()), (std::vector<bool>{false, false, true}));
}

// "kdl32" reaches KDL-32EX through its search key built with "-" ignored, and Zeta's upload
// through "KDL32 CLONE". After search the first brand is selected and only matching models are
// left, so DVP-100 drops out.
TEST_F(FactoryTabTest, ModelSearchThroughSearchKeyAndSharedModels) {
    model.setModelFilter("kdl32");
    model.search();
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"Sony", "ZETA"}));
    EXPECT_EQ(model.selectedBrand(), 0);
    EXPECT_EQ(column(model.rows(), CodeSetField::Model), (std::vector<std::string>{"KDL-32EX"}));
    EXPECT_EQ(CodeSetCell(model.rows()[0], CodeSetField::Provider), "factory");
    EXPECT_EQ(model.rows()[0].index, 0);
}

// Alias brands that share a first model show identical rows.
TEST_F(FactoryTabTest, AliasBrandsListedTogetherWithTheSameModels) {
    model.setModelFilter("AL-7");
    model.search();
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"Alpha", "Beta"}));
    model.selectBrand(0);
    const CodeSetRows first = model.rows();
    model.selectBrand(1);
    EXPECT_EQ(model.rows(), first);
    EXPECT_EQ(column(first, CodeSetField::Model), (std::vector<std::string>{"AL-7"}));
}

// Clicking item 0 off unticks every type. With only TV ticked, all four factory brands stay but
// Sony shows only its TV model. With only DVD ticked, only Sony is left.
TEST_F(FactoryTabTest, OnlyTickedDeviceTypes) {
    model.clickDevice(0, false);
    model.clickDevice(1, true); // TV
    model.setModelFilter("-");
    model.search();
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"Alpha", "Asonic", "Beta", "Sony"}));
    model.selectBrand(3);
    EXPECT_EQ(column(model.rows(), CodeSetField::Device), (std::vector<std::string>{"TV"}));
    model.clickDevice(1, false);
    model.clickDevice(2, true); // DVD
    model.search();
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"Sony"}));
}

TEST_F(FactoryTabTest, HiddenSharedAndResultFilter) {
    // Hiding shared entries drops SONY and ZETA; the device list holds "(All)", TV and DVD.
    model.hideShared = true;
    model.reload("(All)");
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"Alpha", "Asonic", "Beta", "Sony"}));
    EXPECT_EQ(model.devices().size(), 3);
    // Code 13 is DVP-100, so only Sony remains.
    model.filter = {true, {13}};
    model.search();
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"Sony"}));
    EXPECT_EQ(column(model.rows(), CodeSetField::Model), (std::vector<std::string>{"DVP-100"}));
    model.reset();
    EXPECT_FALSE(model.filter.on);
    // The count still includes the two shared entries even while they are hidden.
    EXPECT_EQ(model.countText(test::ShippedLanguage(1)), "1163 codes");
}

// The count follows the language: the factory tab counts its shared codes with the factory ones.
TEST_F(FactoryTabTest, CountTextInEachLanguage) {
    web::SharedCodeItems publicList = {
        {1, "LG", "A1", "TV", 0, "x"}, {2, "lg", "B2", "dvd", 0, "y"}, {3, "Acme", "Z", "SAT", 0, "z"}};
    PublicTabModel shared(options);
    shared.attach(&publicList, nullptr);
    shared.reload("(All)");
    struct Case {
        std::uint8_t language;
        const char* factory;
        const char* shared;
    } cases[] = {{1, "1163 codes", "3 codes"}, {2, "1163 个码组", "3 个码组"}};
    for (const Case& c : cases) {
        const core::CoreState core = test::ShippedLanguage(c.language);
        EXPECT_EQ(model.countText(core), c.factory) << int(c.language);
        EXPECT_EQ(shared.countText(core), c.shared) << int(c.language);
    }
}

// The tab ignores "-" and space in models, so "kdl32" finds KDL-32EX. Code cells show "M" plus the
// record's code, and index cells show record positions. recordsOfBrand(1) lists Sony's records 0
// and 1.
TEST(MyDatabaseTabTest, ModelFilterIgnoresConfiguredCharacters) {
    core::UserCodeSets items(3);
    items[0] = {"1", "TV", "Sony", "KDL-32EX"};
    items[1] = {"2", "DVD", "Sony", "DVP 1"};
    items[2] = {"3", "TV", "Asonic", "A1"};
    core::UserCodeIndex index;
    core::BuildMyDatabaseIndex(items, index);
    ChooserOptions options;
    MyDatabaseTabModel model(options);
    model.attach(&index, "- ");
    model.reload("(All)");
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"Asonic", "Sony"}));
    model.setModelFilter("kdl32");
    model.search();
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"Sony"}));
    ASSERT_EQ(model.rows().size(), 1u);
    EXPECT_EQ(column(model.rows(), CodeSetField::Device), (std::vector<std::string>{"TV"}));
    EXPECT_EQ(column(model.rows(), CodeSetField::Model), (std::vector<std::string>{"KDL-32EX"}));
    EXPECT_EQ(column(model.rows(), CodeSetField::CodeNumber), (std::vector<std::string>{"M1"}));
    EXPECT_EQ(model.rows()[0].index, 0);
    model.reset();
    model.selectBrand(1);
    EXPECT_EQ(column(model.rows(), CodeSetField::Index), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(model.recordsOfBrand(1), (std::vector<std::int32_t>{0, 1}));
}

// Devices and brands are upper-cased and merged, so "LG" and "lg" form one brand, and the model
// filter ignores case. In kPublicColumns order the cells give the list position 1, the device and
// model as uploaded, ID 2, then "y" and 0 from the entry's last fields.
TEST(PublicTabTest, BrandFoundByAnyOfItsModels) {
    web::SharedCodeItems list = {
        {1, "LG", "A1", "TV", 0, "x"}, {2, "lg", "B2", "dvd", 0, "y"}, {3, "Acme", "Z", "SAT", 0, "z"}};
    ChooserOptions options;
    PublicTabModel model(options);
    model.attach(&list, nullptr);
    model.reload("(All)");
    EXPECT_EQ(model.devices().names(), (std::vector<std::string>{"(All)", "DVD", "SAT", "TV"}));
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"ACME", "LG"}));
    model.setModelFilter("b2");
    model.search();
    EXPECT_EQ(brandNames(model.brands()), (std::vector<std::string>{"LG"}));
    ASSERT_EQ(model.rows().size(), 1u);
    std::vector<std::string> cells;
    for (const CodeSetColumn& c : kPublicColumns)
        cells.push_back(CodeSetCell(model.rows()[0], c.field));
    EXPECT_EQ(cells, (std::vector<std::string>{"1", "dvd", "B2", "2", "y", "0"}));
    EXPECT_EQ(model.countText(test::ShippedLanguage(1)), "3 codes");
}

// Without showAll, an empty or two-letter filter lists nothing. Three characters match a brand, or
// a model once "-" and space are dropped. With showAll every row shows, and "SH" narrows the list
// to Sharp. Each case builds a fresh tab, so filters never carry over.
TEST(OwnerTabTest, ShortFiltersOnlyForTheOwner) {
    web::SharedCodeItems list = {{1, "Sony", "RM-1", "TV", 0, "x"}, {2, "Sharp", "GA 2", "TV", 0, "y"}};
    struct Case {
        bool showAll;
        const char* filter;
        std::size_t rows;
    } cases[] = {{false, "", 0}, {false, "SH", 0}, {false, "sha", 1}, {false, "RM1", 1},
                 {true, "", 2},  {true, "SH", 1},  {false, "GA2", 1}};
    for (const Case& c : cases) {
        OwnerTabModel model;
        model.attach(&list, "- ");
        model.showAll = c.showAll;
        model.setFilter(c.filter);
        model.reload("(All)");
        EXPECT_EQ(model.rows().size(), c.rows) << c.showAll << " '" << c.filter << "'";
    }
}

} // namespace
} // namespace ir::library

/*
 * Runs KeyCodeSearchModel against a SearchFixture holding four ACME TV factory codes, 301 to 304,
 * whose keys carry NEC codes except for 304's unknown protocol. Each test assigns a reference,
 * given as source, brand selection and row, whose codes fill the key picture. Marking picture keys
 * then keeps only the candidates whose codes share those keys' codes. The fixture builds the
 * model's keys, candidates and candidate list before each test, so every test starts with all four
 * listed.
 */
#include "SearchFixture.h"
#include "library/models/KeyCodeSearchModel.h"

#include <gtest/gtest.h>

namespace ir::library {
namespace {

using testing::SearchFixture;

class KeyCodeSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each code has keys 0 and 9 or key 0 alone. 301 and 303 share key 9 but differ on key 0,
        // and 302 shares only key 0 with 301. 304 uses PID9999, which the library does not know.
        fx.setFactory({
            {301,
             {SearchFixture::factoryKey("PID0051", 0, {1, 0, 3}),
              SearchFixture::factoryKey("PID0051", 9, {1, 0, 9})}},
            {302, {SearchFixture::factoryKey("PID0051", 0, {1, 0, 3})}},
            {303,
             {SearchFixture::factoryKey("PID0051", 0, {1, 0, 4}),
              SearchFixture::factoryKey("PID0051", 9, {1, 0, 9})}},
            {304, {SearchFixture::factoryKey("PID9999", 0, {1, 0, 3})}},
        });
        fx.factory.RemoteDb.Brands.push_back({"ACME", 0});
        for (std::uint16_t code = 301; code <= 304; ++code)
            fx.factory.RemoteDb.Models.push_back({0, "TV-" + std::to_string(code), 2, code});
        model.buildKeys();
        model.setCandidates(SearchSource::Factory, SearchFixture::factoryCandidates({301, 302, 303, 304}));
        model.refreshCandidates();
    }

    // Maps each result line back to its candidate's code id, in result order.
    std::vector<std::int32_t> listed() const {
        std::vector<std::int32_t> ids;
        for (const ResultLine& line : model.results())
            ids.push_back(model.candidates()[static_cast<std::size_t>(line.candidate)].id);
        return ids;
    }

    SearchFixture fx;
    // Declared after fx, so fx is built before its data initialises the model.
    KeyCodeSearchModel model{fx.data()};
};

TEST_F(KeyCodeSearchTest, MarkedKeysOfTheReferenceKeepTheCodesThatShareThem) {
    ASSERT_TRUE(model.assign({SearchSource::Factory, true, 0}));
    EXPECT_EQ(model.brandText(), "ACME");
    EXPECT_EQ(model.modelText(), "TV-301");
    EXPECT_EQ(model.picture().keyCode(0), fx.nec(1, 0, 3));
    EXPECT_EQ(model.picture().keyCode(3), fx.nec(1, 0, 9)); // MUTE
    EXPECT_FALSE(model.picture().keyCode(1).hasCode());
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{301, 302, 303, 304}));

    model.picture().setActive(0);
    ASSERT_TRUE(model.markActive(true));
    // Marking key 0 (1,0,3) keeps 301 and 302; marking MUTE (1,0,9) as well drops 302, which lacks
    // it, leaving 301.
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{301, 302}));
    model.picture().setActive(3);
    EXPECT_EQ(model.toggleActive(), std::optional<bool>(true));
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{301}));
    // A key without a code cannot be marked.
    model.picture().setActive(1);
    EXPECT_FALSE(model.markActive(true));
    EXPECT_EQ(model.toggleActive(), std::nullopt);

    // A new reference keeps the marks; a marked key left without a code is not compared.
    ASSERT_TRUE(model.assign({SearchSource::Factory, true, 3})); // protocol not in the library
    EXPECT_TRUE(model.picture().keyChecked(0));
    EXPECT_FALSE(model.picture().keyCode(0).hasCode());
    // With key 0's code gone the mark stays but no longer narrows, so all four return.
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{301, 302, 303, 304}));
}

TEST_F(KeyCodeSearchTest, AReferenceThatNamesNoCodeChangesNothing) {
    ASSERT_TRUE(model.assign({SearchSource::Factory, true, 1}));
    struct Case {
        const char* what;
        SearchReference reference;
    };
    const Case cases[] = {
        {"no brand selected", {SearchSource::Factory, false, 0}},
        {"no row", {SearchSource::Factory, true, std::nullopt}},
        {"negative row", {SearchSource::Factory, true, -1}},
        {"past the models", {SearchSource::Factory, true, 4}},
        {"the no-record mark", {SearchSource::UserDatabase, true, KeyCodeSearchModel::kNoRecord}},
        {"past the records", {SearchSource::UserDatabase, true, 0}},
    };
    for (const Case& c : cases) {
        // Every case returns false and leaves TV-302 shown; no user records were set, so even user
        // row 0 is past them.
        EXPECT_FALSE(model.assign(c.reference)) << c.what;
        EXPECT_EQ(model.modelText(), "TV-302") << c.what;
    }
}

TEST_F(KeyCodeSearchTest, AUserRecordIsShownWithItsNumber) {
    core::UserCodeSets records(1);
    records[0].RecordId = "12345";
    records[0].Brand = "Mine";
    records[0].Model = "Box";
    records[0].Keys = {SearchFixture::userKey("STANDBY", 50, "PID0051", {1, 0, 3})};
    fx.setUserRecords(records);
    ASSERT_TRUE(model.assign({SearchSource::UserDatabase, true, 0}));
    // A user record's code text is "M" followed by its record id.
    EXPECT_EQ(model.codeText(), "M12345");
    EXPECT_EQ(model.brandText(), "Mine");
    EXPECT_EQ(model.picture().keyCode(0), fx.nec(1, 0, 3)); // found by its alias
}

} // namespace
} // namespace ir::library

/*
 * Table-driven tests of filterCodeGroups over factory and user-database candidates, plus
 * storedParamEquals alone. Each table case compares a list of checked keys, each with a name, a
 * key id and a search code, against a fresh copy of the candidate list. It then reads back each
 * candidate's match flag in order. Factory candidates are matched by key id and parameters only.
 * User records are matched by name, alias or the key-name column's name, with parameters compared
 * through the stored-parameter rule.
 */
#include "SearchFixture.h"
#include "library/models/CandidateFilter.h"
#include "library/models/CandidateSource.h"
#include "library/models/UserKeyLookup.h"

#include <gtest/gtest.h>

namespace ir::library {
namespace {

using testing::SearchFixture;

// Returns the match flags in candidate order, so one vector compares the whole list.
std::vector<std::uint8_t> matches(const SearchCandidates& candidates) {
    std::vector<std::uint8_t> m;
    for (const SearchCandidate& c : candidates)
        m.push_back(c.match);
    return m;
}

class FactoryFilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 101: power NEC 1/2/3, mute NEC 1/2/9; 102: power NEC 1/2/3 only; 103: power NEC 1/2/4;
        // 104: power Sony; 105 is a code set twice (the first counts).
        fx.setFactory({
            {101,
             {SearchFixture::factoryKey("PID0051", 0, {1, 2, 3}),
              SearchFixture::factoryKey("PID0051", 9, {1, 2, 9})}},
            {102, {SearchFixture::factoryKey("PID0051", 0, {1, 2, 3})}},
            {103, {SearchFixture::factoryKey("PID0051", 0, {1, 2, 4})}},
            {104, {SearchFixture::factoryKey("PID0003", 0, {1, 2})}},
            {105, {SearchFixture::factoryKey("PID0051", 0, {7, 7, 7})}},
            {105, {SearchFixture::factoryKey("PID0051", 0, {1, 2, 3})}},
            {106, {SearchFixture::factoryKey("PID0051  ", 0, {1, 2, 3})}},
        });
    }
    SearchFixture fx;
};

TEST_F(FactoryFilterTest, KeysAreFoundByKeyIdWithTheSameCode) {
    // 999 has no code set; it is kept only when nothing is compared.
    const SearchCandidates all = SearchFixture::factoryCandidates({101, 102, 103, 104, 105, 106, 999});
    const CandidateSource source = CandidateSource::factory(fx.factory, fx.library, fx.names);
    struct Case {
        const char* what;
        std::vector<CheckedKey> compared;
        std::vector<std::uint8_t> want;
    };
    const std::vector<Case> cases = {
        {"nothing compared lists everything, a vanished code too", {}, {1, 1, 1, 1, 1, 1, 1}},
        {"power NEC 1/2/3", {{"POWER", 0, fx.nec(1, 2, 3)}}, {1, 1, 0, 0, 0, 1, 0}},
        {"a name is not read for factory codes", {{"ANYTHING", 0, fx.nec(1, 2, 3)}}, {1, 1, 0, 0, 0, 1, 0}},
        {"a parameter mismatch removes", {{"POWER", 0, fx.nec(1, 2, 4)}}, {0, 0, 1, 0, 0, 0, 0}},
        {"another protocol", {{"POWER", 0, fx.sony(1, 2)}}, {0, 0, 0, 1, 0, 0, 0}},
        {"a key the code lacks removes it",
         {{"POWER", 0, fx.nec(1, 2, 3)}, {"MUTE", 9, fx.nec(1, 2, 9)}},
         {1, 0, 0, 0, 0, 0, 0}},
        {"a negative key id removes every factory candidate",
         {{"POWER", -1, fx.nec(1, 2, 3)}},
         {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case filters its own copy, so earlier cases cannot change the flags later ones see.
        SearchCandidates candidates = all;
        filterCodeGroups(candidates, c.compared, source);
        EXPECT_EQ(matches(candidates), c.want) << c.what;
    }
}

class UserFilterTest : public ::testing::Test {
  protected:
    SearchFixture fx;
};

TEST_F(UserFilterTest, KeysAreFoundByNameAliasOrColumn) {
    using K = std::vector<std::int64_t>;
    core::UserCodeSets records(7);
    records[0].Keys = {SearchFixture::userKey("power", 50, "PID0051", K{1, 2, 3})};   // name, case ignored
    records[1].Keys = {SearchFixture::userKey("STANDBY", 50, "PID0051", K{1, 2, 3})}; // alias
    records[2].Keys = {SearchFixture::userKey("Power", 70, "PID0051", K{1, 2, 4})};   // other value
    records[3].Keys = {SearchFixture::userKey("OFF", 0, "PID0051", K{1, 2, 3})};      // no name in column 0
    records[4].Keys = {SearchFixture::userKey("POWER", 0, "PID0003", K{1, 2})};       // other protocol
    // The parameter as an edited slot stores it (sign-extended), as a zero-extended value, and
    // with other upper bits.
    records[5].Keys = {SearchFixture::userKey("POWER", 0, "PID0051", K{1, 2, -2147483648LL})};
    records[6].Keys = {SearchFixture::userKey("POWER", 0, "PID0051", K{1, 2, 0x180000000LL})};
    // A search for XYZ with key id 0 finds only record 0. Column 0's name POWER matches "power"
    // case-insensitively, but neither the alias STANDBY nor record 3's key id 0 counts.
    const CandidateSource source = CandidateSource::userDatabase(records, fx.library, fx.names);
    SearchCandidates all = SearchFixture::userCandidates(7);
    // The gone record has no data, so it drops out whenever any key is compared.
    all.push_back({42, 43, 1}); // a record that has gone

    struct Case {
        const char* what;
        std::vector<CheckedKey> compared;
        std::vector<std::uint8_t> want;
    };
    const std::vector<Case> cases = {
        {"by name or alias", {{"POWER", -1, fx.nec(1, 2, 3)}}, {1, 1, 0, 0, 0, 0, 0, 0}},
        {"by a name of the key-name column", {{"XYZ", 0, fx.nec(1, 2, 3)}}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"no column pass for a negative key id", {{"XYZ", -1, fx.nec(1, 2, 3)}}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a parameter mismatch removes", {{"POWER", 0, fx.nec(1, 2, 4)}}, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"0x80000000 matches either stored form",
         {{"POWER", 0, fx.nec(1, 2, static_cast<std::int32_t>(0x80000000u))}},
         {0, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SearchCandidates candidates = all;
        filterCodeGroups(candidates, c.compared, source);
        EXPECT_EQ(matches(candidates), c.want) << c.what;
    }
}

// A stored 64-bit value equals a 32-bit one when the two are equal, or when the stored value is
// that 32-bit pattern zero-extended. So 0xFFFFFFFF equals -1, while 0x100000005 and
// 0x7FFFFFFF00000005 do not equal 5.
TEST(StoredParam, UpperHalfOnlyAsAnExtensionOfTheSamePattern) {
    struct Case {
        std::int64_t stored;
        std::int32_t value;
        bool equal;
    };
    const Case cases[] = {
        {5, 5, true},
        {0x80000000LL, static_cast<std::int32_t>(0x80000000u), true},
        {-2147483648LL, static_cast<std::int32_t>(0x80000000u), true},
        {0xFFFFFFFFLL, -1, true},
        {-1, -1, true},
        {0x100000005LL, 5, false},
        {0x7FFFFFFF00000005LL, 5, false},
        {6, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storedParamEquals(c.stored, c.value), c.equal) << c.stored << " " << c.value;
}

} // namespace
} // namespace ir::library

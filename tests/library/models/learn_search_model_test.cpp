/*
 * Tests the learn search. A learned code, a protocol index plus values, narrows the candidate list
 * to records whose same-named key holds that protocol and those values, and dropping a learned key
 * widens it again. LearnSearchTest fills six user records through SearchFixture, builds the learn
 * keys, hands over six user-database candidates and refreshes, and listed() turns the results back
 * into candidate ids. Further tests decode a captured wave onto the active key, match one Samsung
 * frame against several protocols that send it first, and check the learning mode against
 * connection changes.
 */
#include "SearchFixture.h"
#include "core/CoreState.h"
#include "core/MessageReporter.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/LearnSearchModel.h"

#include <gtest/gtest.h>

namespace ir::library {
namespace {

using testing::SearchFixture;

class LearnSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Record i: POWER NEC i%3/0/12, OK NEC 0/0/i%2 (record 5 stores OK's value sign-extended).
        core::UserCodeSets records(6);
        // Candidate ids are record index plus one. For example, POWER value 1 occurs for i = 1 and
        // 4, which are listed as ids 2 and 5.
        for (std::int64_t i = 0; i < 6; ++i)
            records[static_cast<std::size_t>(i)].Keys = {
                SearchFixture::userKey("POWER", 0, "PID0051", {i % 3, 0, 12}),
                SearchFixture::userKey("OK", 24, "PID0051", {0, 0, i == 5 ? -2147483648LL : i % 2})};
        fx.setUserRecords(records);
        model.buildLearnKeys();
        model.setCandidates(SearchSource::UserDatabase, SearchFixture::userCandidates(6));
        model.refreshCandidates();
    }

    // Maps each result line's candidate position back to that candidate's id, so expectations name
    // records rather than list positions.
    std::vector<std::int32_t> listed() const {
        std::vector<std::int32_t> ids;
        for (const ResultLine& line : model.results())
            ids.push_back(model.candidates()[static_cast<std::size_t>(line.candidate)].id);
        return ids;
    }

    SearchFixture fx;
    LearnSearchModel model{fx.data()};
};

TEST_F(LearnSearchTest, LearnedKeysNarrowAndDroppingThemRestores) {
    EXPECT_EQ(model.picture().active(), 0);
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    // 1/0/12 matches POWER only in records 1 and 4. The text is the protocol id followed by each
    // value as two hex digits and a space.
    model.applyLearnedCode(fx.necIndex, engine::Int32List{1, 0, 12});
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{2, 5}));
    EXPECT_EQ(model.lastLearnedText(), "PID0051 01 00 0C ");
    EXPECT_TRUE(model.picture().keyChecked(0));
    // Learning the same key again replaces its code.
    model.applyLearnedCode(fx.necIndex, engine::Int32List{0, 0, 12});
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{1, 4}));
    // A second key narrows further; the compared key is OK by name, not key index 1.
    model.picture().setActive(1);
    // With POWER at 0/0/12 (records 0 and 3) and OK at 0/0/1 (odd records 1, 3 and 5), only record
    // 3 is left, which is id 4.
    model.applyLearnedCode(fx.necIndex, engine::Int32List{0, 0, 1});
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{4}));
    // Dropping the active OK key leaves the POWER match {1, 4}. Dropping POWER as well restores
    // all six and unticks key 0.
    EXPECT_TRUE(model.dropActiveKey());
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{1, 4}));
    model.picture().setActive(0);
    EXPECT_TRUE(model.dropActiveKey());
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(model.picture().keyChecked(0));
}

// Record 5 stores OK's third value as -2147483648, which has the same 32 bits as 0x80000000, so
// learning that value matches id 6 alone. The text prints it in eight hex digits.
TEST_F(LearnSearchTest, AValueOfTheUpperHalfMatchesTheSignExtendedRecord) {
    model.picture().setActive(1);
    model.applyLearnedCode(fx.necIndex, std::vector<std::int64_t>{0, 0, 0x80000000LL});
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{6}));
    EXPECT_EQ(model.lastLearnedText(), "PID0051 00 00 80000000 ");
}

TEST_F(LearnSearchTest, ALearnedWaveIsRecognisedOntoTheActiveKey) {
    core::CoreState core;
    core::MessageReporter reporter;
    engine::FormatDecoder decoder;
    // NEC 2/0/12 as the encoder writes it.
    engine::Int32List wave = {90000, -45000};
    // The four bytes 2, 0, 12 and the low byte of ~12 are sent least significant bit first. Each
    // bit is a mark followed by a long space for 1 or a short space for 0.
    const std::uint32_t bits = 2u | (0u << 8) | (12u << 16) | ((~12u & 0xFFu) << 24);
    for (int b = 0; b < 32; ++b) {
        wave.push_back(5600);
        wave.push_back((bits >> b) & 1u ? -16900 : -5600);
    }
    wave.push_back(5600);
    wave.push_back(-400000);
    engine::Int32List repeated = wave; // as a held key sends it
    for (const std::int32_t d : {90000, -22500, 5600, -960000})
        repeated.push_back(d);
    // Each pass clears key 0's code and tick first. The single frame and the frame with a repeat
    // both decode to 2/0/12, which matches POWER in records 2 and 5, ids 3 and 6.
    for (const engine::Int32List& learned : {wave, repeated}) {
        model.picture().setKeyCode(0, {});
        model.picture().setKeyChecked(0, false);
        ASSERT_TRUE(model.learnWave(learned, 38000, decoder, core, reporter)) << learned.size();
        EXPECT_EQ(listed(), (std::vector<std::int32_t>{3, 6})) << learned.size();
    }
    // Noise changes nothing.
    EXPECT_FALSE(model.learnWave({100, -100}, 38000, decoder, core, reporter));
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{3, 6}));
}

// Samsung's frame: NECx1 and Samsung32 send it once and then repeat frames, NECx2 repeats it
// whole; a single captured frame is all three.
TEST(LearnSearchFirstFrameTest, ASingleFrameMatchesEveryProtocolSendingItFirst) {
    SearchFixture fx;
    // Gives the library index of a protocol id, and the loop asserts that it is not negative.
    const auto index = [&](const char* id) { return engine::FindProtocolIn(fx.library, id); };
    fx.setFactory({
        {201, {SearchFixture::factoryKey("PID0202", 0, {7, 7, 2})}},       // NECx1
        {202, {SearchFixture::factoryKey("PID0202", 0, {7, 7, 3})}},       // NECx1, another key
        {203, {SearchFixture::factoryKey("PID0203", 0, {7, 7, 2, 0xFD})}}, // Samsung32
        {204, {SearchFixture::factoryKey("PID0200", 0, {7, 7, 2})}},       // NECx2
        {205, {SearchFixture::factoryKey("PID0051", 0, {7, 7, 2})}},       // NEC: another leader
        {206, {SearchFixture::factoryKey("PID0202", 9, {7, 7, 2})}},       // NECx1 on MUTE
    });
    LearnSearchModel model{fx.data()};
    model.buildLearnKeys();
    const auto listed = [&] {
        std::vector<std::int32_t> ids;
        for (const ResultLine& line : model.results())
            ids.push_back(model.candidates()[static_cast<std::size_t>(line.candidate)].id);
        return ids;
    };
    // 201 and 204 carry 7/7/2, and 203 adds 0xFD. 202 has other values, 205 is NEC, and 206 puts
    // the frame on key 9 rather than active key 0, so none of those three is expected.
    const std::vector<std::int32_t> samsung{201, 203, 204};
    // The candidates are set again on each pass. Whichever of the three protocols the frame is
    // learned under, the same three candidates match.
    for (const char* id : {"PID0200", "PID0202", "PID0203"}) {
        ASSERT_GE(index(id), 0) << id;
        model.setCandidates(SearchSource::Factory,
                            SearchFixture::factoryCandidates({201, 202, 203, 204, 205, 206}));
        model.picture().setActive(0);
        model.applyLearnedCode(index(id), engine::Int32List{7, 7, 2, 0xFD});
        EXPECT_EQ(listed(), samsung) << id;
    }

    // The frame as a programmer reads it (0.1 us), once, without repeats.
    core::CoreState core;
    core::MessageReporter reporter;
    engine::FormatDecoder decoder;
    engine::Int32List wave = {45120, -45120};
    const std::uint32_t bits = 7u | (7u << 8) | (2u << 16) | (0xFDu << 24);
    for (int b = 0; b < 32; ++b) {
        wave.push_back(5640);
        wave.push_back((bits >> b) & 1u ? -16920 : -5640);
    }
    wave.push_back(5640);
    wave.push_back(-500000);
    model.setCandidates(SearchSource::Factory,
                        SearchFixture::factoryCandidates({201, 202, 203, 204, 205, 206}));
    // Clears the code learned in the loop, so the wave is compared from an unnarrowed list.
    model.dropActiveKey();
    ASSERT_TRUE(model.learnWave(wave, 38400, decoder, core, reporter));
    EXPECT_EQ(listed(), samsung) << model.lastLearnedText();

    // The user database compares the same way.
    core::UserCodeSets records(2);
    records[0].Keys = {SearchFixture::userKey("POWER", 0, "PID0202", {7, 7, 2})};
    records[1].Keys = {SearchFixture::userKey("POWER", 0, "PID0202", {7, 7, 4})};
    fx.setUserRecords(records);
    model.setCandidates(SearchSource::UserDatabase, SearchFixture::userCandidates(2));
    model.applyLearnedCode(index("PID0200"), engine::Int32List{7, 7, 2});
    EXPECT_EQ(listed(), (std::vector<std::int32_t>{1}));
}

// Cases run in sequence on one model. Connecting switches off a running Near or Far learn and then
// offers both actions. While disconnected nothing is switched off and neither action is offered.
// With learning Off, connecting switches nothing off.
TEST_F(LearnSearchTest, LearningIsEndedByAReconnectionAndTheActionsExcludeEachOther) {
    struct Case {
        LearnSearchModel::Learning learning;
        bool connected;
        bool switchedOff;
        bool near;
        bool far;
    };
    const Case cases[] = {
        {LearnSearchModel::Learning::Near, true, true, true, true},
        {LearnSearchModel::Learning::Far, true, true, true, true},
        {LearnSearchModel::Learning::Near, false, false, false, false},
        {LearnSearchModel::Learning::Off, true, false, true, true},
    };
    for (const Case& c : cases) {
        model.setLearning(c.learning);
        EXPECT_EQ(model.connectionChanged(c.connected), c.switchedOff);
        EXPECT_EQ(model.canLearnNear(c.connected), c.near);
        EXPECT_EQ(model.canLearnFar(c.connected, true), c.far);
    }
    // While one learning mode runs, the other action is refused. Learning far is also refused when
    // its second argument is false.
    model.setLearning(LearnSearchModel::Learning::Near);
    EXPECT_FALSE(model.canLearnFar(true, true));
    model.setLearning(LearnSearchModel::Learning::Far);
    EXPECT_FALSE(model.canLearnNear(true));
    model.setLearning(LearnSearchModel::Learning::Off);
    EXPECT_FALSE(model.canLearnFar(true, false));
}

} // namespace
} // namespace ir::library

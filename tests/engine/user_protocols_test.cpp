/*
 * Tests how learned infrared waves become user protocol entries in a ProtocolList.
 * WaveToUserProtocol takes a wave in 0.1 us units and WaveToUserProtocolEx takes one in
 * microseconds; each either reuses a matching entry or appends a run-time entry with the next free
 * PID, returning the list index together with the decoded values. The fixture keeps one
 * FormatDecoder and one list per test, and matched() turns each optional result into an index
 * while keeping the values for later checks. Wave builders give NEC-like and alternating waves
 * whose pair counts decide which pairs become symbols. Further tests cover NextUserPid, pair
 * ranking and pair collection.
 */
#include "TestFormats.h"
#include "engine/EngineState.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"
#include "engine/UserProtocols.h"
#include "engine/internal/FormatCodec.h"

#include <gtest/gtest.h>
#include <optional>

namespace ir::engine {
namespace {

// Spaces of 560 us and 1690 us, written in 0.1 us units like the rest of the learned waves.
constexpr std::int32_t kZero01us = -5600;
constexpr std::int32_t kOne01us = -16900;

// A learned NEC-like wave (0.1 us): leader, the digits of each value least significant first as
// (560, -560) for 0 and (560, -1690) for 1, and a trailing pair.
Int32List learnedWave(std::initializer_list<std::pair<std::uint32_t, int>> fields,
                      std::int32_t trailerMark01us = 5600, std::int32_t trailerSpace01us = -400000) {
    // A leader of 9000 us mark and 4500 us space, in 0.1 us units.
    Int32List wave = {90000, -45000};
    for (const auto& [value, digits] : fields)
        for (int i = 0; i < digits; ++i) {
            wave.push_back(5600);
            // Bit i of the value chooses the long space; 0x35 over 8 digits gives the bits
            // 1,0,1,0,1,1,0,0 in that order.
            wave.push_back((value >> i) & 1u ? kOne01us : kZero01us);
        }
    wave.push_back(trailerMark01us);
    wave.push_back(trailerSpace01us);
    return wave;
}

// Builds an entry with only its PID and category set, enough for the tests that look at ids and
// categories.
LibraryEntry entryWithId(const std::string& id, std::uint8_t category) {
    LibraryEntry entry;
    entry.format->root().protocol().protocolId = id;
    entry.category = category;
    return entry;
}

struct FieldView {
    bool data;
    std::string text;
};

// Lists the fields of the format's first frame in order, each reduced to its data flag and text.
std::vector<FieldView> fieldsOf(const ProtocolFormat& format) {
    std::vector<FieldView> out;
    for (const auto& field : format.root().GetChild(0)->children())
        out.push_back({field->fieldData().isData(), field->fieldData().text});
    return out;
}

class UserProtocols : public ::testing::Test {
  protected:
    // The list index of a code, -1 for none; values_ = the code's values.
    std::int32_t matched(std::optional<ProtocolCode> code) {
        // values_ is cleared when nothing matched, so values left from an earlier call can never
        // pass a later check.
        values_ = code ? std::move(code->values) : Int64List{};
        return code ? code->libIndex : -1;
    }

    FormatDecoder decoder_;
    ProtocolList list_;
    Int64List values_;
};

TEST(NextUserPid, OneMoreThanLargestRunTimeId) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::uint8_t>> entries; // before the one being created
        std::int32_t expected;
    } cases[] = {
        {"none", {}, 5000},
        {"PID5000", {{"PID5000", 3}}, 5001},
        {"PID5003 and PID5001", {{"PID5003", 3}, {"PID5001", 3}}, 5004},
        {"library entries do not count", {{"PID5007", 0}, {"PID6000", 1}, {"PID5001", 3}}, 5002},
        {"ids below 5000", {{"PID0051", 3}}, 5000},
        {"not an id", {{"AutoCerate", 3}}, 5000},
    };
    // Each case ends with the entry being created, PID0000, which must not count. Only category 3
    // entries with ids of 5000 or more raise the result, which is one above the largest such id
    // and never below 5000: PID5003 and PID5001 give 5004.
    for (const auto& c : cases) {
        ProtocolList list;
        for (const auto& [id, category] : c.entries)
            list.push_back(entryWithId(id, category));
        list.push_back(entryWithId("PID0000", 3));
        EXPECT_EQ(NextUserPid(list), c.expected) << c.what;
    }
}

TEST(NextUserPid, LastEntryIsTheOneBeingCreated) {
    ProtocolList list;
    list.push_back(entryWithId("PID5000", 3));
    list.push_back(entryWithId("PID5009", 3));
    // PID5009 is the last entry and is left out, so only PID5000 counts and the result is 5001.
    EXPECT_EQ(NextUserPid(list), 5001);
}

TEST(WavePairs, RankedByUseEarlierFirstOnTies) {
    // Uses 1, 5, 2, 5, 2 rank as the indices of 5 (1 and 3), then of 2 (2 and 4), then of 1 (0),
    // with equal counts kept in index order.
    EXPECT_EQ(RankPairsByUse({1, 5, 2, 5, 2}), (std::vector<std::int32_t>{1, 3, 2, 4, 0}));
    EXPECT_TRUE(RankPairsByUse({}).empty());
}

TEST(WavePairs, MarkWithinFifteenSpaceWithinTwelvePercent) {
    // 640 joins 560 (up to 644); -620 does not join -560 (up to 627 would be 12 %: 560 + 67).
    const std::optional<WavePairs> pairs =
        CollectWavePairs({560, -560, 640, -620, 650, -560, 560, -630, 560});
    ASSERT_TRUE(pairs);
    // Traced: (640, -620) joins pair 0, (650, -560) opens pair 1 because 650 is above 644, and
    // (560, -630) opens pair 2 because 630 is above 627. The lone final mark gets no index.
    EXPECT_EQ(pairs->indices, (std::vector<std::int32_t>{0, 0, 1, 2}));
}

TEST_F(UserProtocols, FortyDataPairsGiveThreeDataFields) {
    // Three values of 16, 16 and 8 digits give 40 data pairs between the leader and the trailer.
    const Int32List wave = learnedWave({{0x00F1, 16}, {0x1200, 16}, {0x35, 8}});
    ASSERT_EQ(matched(WaveToUserProtocol(decoder_, wave, 38000, list_)), 0);
    ASSERT_EQ(list_.size(), 1u);
    const LibraryEntry& entry = list_[0];
    EXPECT_EQ(entry.category, kCategoryRunTime);
    const ProtocolRecord& protocol = entry.format->root().protocol();
    EXPECT_EQ(protocol.protocolId, "PID5000");
    EXPECT_EQ(protocol.description, "AutoCerate");
    EXPECT_EQ(protocol.carrierHz, 38000);
    EXPECT_EQ(protocol.multiplier, 1);
    EXPECT_EQ(protocol.digitOrder, 1);
    // 29 zeros against 11 ones: the zero pair is symbol 0.
    EXPECT_EQ(protocol.symbolLists[0], "560,-560");
    EXPECT_EQ(protocol.symbolLists[1], "560,-1690");
    EXPECT_EQ(protocol.symbolLists[2], "");

    const FormatNode& frame = *entry.format->root().GetChild(0);
    EXPECT_EQ(frame.name(), "Frame0");
    EXPECT_EQ(frame.frameData().name, "frame0");
    EXPECT_EQ(frame.frameData().lastDigitWithSymbols, 1);
    EXPECT_EQ(frame.frameData().repeatFrame, 0);
    const std::vector<FieldView> fields = fieldsOf(*entry.format);
    // The leader, three data fields and the trailer. Field texts are in microseconds, one tenth of
    // the wave values, so the trailer -400000 becomes -40000.
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_FALSE(fields[0].data);
    EXPECT_EQ(fields[0].text, "9000,-4500");
    EXPECT_EQ(fields[1].text, "16");
    EXPECT_EQ(fields[2].text, "16");
    EXPECT_EQ(fields[3].text, "8");
    EXPECT_TRUE(fields[1].data && fields[2].data && fields[3].data);
    EXPECT_FALSE(fields[4].data);
    EXPECT_EQ(fields[4].text, "560,-40000");
    // Each field is named Wave<k> with id k. Data fields get the data type and userParam 1; fixed
    // fields get the fixed type and userParam 0.
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const FormatNode& node = *frame.GetChild(k);
        EXPECT_EQ(node.name(), "Wave" + std::to_string(k));
        EXPECT_EQ(node.fieldData().id, static_cast<std::int32_t>(k));
        EXPECT_EQ(node.fieldData().name, fields[k].data ? "数据码" : "引导码");
        EXPECT_EQ(node.fieldData().type, fields[k].data ? kFieldTypeData : kFieldTypeFixed);
        EXPECT_EQ(node.fieldData().userParam, fields[k].data ? 1 : 0);
    }
    // Reading the digits least significant first gives back the values the wave was built from.
    EXPECT_EQ(values_, (Int64List{0x00F1, 0x1200, 0x35}));
}

TEST_F(UserProtocols, SameShapeIsReusedWithItsOwnValues) {
    const Int32List first = learnedWave({{0x00F1, 16}, {0x1200, 16}, {0x35, 8}});
    ASSERT_EQ(matched(WaveToUserProtocol(decoder_, first, 38000, list_)), 0);
    EXPECT_EQ(matched(WaveToUserProtocol(decoder_, first, 38000, list_)), 0);
    EXPECT_EQ(values_, (Int64List{0x00F1, 0x1200, 0x35}));
    // A carrier of 40000 is within 30 percent of 38000, so new values in the same shape still
    // reuse entry 0 and the list keeps one entry.
    EXPECT_EQ(matched(WaveToUserProtocol(decoder_, learnedWave({{0x0102, 16}, {0x8000, 16}, {0x11, 8}}),
                                         40000, list_)),
              0);
    EXPECT_EQ(values_, (Int64List{0x0102, 0x8000, 0x11}));
    EXPECT_EQ(list_.size(), 1u);
    // The call leaves these tolerances set in the decoder's state.
    EXPECT_EQ(StateOf(decoder_).spaceTolerance, 0.1f);
    EXPECT_EQ(StateOf(decoder_).longTolerance, 0.5f);
}

TEST_F(UserProtocols, CarrierBeyondThirtyPercentGetsNewEntry) {
    const Int32List wave = learnedWave({{0x00F1, 16}});
    ASSERT_EQ(matched(WaveToUserProtocol(decoder_, wave, 38000, list_)), 0);
    // 56000 is about 47 percent above 38000, so a new entry PID5001 is added. A carrier of 0 is
    // likewise not reused and gets PID5002.
    ASSERT_EQ(matched(WaveToUserProtocol(decoder_, wave, 56000, list_)), 1);
    EXPECT_EQ(list_[1].format->root().protocol().protocolId, "PID5001");
    EXPECT_EQ(matched(WaveToUserProtocol(decoder_, wave, 0, list_)), 2);
    EXPECT_EQ(list_[2].format->root().protocol().protocolId, "PID5002");
}

TEST_F(UserProtocols, LibraryEntriesAreNotReusedForRawWaves) {
    list_.emplace_back();
    ProtocolFormat& format = *list_.back().format;
    format.root().protocol().carrierHz = 38000;
    format.root().protocol().digitOrder = 1;
    test::setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = test::addFrame(format, 0, "F");
    test::addFixed(format, frame, 0, "9000,-4500");
    test::addData(format, frame, 1, 16);
    test::addFixed(format, frame, 2, "560,-40000");
    list_.back().category = kCategorySystem;
    const Int32List wave = learnedWave({{0x00F1, 16}});
    // The system entry has the same shape, but index 1 shows that a new run-time entry was added
    // after it instead.
    EXPECT_EQ(matched(WaveToUserProtocol(decoder_, wave, 38000, list_)), 1);
}

TEST_F(UserProtocols, FewerThanTwoPairsLeaveListUnchanged) {
    list_.push_back(entryWithId("PID5000", kCategoryRunTime));
    // Every wave here has fewer than two kinds of pair: none, a lone mark, three equal pairs, and
    // two pairs within 2 percent of each other.
    const Int32List waves[] = {
        {},
        {5600},
        {5600, -5600, 5600, -5600, 5600, -5600, 5600},
        {5600, -5600, 5700, -5500, 5600},
    };
    for (const Int32List& wave : waves) {
        EXPECT_FALSE(WaveToUserProtocol(decoder_, wave, 38000, list_));
        EXPECT_EQ(list_.size(), 1u);
    }
}

TEST_F(UserProtocols, FailedBuildIsTakenOut) {
    // A trailing mark under 1 us becomes a 0 us mark: the format skips it, the waveform does not.
    list_.push_back(entryWithId("PID5000", kCategoryRunTime));
    const Int32List wave = learnedWave({{0x00F1, 16}}, 5, -400000);
    EXPECT_FALSE(WaveToUserProtocol(decoder_, wave, 38000, list_));
    EXPECT_EQ(list_.size(), 1u);
    // After the failed entry is taken out, the decoder holds no format.
    EXPECT_EQ(StateOf(decoder_).format, nullptr);
}

TEST_F(UserProtocols, NoIdLeftAfterPid9999) {
    // With PID9999 taken, no four-digit id is left, so nothing is added.
    list_.push_back(entryWithId("PID9999", kCategoryRunTime));
    EXPECT_FALSE(WaveToUserProtocol(decoder_, learnedWave({{0x00F1, 16}}), 38000, list_));
    EXPECT_EQ(list_.size(), 1u);
}

// Pairs A (560, -560), C (560, -1120), B (560, -1690), D (560, -2250) sent as A C B D, n times: all
// used alike, so A and C are the symbols and every repetition gives a data field and two fixed ones.
Int32List alternatingWave(int n) {
    Int32List wave;
    for (int i = 0; i < n; ++i)
        for (const std::int32_t space : {-5600, -11200, -16900, -22500}) {
            wave.push_back(5600);
            wave.push_back(space);
        }
    return wave;
}

TEST_F(UserProtocols, FieldsKeptWithinOneByteOfIds) {
    // Each repetition gives three fields, so 85 repetitions give 255 fields and 86 would give 258.
    // Each data field holds A then C, digits 0 and 1, which read least significant first as 2.
    ASSERT_EQ(matched(WaveToUserProtocol(decoder_, alternatingWave(85), 38000, list_)), 0);
    EXPECT_EQ(list_[0].format->root().GetChild(0)->childCount(), 255u);
    EXPECT_EQ(values_, Int64List(85, 2));
    list_.clear();
    EXPECT_FALSE(WaveToUserProtocol(decoder_, alternatingWave(86), 38000, list_));
    EXPECT_TRUE(list_.empty());
}

TEST_F(UserProtocols, SharedDecoderByDefault) {
    EngineState state;
    ASSERT_EQ(matched(WaveToUserProtocol(state.IRDecoder, learnedWave({{0x00F1, 16}}), 38000, list_)), 0);
    // The decoder inside EngineState is the one the call sets up, and it points at the new entry's
    // format.
    EXPECT_EQ(StateOf(state.IRDecoder).markTolerance, 0.1f);
    EXPECT_EQ(StateOf(state.IRDecoder).format, list_[0].format.get());
    state.reset();
}

TEST_F(UserProtocols, EncodedWaveWithFivePairsGetsFourSymbols) {
    // Leader, then A B C D A B C A B A, and D as the last pair: A is used 4 times, B 3, C and D 2.
    const std::int32_t spaces[] = {-560, -1120, -1690, -2250};
    // The Ex form takes microseconds, so these values need no scaling. Ranking by use gives A, B,
    // C, D, and C comes before D because it is used first.
    Int32List wave = {9000, -4500};
    for (const int digit : {0, 1, 2, 3, 0, 1, 2, 0, 1, 0, 3}) {
        wave.push_back(560);
        wave.push_back(spaces[digit]);
    }
    ASSERT_EQ(matched(WaveToUserProtocolEx(decoder_, wave, 38000, list_)), 0);
    const ProtocolRecord& protocol = list_[0].format->root().protocol();
    EXPECT_EQ(protocol.symbolLists[0], "560,-560");
    EXPECT_EQ(protocol.symbolLists[1], "560,-1120");
    EXPECT_EQ(protocol.symbolLists[2], "560,-1690");
    EXPECT_EQ(protocol.symbolLists[3], "560,-2250");
    EXPECT_EQ(protocol.symbolLists[4], "");
    EXPECT_EQ(list_[0].format->root().GetChild(0)->frameData().repeatFrame, 1);
    // The last pair is a symbol pair but stays a fixed field.
    const std::vector<FieldView> fields = fieldsOf(*list_[0].format);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].text, "9000,-4500");
    EXPECT_TRUE(fields[1].data);
    EXPECT_EQ(fields[1].text, "10");
    EXPECT_FALSE(fields[2].data);
    EXPECT_EQ(fields[2].text, "560,-2250");
    // Base 4, least significant digit first: 0 1 2 3 0 1 2 0 1 0.
    EXPECT_EQ(values_, (Int64List{1 * 4 + 2 * 16 + 3 * 64 + 1 * 1024 + 2 * 4096 + 1 * 65536}));
    // The Ex path leaves a mark tolerance of 0.13 where the raw-wave path leaves 0.1.
    EXPECT_EQ(StateOf(decoder_).markTolerance, 0.13f);
}

TEST_F(UserProtocols, EncodedWaveEndingInMarkIsClosedWithItsFirstSpace) {
    // A B A B A A and a final mark: the appended -560 makes the last pair A again, kept fixed.
    const Int32List wave = {560, -560, 560, -1120, 560, -560, 560, -1120, 560, -560, 560, -560, 560};
    ASSERT_EQ(matched(WaveToUserProtocolEx(decoder_, wave, 38000, list_)), 0);
    EXPECT_EQ(list_[0].format->root().protocol().symbolLists[2], "");
    const std::vector<FieldView> fields = fieldsOf(*list_[0].format);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].text, "6");
    EXPECT_EQ(fields[1].text, "560,-560");
    EXPECT_EQ(values_, (Int64List{0b001010}));
}

TEST_F(UserProtocols, EncodedWaveReusesAnyEntry) {
    list_.emplace_back();
    ProtocolFormat& format = *list_.back().format;
    format.root().protocol().carrierHz = 38000;
    format.root().protocol().digitOrder = 1;
    test::setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = test::addFrame(format, 0, "F");
    test::addFixed(format, frame, 0, "9000,-4500");
    test::addData(format, frame, 1, 8);
    test::addFixed(format, frame, 2, "560,-40000");
    list_.back().category = kCategorySystem;
    Int32List waveUs = {9000, -4500};
    for (int i = 0; i < 8; ++i) {
        waveUs.push_back(560);
        waveUs.push_back((0x35 >> i) & 1 ? -1690 : -560);
    }
    waveUs.push_back(560);
    waveUs.push_back(-40000);
    // Unlike raw waves, a microsecond wave matches the system entry, and its eight digits read
    // back as 0x35.
    EXPECT_EQ(matched(WaveToUserProtocolEx(decoder_, waveUs, 38000, list_)), 0);
    EXPECT_EQ(values_, (Int64List{0x35}));
    EXPECT_EQ(list_.size(), 1u);
}

TEST_F(UserProtocols, EncodedWavesRefusedLeaveListUnchanged) {
    list_.push_back(entryWithId("PID5000", kCategoryRunTime));
    const struct {
        const char* what;
        Int32List waveUs;
    } cases[] = {
        {"empty", {}},
        {"one pair", {560, -560, 560, -560, 560}},
        {"a duration beyond Int32 / 10", {214748365, -560, 560, -1690, 560, -560}},
        {"pairs of two spaces", {-200000000, -200000000, -200000000, -200000000, 560, -560, 560, -560}},
    };
    for (const auto& c : cases) {
        // Each refused wave returns nothing and leaves the single entry in place.
        EXPECT_FALSE(WaveToUserProtocolEx(decoder_, c.waveUs, 38000, list_)) << c.what;
        EXPECT_EQ(list_.size(), 1u) << c.what;
    }
}

} // namespace
} // namespace ir::engine

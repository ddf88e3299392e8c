// Recognition of captured waves against a library: which formats the carrier lets through, what a
// result holds, how the best of several results is picked, and decoding against one entry.

#include "DecoderFormats.h"
#include "TestLibrary.h"
#include "engine/DateTimeStamp.h"
#include "engine/EncodeFormatWave.h"
#include "engine/EngineState.h"
#include "engine/FormatDecoder.h"
#include "engine/Recognizer.h"
#include "engine/internal/FormatCodec.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace ir::engine {
namespace {

using namespace test;

void buildNec(ProtocolFormat& format) {
    buildPulseDistance(format);
}

// One NEC-like transmission as a capture in 0.1 us, ending with its last mark. extra01us is added
// to every duration's size (sign kept), below one microsecond.
Int32List necCapture(std::int32_t address, std::int32_t command, std::int32_t extra01us = 0) {
    ProtocolFormat format;
    buildPulseDistance(format);
    FormatDecoder encoder;
    std::int32_t toggle = 0;
    Int32List waveUs = EncodeFormatWave(encoder, toggle, format, {address, command});
    if (!waveUs.empty() && waveUs.back() < 0) waveUs.pop_back();
    Int32List wave;
    for (const std::int32_t d : waveUs)
        wave.push_back(d > 0 ? d * 10 + extra01us : d * 10 - extra01us);
    return wave;
}

std::vector<std::int32_t> carriersOf(const ProtocolList& library, const RecognitionResults& results) {
    std::vector<std::int32_t> carriers;
    for (const RecognitionResult& r : results)
        carriers.push_back(
            library.at(static_cast<std::size_t>(r.libIndex)).format->root().protocol().carrierHz);
    return carriers;
}

struct CarrierCase {
    std::int32_t measuredHz;
    std::vector<std::int32_t> triedFormatHz;
};

class RecognizerCarrier : public ::testing::TestWithParam<CarrierCase> {};

TEST_P(RecognizerCarrier, TriesOnlyTheFormatsTheCarrierAllows) {
    const CarrierCase& c = GetParam();
    ProtocolList library;
    for (const std::int32_t hz : {0, 999, 36000, 38000, 56000})
        addEntry(library, buildNec, "PID0001", hz);
    // Run-time formats never take part.
    addEntry(library, buildNec, "PID5000", 38000, kCategoryRunTime);
    addEntry(library, buildNec, "PID5001", 0, kCategoryRunTime);

    FormatDecoder decoder;
    const RecognitionResults results =
        RecognizeAll(library, decoder, necCapture(0x15, 0x0A), c.measuredHz, {});
    EXPECT_EQ(carriersOf(library, results), c.triedFormatHz);
    for (const RecognitionResult& r : results)
        EXPECT_EQ(r.carrierHz, c.measuredHz);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecognizerCarrier,
    ::testing::Values(CarrierCase{0, {0, 999}}, CarrierCase{1000, {0, 999}},
                      // 20 % of the format's carrier: 30400 to 45600 Hz for a 38000 Hz format.
                      CarrierCase{30400, {36000, 38000}}, CarrierCase{30399, {36000}},
                      CarrierCase{45600, {38000, 56000}}, CarrierCase{45601, {56000}}, CarrierCase{1001, {}},
                      CarrierCase{kCarrierNotMeasured, {36000, 38000, 56000}}),
    [](const ::testing::TestParamInfo<CarrierCase>& info) { return std::to_string(info.param.measuredHz); });

TEST(Recognizer, ResultHoldsTheEntryAndTheDecodedValues) {
    ProtocolList library;
    addEntry(library, buildPulseWidth, "PID0003", 40000);
    // "NEC扩展协议" is 7 characters in 15 bytes; 18 characters end at the K.
    const std::int32_t nec =
        addEntry(library, buildNec, "PID0051", 38000, kCategorySystem, "NEC扩展协议ABCDEFGHIJKLMNOP");

    FormatDecoder decoder;
    const double before = LocalDateTimeNow();
    // 0.9 us more on every duration: cut off, so every duration is exact again.
    const RecognitionResults results = RecognizeAll(library, decoder, necCapture(0xA5, 0x3C, 9), 38500, {});
    const double after = LocalDateTimeNow();

    ASSERT_EQ(results.size(), 1u);
    const RecognitionResult& r = results[0];
    EXPECT_EQ(r.libIndex, nec);
    EXPECT_EQ(r.protocolId, "PID0051");
    EXPECT_EQ(r.description, "NEC扩展协议ABCDEFGHIJK");
    EXPECT_EQ(r.carrierHz, 38500);
    EXPECT_EQ(r.repeatCount, 1);
    EXPECT_EQ(r.scoreUs, 0);
    EXPECT_EQ(r.flag, 0);
    EXPECT_GE(r.timeStamp, before);
    EXPECT_LE(r.timeStamp, after);
    ASSERT_EQ(r.parameters.size(), 2u);
    EXPECT_EQ(r.parameters[0].value, 0xA5);
    EXPECT_EQ(r.parameters[1].value, 0x3C);
}

TEST(Recognizer, NothingDecodesGivesAnEmptyList) {
    ProtocolList library;
    addEntry(library, buildPulseWidth, "PID0003", 38000);
    FormatDecoder decoder;
    DecodeOptions bestOnly;
    bestOnly.bestOnly = true;
    EXPECT_TRUE(Recognize(library, decoder, necCapture(1, 2), 38000, bestOnly).empty());

    ProtocolList empty;
    EXPECT_TRUE(RecognizeAll(empty, decoder, necCapture(1, 2), 38000, {}).empty());
}

TEST(Recognizer, KeepBestReducesToTheChosenResult) {
    ProtocolList library;
    addEntry(library, buildNec, "PID0010", 36000);
    addEntry(library, buildNec, "PID0011", 40000);
    FormatDecoder decoder;
    RecognitionResults results = Recognize(library, decoder, necCapture(3, 4), 40000, {});
    ASSERT_EQ(results.size(), 2u);

    // Equal scores: the format whose carrier lies 4000 Hz nearer wins.
    DecodeOptions bestOnly;
    bestOnly.bestOnly = true;
    results = Recognize(library, decoder, necCapture(3, 4), 40000, bestOnly);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].libIndex, 1);
    EXPECT_EQ(results[0].protocolId, "PID0011");
    ASSERT_EQ(results[0].parameters.size(), 2u);
    EXPECT_EQ(results[0].parameters[1].value, 4);

    // Not measured: the first of the equal results.
    results = Recognize(library, decoder, necCapture(3, 4), kCarrierNotMeasured, bestOnly);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].libIndex, 0);
}

TEST(Recognizer, ReadsWithTheTolerancesGivenAndLeavesThemInTheDecoder) {
    ProtocolList library;
    addEntry(library, buildNec, "PID0051", 38000);
    // Every mark and space 12 % long.
    Int32List wave = necCapture(0x12, 0x34);
    for (std::int32_t& d : wave)
        d = d * 112 / 100;
    FormatDecoder decoder;
    DecodeOptions options;
    options.spaceTolerance = options.markTolerance = 0.1f;
    EXPECT_TRUE(RecognizeAll(library, decoder, wave, 38000, options).empty());
    options.spaceTolerance = options.markTolerance = 0.15f;
    options.longTolerance = 0.6f;
    options.lenientGaps = true;
    EXPECT_EQ(RecognizeAll(library, decoder, wave, 38000, options).size(), 1u);
    EXPECT_FLOAT_EQ(StateOf(decoder).spaceTolerance, 0.15f);
    EXPECT_FLOAT_EQ(StateOf(decoder).markTolerance, 0.15f);
    EXPECT_FLOAT_EQ(StateOf(decoder).longTolerance, 0.6f);
    EXPECT_TRUE(StateOf(decoder).lenientGaps);
}

// Recognition checks each reading by encoding it again, without the labelled segments nobody
// reads there; a decode after it labels its segments as before.
TEST(Recognizer, LabelsNoSegmentsButLeavesLabellingOn) {
    ProtocolList library;
    addEntry(library, buildNec, "PID0051", 38000);
    const Int32List wave = necCapture(0x12, 0x34);
    Int32List waveUs;
    for (const std::int32_t d : wave)
        waveUs.push_back(d / 10);
    UserParameters params;
    FormatDecoder labelled;
    labelled.SetFormat(library[0].format.get());
    ASSERT_TRUE(labelled.Decode(waveUs, params));
    ASSERT_FALSE(StateOf(labelled).segments.empty());

    FormatDecoder decoder;
    ASSERT_EQ(RecognizeAll(library, decoder, wave, 38000, {}).size(), 1u);
    EXPECT_TRUE(StateOf(decoder).segments.empty());
    EXPECT_EQ(StateOf(decoder).mergedOutput, StateOf(labelled).mergedOutput);
    EXPECT_EQ(StateOf(decoder).rawOutput, StateOf(labelled).rawOutput);
    EXPECT_EQ(StateOf(decoder).outsideLength, StateOf(labelled).outsideLength);
    EXPECT_EQ(StateOf(decoder).repeatLength, StateOf(labelled).repeatLength);

    ASSERT_TRUE(decoder.Decode(waveUs, params));
    ASSERT_EQ(StateOf(decoder).segments.size(), StateOf(labelled).segments.size());
    for (std::size_t i = 0; i < StateOf(labelled).segments.size(); ++i) {
        EXPECT_EQ(StateOf(decoder).segments[i].name, StateOf(labelled).segments[i].name) << i;
        EXPECT_EQ(StateOf(decoder).segments[i].start, StateOf(labelled).segments[i].start) << i;
        EXPECT_EQ(StateOf(decoder).segments[i].end, StateOf(labelled).segments[i].end) << i;
        EXPECT_EQ(StateOf(decoder).segments[i].value, StateOf(labelled).segments[i].value) << i;
    }
}

TEST(Recognizer, EngineStateLibraryAndDecoder) {
    EngineState state;
    addEntry(state.ProtocolLib, buildPulseWidth, "PID0003", 40000);
    addEntry(state.ProtocolLib, buildNec, "PID0051", 38000);
    DecodeOptions bestOnly;
    bestOnly.bestOnly = true;
    RecognitionResults results =
        Recognize(state.ProtocolLib, state.IRDecoder, necCapture(7, 8), 38000, bestOnly);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].libIndex, 1);
    EXPECT_EQ(PickBestResult(state.ProtocolLib, results, 38000), 0);
    EXPECT_EQ(DecodeWithEntry(state.ProtocolLib, state.IRDecoder, necCapture(7, 8), 38000, 1, {}).size(), 1u);
    EXPECT_EQ(StateOf(state.IRDecoder).format, state.ProtocolLib[1].format.get());
    state.reset();
}

// ---------------------------------------------------------------------------------------------
// Picking the best result

struct Candidate {
    std::int32_t scoreUs;
    std::int32_t formatCarrierHz;
    const char* protocolId = "PID0100";
    bool singleDuration = false;
};

struct PickCase {
    const char* name;
    std::vector<Candidate> candidates;
    std::int32_t measuredHz;
    std::int32_t chosen;
};

class PickBest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickBest, ChoosesTheExpectedResult) {
    const PickCase& c = GetParam();
    ProtocolList library;
    RecognitionResults results;
    // Library entries in reverse, so library index and result position differ.
    for (std::size_t i = 0; i < c.candidates.size(); ++i)
        library.emplace_back();
    for (std::size_t i = 0; i < c.candidates.size(); ++i) {
        const Candidate& k = c.candidates[i];
        LibraryEntry& entry = library[c.candidates.size() - 1 - i];
        entry.format->root().protocol().carrierHz = k.formatCarrierHz;
        entry.format->root().protocol().protocolId = k.protocolId;
        entry.singleDuration = k.singleDuration;
        RecognitionResult r;
        r.libIndex = static_cast<std::int32_t>(c.candidates.size() - 1 - i);
        r.protocolId = k.protocolId;
        r.scoreUs = k.scoreUs;
        results.push_back(r);
    }
    EXPECT_EQ(PickBestResult(library, results, c.measuredHz), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickBest,
    ::testing::Values(
        PickCase{"Pid0051WithinTwentyFive", {{40, 38000}, {60, 38000, "PID0051"}}, 38000, 1},
        PickCase{"Pid0051AnyCase", {{40, 38000}, {65, 38000, "pid0051"}}, 38000, 1},
        PickCase{"Pid0051TooFar", {{40, 38000}, {66, 38000, "PID0051"}}, 38000, 0},
        PickCase{"Pid0051BestStays", {{40, 38000, "PID0051"}, {41, 38000}}, 38000, 0},
        PickCase{"LowestScoreFirst", {{60, 38000}, {40, 38000}, {50, 38000}}, 38000, 1},
        PickCase{"NearerCarrierWins", {{40, 36000}, {44, 40000}}, 40000, 1},
        PickCase{"NearerByTooLittle", {{40, 38000}, {44, 38500}}, 40000, 0},
        PickCase{"NearerByExactly1001", {{40, 36000}, {44, 37001}}, 38000, 1},
        PickCase{"NearerBy1000", {{40, 36000}, {44, 37000}}, 38000, 0},
        PickCase{"ScoresTooFarApart", {{40, 36000}, {46, 40000}}, 40000, 0},
        PickCase{"CarrierNotMeasured", {{40, 36000}, {44, 40000}}, kCarrierNotMeasured, 0},
        PickCase{"SingleDurationLoses", {{0, 38000, "PID0100", true}, {300, 38000}}, 38000, 1},
        PickCase{"AllSingleDuration", {{30, 38000, "PID0100", true}, {10, 38000, "PID0100", true}}, 38000, 1},
        PickCase{"OneResult", {{99, 38000}}, 38000, 0}, PickCase{"NoResult", {}, 38000, -1}),
    [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// One entry

// The NEC-like format with its fourth byte a free parameter instead of the inverted command.
void buildFreeFourthByte(ProtocolFormat& format) {
    buildPulseDistance(format);
    FormatNode* inverted = format.root().GetChild(0)->GetChild(3);
    inverted->fieldData().invertedCopyId = kNoReference;
    inverted->fieldData().userParam = 1;
}

// A format that checks the complement explains a wave better than one that takes it as it comes,
// whatever their order in the library and even when the free one fits a little closer.
TEST(Recognizer, TheFormatCheckingMoreWinsBeforeTheSmallerDeviation) {
    for (const bool checkedFirst : {true, false}) {
        ProtocolList library;
        if (checkedFirst) addEntry(library, buildNec, "PID0300", 38000);
        addEntry(library, buildFreeFourthByte, "PID0301", 38000);
        if (!checkedFirst) addEntry(library, buildNec, "PID0300", 38000);
        FormatDecoder decoder;
        StateOf(decoder).spaceTolerance = StateOf(decoder).markTolerance = 0.15f;
        StateOf(decoder).lenientGaps = true;
        RecognitionResults all =
            RecognizeAll(library, decoder, necCapture(0x12, 0x56, 3), 38000, DecodeOptions::of(decoder));
        ASSERT_EQ(all.size(), 2u);
        all[checkedFirst ? 0 : 1].scoreUs += 20; // the checking format fits worse
        const std::int32_t best = PickBestResult(library, all, 38000);
        ASSERT_GE(best, 0);
        EXPECT_EQ(all[static_cast<std::size_t>(best)].protocolId, "PID0300") << checkedFirst;
    }
}

// The NEC-like format after a 4.5 ms leader, which 32-bit codes of that leader carry.
void buildHalfLeader(ProtocolFormat& format) {
    buildPulseDistance(format);
    format.root().GetChild(0)->GetChild(0)->fieldData().text = "4500,-4500";
}

// A loose long tolerance lets a leader through that is far shorter than the format's. A learner
// that starts late cuts the first mark, so that alone stays a result; a later duration far short,
// or a cut mark that leaves another format's leader, is no result, unless the ditto after it sends
// the format's leader mark whole. A leader that came out longer stays a result.
TEST(Recognizer, AReadingFarFromTheFormatIsNoResult) {
    struct Case {
        const char* name;
        std::size_t position;
        std::int32_t percent;
        bool otherLeaderInLibrary;
        bool recognised;
        bool withDitto = false;
    };
    for (const Case& c :
         {Case{"as sent", 0, 100, false, true}, Case{"leader 70 % long", 0, 170, false, true},
          Case{"first mark halved", 0, 50, false, true}, Case{"first mark a quarter", 0, 25, false, true},
          Case{"first mark halved to another leader", 0, 50, true, false},
          Case{"the same with the ditto, its mark whole", 0, 50, true, true, true},
          Case{"leader space halved", 1, 50, false, false},
          Case{"leader space a quarter", 1, 25, false, false}}) {
        ProtocolList library;
        addEntry(library, buildNec, "PID0300", 38000);
        // At another carrier: the wave is not tried against it, its leader is still the library's.
        if (c.otherLeaderInLibrary) addEntry(library, buildHalfLeader, "PID0301", 56000);
        FormatDecoder decoder;
        StateOf(decoder).spaceTolerance = StateOf(decoder).markTolerance = 0.30f;
        StateOf(decoder).longTolerance = 0.80f;
        StateOf(decoder).lenientGaps = true;
        Int32List wave = necCapture(0x12, 0x56);
        // The first frame alone: up to its gap of 10 ms or more.
        const auto gap = std::find_if(wave.begin(), wave.end(), [](std::int32_t d) { return d <= -100000; });
        if (!c.withDitto) wave.erase(gap, wave.end());
        wave[c.position] = wave[c.position] * c.percent / 100;
        const RecognitionResults results =
            RecognizeAll(library, decoder, wave, 38000, DecodeOptions::of(decoder));
        EXPECT_EQ(!results.empty(), c.recognised) << c.name;
    }
}

TEST(DecodeWithEntry, DecodesAgainstTheGivenEntryOnly) {
    ProtocolList library;
    addEntry(library, buildNec, "PID0001", 38000);
    const std::int32_t second = addEntry(library, buildNec, "PID0002", 38000, kCategoryRunTime);
    FormatDecoder decoder;
    const RecognitionResults results =
        DecodeWithEntry(library, decoder, necCapture(0x55, 0x66), 38000, second, {});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].libIndex, second);
    EXPECT_EQ(results[0].protocolId, "PID0002");
    EXPECT_EQ(results[0].carrierHz, 38000);
    EXPECT_EQ(results[0].repeatCount, 1);
    EXPECT_EQ(results[0].scoreUs, 0);
    EXPECT_GT(results[0].timeStamp, 0.0);
    ASSERT_EQ(results[0].parameters.size(), 2u);
    EXPECT_EQ(results[0].parameters[0].value, 0x55);
    EXPECT_EQ(results[0].parameters[1].value, 0x66);
}

TEST(DecodeWithEntry, FailureIsReportedOnlyWhenAsked) {
    ProtocolList library;
    addEntry(library, buildPulseWidth, "PID0003", 40000);
    FormatDecoder decoder;
    RecognitionResults results = DecodeWithEntry(library, decoder, necCapture(1, 2), 38000, 0, {});
    EXPECT_TRUE(results.empty());

    results = DecodeWithEntry(library, decoder, necCapture(1, 2), 38000, 0, {}, true);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].libIndex, -1);
    EXPECT_EQ(results[0].repeatCount, StateOf(decoder).repeatCount);

    for (const std::int32_t index : {-1, 1, 1000}) {
        results = DecodeWithEntry(library, decoder, necCapture(1, 2), 38000, index, {}, true);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].libIndex, -1);
    }
}

TEST(Recognizer, FirstCharactersNeverCutInsideOne) {
    EXPECT_EQ(FirstUtf8Chars("abc", 18), "abc");
    EXPECT_EQ(FirstUtf8Chars("红外遥控", 2), "红外");
    EXPECT_EQ(FirstUtf8Chars("a\xF0\x9F\x98\x80z", 2), "a\xF0\x9F\x98\x80");
    EXPECT_EQ(FirstUtf8Chars("abc", 0), "");
}

TEST(DateTimeStamp, CountsDaysFrom1899_12_30) {
    std::tm t{};
    t.tm_year = 0;
    t.tm_mon = 0;
    t.tm_mday = 1;
    EXPECT_DOUBLE_EQ(DateTimeFromLocal(t), 2.0);
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 1;
    t.tm_hour = 18;
    EXPECT_DOUBLE_EQ(DateTimeFromLocal(t), 45352.75);
}

} // namespace
} // namespace ir::engine

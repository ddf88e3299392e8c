// Recognition with retries: tight tolerances first, looser ones only when nothing was recognised.
// The waves are encoded from a small NEC-like format and then stretched by hand, so each one is
// known to need a given attempt.

#include "../engine/DecoderFormats.h"
#include "../engine/TestFormats.h"
#include "../engine/TestLibrary.h"
#include "core/DecodeRetries.h"
#include "engine/EncodeFormatWave.h"
#include "engine/EngineState.h"
#include "engine/FormatDecoder.h"
#include "engine/Recognizer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace ir::core {
namespace {

using engine::FormatDecoder;
using engine::Int32List;
using engine::ProtocolList;
using engine::RecognitionResults;

constexpr std::int32_t kLeaderMark01us = 90000;
constexpr std::int32_t kLeaderSpace01us = 45000;
constexpr std::int32_t kDataMark01us = 5600;

// NEC-like with its repeat frame (see DecoderFormats.h), as a library entry builder.
void buildNec(engine::ProtocolFormat& format) {
    engine::test::buildPulseDistance(format);
}

// One transmission of the NEC-like format in 0.1 us, ending with its last mark.
Int32List necWave(std::int32_t address, std::int32_t command) {
    engine::ProtocolFormat format;
    buildNec(format);
    FormatDecoder encoder;
    std::int32_t toggle = 0;
    Int32List waveUs = engine::EncodeFormatWave(encoder, toggle, format, {address, command});
    if (!waveUs.empty() && waveUs.back() < 0) waveUs.pop_back();
    Int32List wave;
    for (const std::int32_t d : waveUs)
        wave.push_back(d * 10);
    return wave;
}

// Every duration equal to from01us (sign kept) scaled by percent.
Int32List stretched(Int32List wave, std::int32_t from01us, std::int32_t percent) {
    for (std::int32_t& d : wave)
        if (d == from01us || d == -from01us) d = d * percent / 100;
    return wave;
}

// A copy of the NEC-like format with every symbol duration about 21 % longer: it reads the
// plain NEC-like wave only with the looser tolerances.
void buildLongSymbols(engine::ProtocolFormat& format) {
    buildNec(format);
    engine::test::setSymbols(format, {"680,-680", "680,-2050"});
}

void expectTolerances(const FormatDecoder& decoder, const DecodeTolerances& t) {
    EXPECT_FLOAT_EQ(decoder.SpaceTolerance(), t.space);
    EXPECT_FLOAT_EQ(decoder.MarkTolerance(), t.mark);
    EXPECT_FLOAT_EQ(decoder.LongTolerance(), t.longer);
}

struct RetryCase {
    const char* name;
    Int32List wave;
    // Index into kDecodeAttempts of the first attempt that recognises the wave; -1 = none does.
    int firstRecognisingAttempt;
};

class DecodeRetries : public ::testing::TestWithParam<RetryCase> {};

TEST_P(DecodeRetries, LooserAttemptsOnlyUntilOneRecognises) {
    const RetryCase& c = GetParam();
    ProtocolList library;
    engine::test::addEntry(library, buildNec, "PID0051", 38000);

    // The wave really needs that attempt: every tighter one recognises nothing.
    for (int i = 0; i < 3; ++i) {
        FormatDecoder probe;
        engine::DecodeOptions options;
        options.lenientGaps = true;
        options.spaceTolerance = kDecodeAttempts[i].space;
        options.markTolerance = kDecodeAttempts[i].mark;
        options.longTolerance = kDecodeAttempts[i].longer;
        const RecognitionResults probeResults = engine::RecognizeAll(library, probe, c.wave, 38000, options);
        ASSERT_EQ(probeResults.empty(), c.firstRecognisingAttempt < 0 || i < c.firstRecognisingAttempt)
            << "attempt " << i;
    }

    FormatDecoder decoder;
    const CoreState core;
    const MessageReporter reporter;
    const RecognitionResults results =
        DecodeWaveWithRetries(library, decoder, c.wave, 38000, true, core, reporter);

    EXPECT_TRUE(decoder.LenientGaps());
    if (c.firstRecognisingAttempt < 0) {
        EXPECT_TRUE(results.empty());
        expectTolerances(decoder, kDecodeAttempts.back());
        return;
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].protocolId, "PID0051");
    ASSERT_EQ(results[0].parameters.size(), 2u);
    EXPECT_EQ(results[0].parameters[0].value, 0x12);
    EXPECT_EQ(results[0].parameters[1].value, 0x56);
    expectTolerances(decoder, kDecodeAttempts[static_cast<std::size_t>(c.firstRecognisingAttempt)]);
}

INSTANTIATE_TEST_SUITE_P(
    Waves, DecodeRetries,
    ::testing::Values(RetryCase{"AsSent", necWave(0x12, 0x56), 0},
                      // Data marks 22 % long: outside 0.15, inside 0.30.
                      RetryCase{"LongDataMarks", stretched(necWave(0x12, 0x56), kDataMark01us, 122), 1},
                      // Leader mark 70 % long: only the 0.8 long tolerance takes it.
                      RetryCase{"LongLeaderMark", stretched(necWave(0x12, 0x56), kLeaderMark01us, 170), 2},
                      RetryCase{"LongLeaderSpace", stretched(necWave(0x12, 0x56), -kLeaderSpace01us, 170), 2},
                      RetryCase{"LeaderFarTooLong", stretched(necWave(0x12, 0x56), kLeaderMark01us, 250),
                                -1}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return std::string(info.param.name); });

// Every mark longer and every space shorter by skew01us, as a demodulating receiver delivers them.
Int32List skewed(Int32List wave, std::int32_t skew01us) {
    for (std::int32_t& d : wave)
        d = d > 0 ? d + skew01us : d + skew01us;
    return wave;
}

// The wave, a frame gap and the first `keep` durations of the wave again: learning that stopped
// inside the next transmission.
Int32List withFragment(Int32List wave, std::size_t keep) {
    const Int32List head(wave.begin(),
                         wave.begin() + static_cast<std::ptrdiff_t>(std::min(keep, wave.size())));
    wave.push_back(-400000);
    wave.insert(wave.end(), head.begin(), head.end());
    return wave;
}

struct MendCase {
    const char* name;
    Int32List wave;
    bool recognised;
};

class DecodeRetriesMends : public ::testing::TestWithParam<MendCase> {};

// A wave no attempt of the ladder reads is mended (fragment cut, receiver skew undone) and read
// again; the values must be the ones sent. A wave that stays unread leaves the ladder's last
// tolerances set.
TEST_P(DecodeRetriesMends, WhatTheLadderCannotReadIsMendedAndReadAgain) {
    const MendCase& c = GetParam();
    ProtocolList library;
    engine::test::addEntry(library, buildNec, "PID0051", 38000);
    FormatDecoder probe;
    probe.SetLenientGaps(true);
    probe.SetTolerances(kDecodeAttempts.back().space, kDecodeAttempts.back().mark,
                        kDecodeAttempts.back().longer);
    const RecognitionResults probeResults =
        engine::RecognizeAll(library, probe, c.wave, 38000, engine::DecodeOptions::of(probe));
    ASSERT_TRUE(probeResults.empty()) << "the ladder alone must fail";

    FormatDecoder decoder;
    const CoreState core;
    const MessageReporter reporter;
    const RecognitionResults results =
        DecodeWaveWithRetries(library, decoder, c.wave, 38000, true, core, reporter);
    if (!c.recognised) {
        EXPECT_TRUE(results.empty());
        expectTolerances(decoder, kDecodeAttempts.back());
        return;
    }
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].parameters.size(), 2u);
    EXPECT_EQ(results[0].parameters[0].value, 0x12);
    EXPECT_EQ(results[0].parameters[1].value, 0x56);
}

INSTANTIATE_TEST_SUITE_P(
    Waves, DecodeRetriesMends,
    ::testing::Values(MendCase{"MarksLongSpacesShort", skewed(necWave(0x12, 0x56), 2000), true},
                      MendCase{"TrailingFragment", withFragment(necWave(0x12, 0x56), 9), true},
                      MendCase{"FragmentAndSkew", skewed(withFragment(necWave(0x12, 0x56), 9), 2000), true},
                      // Marks 70 % long are no receiver's skew of this format.
                      MendCase{"MarksFarTooLong", skewed(necWave(0x12, 0x56), 4000), false},
                      // A whole second transmission is no fragment.
                      MendCase{"SecondTransmissionWhole", withFragment(necWave(0x12, 0x56), 1000), false}),
    [](const ::testing::TestParamInfo<MendCase>& info) { return std::string(info.param.name); });

TEST(DecodeRetriesChoice, ATightMatchIsNeverTriedLooser) {
    ProtocolList library;
    engine::test::addEntry(library, buildNec, "PID0051", 38000);
    engine::test::addEntry(library, buildLongSymbols, "PID0200", 38000);
    const Int32List wave = necWave(0x12, 0x56);

    // With the second attempt's tolerances both formats would read it.
    FormatDecoder probe;
    engine::DecodeOptions options;
    options.lenientGaps = true;
    options.spaceTolerance = options.markTolerance = 0.30f;
    options.longTolerance = 0.60f;
    const RecognitionResults probeResults = engine::RecognizeAll(library, probe, wave, 38000, options);
    ASSERT_EQ(probeResults.size(), 2u);

    FormatDecoder decoder;
    const CoreState core;
    const MessageReporter reporter;
    const RecognitionResults results =
        DecodeWaveWithRetries(library, decoder, wave, 38000, false, core, reporter);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].protocolId, "PID0051");
    expectTolerances(decoder, kDecodeAttempts.front());
}

TEST(DecodeRetriesChoice, BestOnlyKeepsOneOfSeveralResults) {
    ProtocolList library;
    engine::test::addEntry(library, buildNec, "PID0051", 38000);
    engine::test::addEntry(library, buildLongSymbols, "PID0200", 38000);
    // Symbols between the two formats' timings: both read it at the first attempt.
    Int32List wave = stretched(stretched(necWave(0x12, 0x56), kDataMark01us, 111), -kDataMark01us, 111);
    wave = stretched(wave, -16900, 111);

    FormatDecoder decoder;
    const CoreState core;
    const MessageReporter reporter;
    const RecognitionResults all =
        DecodeWaveWithRetries(library, decoder, wave, 38000, false, core, reporter);
    EXPECT_EQ(all.size(), 2u);
    const RecognitionResults best =
        DecodeWaveWithRetries(library, decoder, wave, 38000, true, core, reporter);
    ASSERT_EQ(best.size(), 1u);
    expectTolerances(decoder, kDecodeAttempts.front());
}

TEST(DecodeRetriesChoice, TheSharedDecoderKeepsTheLastAttempt) {
    engine::EngineState state;
    engine::test::addEntry(state.ProtocolLib, buildNec, "PID0051", 38000);
    ASSERT_FALSE(state.IRDecoder.LenientGaps());
    const CoreState core;
    const MessageReporter reporter;
    const RecognitionResults results = DecodeWaveWithRetries(
        state.ProtocolLib, state.IRDecoder, stretched(necWave(0x12, 0x56), kDataMark01us, 122), 38000, true,
        core, reporter);
    EXPECT_EQ(results.size(), 1u);
    // The next user of the shared decoder finds what the last attempt left.
    EXPECT_TRUE(state.IRDecoder.LenientGaps());
    expectTolerances(state.IRDecoder, kDecodeAttempts[1]);
    state.reset();
}

} // namespace
} // namespace ir::core

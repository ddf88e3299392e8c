// Recognition passes over formats whose leader mark a wave's first duration cannot be, without
// binding them. A format so passed over must be one that would not have read the wave, and the
// readings must be those of a recognition that decodes every format: checked against waves of
// every shipped format (whole, cut after a frame, stretched, shrunk, with the first mark cut
// short as a late learner leaves it) and the real captures of the public collections.

#include "core/DecodeRetries.h"
#include "engine/DecodeOptions.h"
#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"
#include "engine/Recognizer.h"
#include "recognition/ShippedLibrary.h"
#include "support/ArduinoLogLoader.h"
#include "support/CaptureFolders.h"
#include "support/FlipperIrLoader.h"
#include "support/SigrokLoader.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace ir::recognition {
namespace {

using engine::Int32List;

constexpr std::int32_t kFrameGapUs = 10000;
// Key presses in the sigrok recordings are 148 ms apart or more.
constexpr std::int64_t kKeyPressGapUs = 120000;

struct Wave {
    Int32List waveUs;
    std::int32_t carrierHz = 0;
};

std::filesystem::path protocolSources() {
    return std::filesystem::path(IR_SOURCE_DIR) / "data-src" / "protocols";
}

// Waves of every format: without the final gap, cut at the first frame gap, every duration
// scaled, and the first mark cut to a half and a quarter.
std::vector<Wave> encodedWaves(engine::ProtocolList& library) {
    std::vector<Wave> waves;
    for (const engine::LibraryEntry& entry : library) {
        if (!entry.format || entry.category == engine::kCategoryRunTime) continue;
        const std::int32_t carrierHz = entry.format->root().protocol().carrierHz;
        for (const std::int32_t repeats : {1, 2}) {
            engine::FormatDecoder encoder;
            encoder.SetFormat(entry.format.get());
            encoder.SetRepeatCount(repeats);
            encoder.SetValuesToggle({5, 2, 9, 1, 3, 7, 1, 2}, 0);
            Int32List wave = encoder.Encode().waveUs;
            while (!wave.empty() && wave.back() < 0)
                wave.pop_back();
            if (wave.size() < 2) continue;
            std::vector<Int32List> shapes{wave};
            for (std::size_t i = 1; i < wave.size(); ++i) {
                if (wave[i] <= -kFrameGapUs) {
                    shapes.emplace_back(wave.begin(), wave.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
            for (const std::int32_t percent : {70, 80, 125, 140}) {
                Int32List scaled = wave;
                for (std::int32_t& d : scaled)
                    d = static_cast<std::int32_t>(static_cast<std::int64_t>(d) * percent / 100);
                shapes.push_back(std::move(scaled));
            }
            for (const std::int32_t divisor : {2, 4}) {
                Int32List late = wave;
                if (late[0] > 0) late[0] = std::max(late[0] / divisor, 1);
                shapes.push_back(std::move(late));
            }
            for (Int32List& shape : shapes)
                waves.push_back({std::move(shape), carrierHz});
        }
    }
    return waves;
}

std::vector<Wave> realCaptures() {
    const std::filesystem::path dataSrc = std::filesystem::path(IR_SOURCE_DIR) / "data-src";
    std::vector<testsupport::Capture> captures =
        testsupport::loadArduinoLogs(testsupport::arduinoFolder(dataSrc));
    for (auto&& list :
         {testsupport::loadSigrokCaptures(testsupport::sigrokFolder(dataSrc)),
          testsupport::loadSigrokCaptures(testsupport::sigrokFolder(dataSrc), nullptr, kKeyPressGapUs),
          testsupport::loadFlipperRaw(testsupport::flipperFolder(dataSrc))})
        captures.insert(captures.end(), list.begin(), list.end());
    std::vector<Wave> waves;
    for (const testsupport::Capture& c : captures) {
        Wave w;
        w.carrierHz = c.carrierHz > 0 ? c.carrierHz : engine::kCarrierNotMeasured;
        for (const std::int32_t d : c.durations01us)
            w.waveUs.push_back(d / 10);
        waves.push_back(std::move(w));
    }
    return waves;
}

Int32List in01us(const Int32List& waveUs) {
    Int32List out;
    for (const std::int32_t d : waveUs)
        out.push_back(d * 10);
    return out;
}

// Every part of the readings but the time they were taken.
std::string describe(const engine::RecognitionResults& results) {
    std::ostringstream out;
    for (const engine::RecognitionResult& r : results) {
        out << r.protocolId << " #" << r.libIndex << " carrier " << r.carrierHz << " repeats "
            << r.repeatCount << " score " << r.scoreUs << " checked " << r.checkedDigits << " fit " << r.fitUs
            << " flag " << int{r.flag} << " " << r.description << " [";
        for (const engine::UserParameter& p : r.parameters)
            out << ' ' << p.name << '#' << int{p.fieldId} << '=' << p.value << '/' << int{p.digitCount} << '/'
                << int{p.digitBase} << (p.toggle ? "t" : "");
        out << " ] segments " << r.segments.size() << " waveform " << r.waveform.size() << "; ";
    }
    return out.str();
}

engine::DecodeOptions optionsOf(const core::DecodeTolerances& t, bool lenient) {
    engine::DecodeOptions options;
    options.spaceTolerance = t.space;
    options.markTolerance = t.mark;
    options.longTolerance = t.longer;
    options.lenientGaps = lenient;
    return options;
}

TEST(LeaderFilterTest, AFormatRuledOutByItsLeaderNeverReadsTheWave) {
    ShippedLibrary shipped;
    std::string error;
    ASSERT_TRUE(shipped.build(protocolSources(), error)) << error;
    engine::ProtocolList& library = shipped.library();
    const std::vector<Wave> waves = encodedWaves(library);
    ASSERT_GT(waves.size(), library.size());

    for (const bool lenient : {false, true}) {
        for (const core::DecodeTolerances& tolerances :
             {core::kDecodeAttempts.front(), core::kDecodeAttempts.back()}) {
            engine::FormatDecoder decoder;
            optionsOf(tolerances, lenient).applyTo(decoder);
            std::size_t ruledOut = 0;
            std::size_t read = 0;
            for (const engine::LibraryEntry& entry : library) {
                if (!entry.format || entry.category == engine::kCategoryRunTime) continue;
                for (const Wave& wave : waves) {
                    const bool skipped = decoder.LeaderRulesOut(*entry.format, wave.waveUs);
                    decoder.SetFormat(entry.format.get());
                    engine::UserParameters params;
                    const bool decoded = decoder.Decode(wave.waveUs, params);
                    EXPECT_FALSE(skipped && decoded)
                        << entry.format->root().protocol().protocolId << " reads a wave starting with "
                        << wave.waveUs.front() << " us its leader rules out (long tolerance "
                        << tolerances.longer << ", lenient " << lenient << ")";
                    ruledOut += skipped ? 1 : 0;
                    read += decoded ? 1 : 0;
                }
            }
            // Many pairs are ruled out even at the loosest tolerances, and the waves are still read.
            EXPECT_GT(ruledOut, waves.size() * library.size() / 3) << "long tolerance " << tolerances.longer;
            EXPECT_GT(read, waves.size() / 2);
        }
    }
}

TEST(LeaderFilterTest, ReadingsAreThoseOfALibraryWithoutTheFilter) {
    ShippedLibrary filtered;
    ShippedLibrary unfiltered;
    std::string error;
    ASSERT_TRUE(filtered.build(protocolSources(), error)) << error;
    ASSERT_TRUE(unfiltered.build(protocolSources(), error)) << error;
    ASSERT_TRUE(filtered.decoder().LeaderFilter());
    unfiltered.decoder().SetLeaderFilter(false);

    std::vector<Wave> waves = encodedWaves(filtered.library());
    const std::vector<Wave> real = realCaptures();
    ASSERT_FALSE(real.empty());
    waves.insert(waves.end(), real.begin(), real.end());

    std::size_t recognised = 0;
    for (const Wave& wave : waves) {
        const Int32List wave01us = in01us(wave.waveUs);
        // The program's reading (the ladder, then the mends), and every result at the loosest step.
        const std::string with = describe(filtered.recognise(wave01us, wave.carrierHz));
        EXPECT_EQ(with, describe(unfiltered.recognise(wave01us, wave.carrierHz)))
            << "a wave of " << wave.waveUs.size() << " durations starting with " << wave.waveUs.front();
        EXPECT_EQ(describe(filtered.recogniseAll(wave01us, wave.carrierHz)),
                  describe(unfiltered.recogniseAll(wave01us, wave.carrierHz)))
            << "a wave of " << wave.waveUs.size() << " durations starting with " << wave.waveUs.front();
        recognised += with.empty() ? 0 : 1;
    }
    EXPECT_GT(recognised, waves.size() / 2);
}

TEST(LeaderFilterTest, AnEditedLeaderIsReadAgain) {
    ShippedLibrary shipped;
    std::string error;
    ASSERT_TRUE(shipped.build(protocolSources(), error)) << error;
    engine::ProtocolList& library = shipped.library();
    engine::ProtocolFormat* nec = nullptr;
    for (engine::LibraryEntry& entry : library)
        if (entry.format && entry.format->root().protocol().protocolId == "PID0051") nec = entry.format.get();
    ASSERT_NE(nec, nullptr);
    engine::FormatDecoder decoder;
    optionsOf(core::kDecodeAttempts.front(), false).applyTo(decoder);
    const Int32List shortLeader{3000, -4512, 564, -564};
    EXPECT_TRUE(decoder.LeaderRulesOut(*nec, shortLeader));
    // The leader field edited in place, without a new Prepare: the filter follows the tree.
    engine::FieldRecord& leader = nec->root().GetChild(0)->GetChild(0)->fieldData();
    leader.text = "3000,-4512";
    EXPECT_FALSE(decoder.LeaderRulesOut(*nec, shortLeader));
    leader.text = "564,-564";
    EXPECT_TRUE(decoder.LeaderRulesOut(*nec, shortLeader));
}

} // namespace
} // namespace ir::recognition

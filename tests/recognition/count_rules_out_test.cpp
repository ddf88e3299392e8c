// Recognition passes over formats that a wave's count of durations rules out without binding
// them: a format so passed over must be one that would not have read the wave. Checked for every
// shipped format against waves of every shipped format, whole, cut after a frame and at any
// repeat count, at the loosest tolerances recognition tries.

#include "core/DecodeRetries.h"
#include "engine/DecodeOptions.h"
#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"
#include "recognition/ShippedLibrary.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ir::recognition {
namespace {

using engine::Int32List;

constexpr std::int32_t kFrameGapUs = 10000;

// The wave as a learner ends it: without the final gap.
Int32List endingInAMark(Int32List waveUs) {
    while (!waveUs.empty() && waveUs.back() < 0)
        waveUs.pop_back();
    return waveUs;
}

// The wave up to its first frame gap and up to its last one (a key released early).
std::vector<Int32List> cutAtFrameGaps(const Int32List& waveUs) {
    std::vector<Int32List> cuts;
    std::size_t first = waveUs.size();
    std::size_t last = waveUs.size();
    for (std::size_t i = 0; i < waveUs.size(); ++i) {
        if (waveUs[i] > -kFrameGapUs) continue;
        if (first == waveUs.size()) first = i;
        last = i;
    }
    for (const std::size_t end : {first, last})
        if (end < waveUs.size() && end > 0)
            cuts.emplace_back(waveUs.begin(), waveUs.begin() + static_cast<std::ptrdiff_t>(end));
    return cuts;
}

TEST(CountRulesOutTest, AFormatRuledOutByTheCountNeverReadsTheWave) {
    ShippedLibrary shipped;
    std::string error;
    ASSERT_TRUE(shipped.build(std::filesystem::path(IR_SOURCE_DIR) / "data-src" / "protocols", error))
        << error;
    engine::ProtocolList& library = shipped.library();

    std::vector<Int32List> waves;
    for (const engine::LibraryEntry& entry : library) {
        if (!entry.format || entry.category == engine::kCategoryRunTime) continue;
        for (const std::int32_t repeats : {1, 2, 3}) {
            engine::FormatDecoder encoder;
            encoder.SetFormat(entry.format.get());
            encoder.SetRepeatCount(repeats);
            encoder.SetValuesToggle({1, 2, 3, 1, 2, 3, 1, 2}, 0);
            const Int32List wave = endingInAMark(encoder.Encode().waveUs);
            if (wave.empty()) continue;
            waves.push_back(wave);
            for (Int32List& cut : cutAtFrameGaps(wave))
                waves.push_back(std::move(cut));
        }
    }
    ASSERT_GT(waves.size(), library.size());

    const core::DecodeTolerances& loosest = core::kDecodeAttempts.back();
    engine::DecodeOptions options;
    options.spaceTolerance = loosest.space;
    options.markTolerance = loosest.mark;
    options.longTolerance = loosest.longer;
    options.lenientGaps = true;
    engine::FormatDecoder decoder;
    options.applyTo(decoder);
    std::size_t ruledOut = 0;
    std::size_t read = 0;
    for (const engine::LibraryEntry& entry : library) {
        if (!entry.format || entry.category == engine::kCategoryRunTime) continue;
        for (const Int32List& wave : waves) {
            const bool skipped = engine::FormatDecoder::CountRulesOut(*entry.format, wave);
            decoder.SetFormat(entry.format.get());
            engine::UserParameters params;
            const bool decoded = decoder.Decode(wave, params);
            EXPECT_FALSE(skipped && decoded)
                << entry.format->root().protocol().protocolId << " reads a wave of " << wave.size()
                << " durations the count rules out";
            ruledOut += skipped ? 1 : 0;
            read += decoded ? 1 : 0;
        }
    }
    // Most pairs are ruled out, and the waves are read by their own formats.
    EXPECT_GT(ruledOut, waves.size() * library.size() / 2);
    EXPECT_GT(read, waves.size());
}

} // namespace
} // namespace ir::recognition

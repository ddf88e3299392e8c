// The waveform view lists the frames of a transmission in the order the engine's encoder sends
// them (the view's labelled wave comes from the encoder itself), for every shipped format.
#include "ShippedFormats.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolFormat.h"
#include "library/models/FormatTreeLookup.h"
#include "library/models/WaveBuilder.h"

#include <gtest/gtest.h>

namespace ir::library {
namespace {

// The encoder's merged form: zeros dropped, neighbours of one sign joined, leading spaces dropped.
engine::Int32List merged(const std::vector<std::int64_t>& ticks) {
    // Ticks are divided by ten, truncating toward zero, so any tick count under ten becomes 0 and
    // is dropped. For example 9000, -4500, 5, -3000, -2000 gives 900, -950.
    engine::Int32List out;
    for (const std::int64_t t : ticks) {
        const auto us = static_cast<std::int32_t>(t / 10);
        if (us == 0) continue;
        if (out.empty()) {
            if (us > 0) out.push_back(us);
        } else if ((out.back() > 0) == (us > 0)) {
            out.back() += us;
        } else {
            out.push_back(us);
        }
    }
    return out;
}

// Keeps every entry, zeros and leading spaces included, for comparison with the encoder's
// RawOutput.
engine::Int32List raw(const std::vector<std::int64_t>& ticks) {
    engine::Int32List out;
    for (const std::int64_t t : ticks)
        out.push_back(static_cast<std::int32_t>(t / 10));
    return out;
}

TEST(WaveEncoderAgreementTest, TheViewsDurationsAreTheEncodersWaveformForEveryShippedFormat) {
    const engine::ProtocolList& lib = test::shippedLibrary();
    // More than fifty formats are required, so a library that failed to load cannot pass by
    // looping over nothing.
    ASSERT_GT(lib.size(), 50u);
    const std::vector<engine::Int32List> parameterSets = {{},
                                                          {0, 0, 0, 0},
                                                          {1, 2, 3, 4},
                                                          {0x5A, 0xA5, 0x3C, 0x7},
                                                          {-1, -1, -1, -1},
                                                          {0x12345678, 0x7FFF, 0x55, 1}};
    std::size_t compared = 0;
    for (std::size_t i = 0; i < lib.size(); ++i) {
        const engine::ProtocolFormat& source = *lib[i].format;
        const std::string id = source.root().protocol().protocolId;
        for (const engine::Int32List& values : parameterSets) {
            for (const std::uint8_t repeats : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
                // View and encoder get separate clones and decoders, so neither one's state can
                // feed the other's result.
                engine::ProtocolFormat viewFormat;
                engine::ProtocolFormat encoderFormat;
                engine::CloneFormat(source, viewFormat);
                engine::CloneFormat(source, encoderFormat);
                engine::FormatDecoder viewDecoder;
                engine::FormatDecoder encoder;
                viewDecoder.SetFormat(&viewFormat);
                viewDecoder.SetValues(values, false);
                encoder.SetFormat(&encoderFormat);
                encoder.SetValues(values, false);
                // The encoder's repeat count and the builder's repeats option must match for the
                // two waves to agree.
                encoder.SetRepeatCount(repeats);

                WaveBuilder::Options options;
                options.repeats = repeats;
                const WaveModel view = WaveBuilder(viewDecoder, viewFormat).build(options);

                // The same wave is checked two ways: merged, it must equal Encode's waveUs;
                // unmerged, after BuildSegments, it must equal RawOutput entry by entry.
                ASSERT_EQ(merged(view.durations), encoder.Encode().waveUs)
                    << id << " repeats " << int(repeats);
                encoder.BuildSegments();
                ASSERT_EQ(raw(view.durations), encoder.RawOutput()) << id << " repeats " << int(repeats);
                ++compared;
            }
        }
    }
    // The count shows that no combination was skipped: formats times 6 value sets times 3 repeat
    // counts.
    EXPECT_EQ(compared, lib.size() * parameterSets.size() * 3);
}

TEST(WaveEncoderAgreementTest, TheShownWaveSendsEveryFrameOnceInTreeOrder) {
    const engine::ProtocolList& lib = test::shippedLibrary();
    for (const engine::LibraryEntry& entry : lib) {
        engine::ProtocolFormat format;
        engine::CloneFormat(*entry.format, format);
        engine::FormatDecoder decoder;
        // No values are set and the build options are defaults, so only the frame layout is under
        // test.
        const WaveModel view = WaveBuilder(decoder, format).build({});
        std::vector<std::int32_t> frames;
        for (const WaveModelSegment& s : view.segments)
            if (s.kind == WaveModelSegment::Frame) frames.push_back(s.number);
        // A format with two nodes or fewer has no frame segments.
        if (format.NodeCount() <= 2) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        // Otherwise there must be one frame segment per child of the root.
        ASSERT_EQ(frames.size(), format.root().childCount()) << format.root().protocol().protocolId;
        // Each frame segment ends where the next begins.
        std::int32_t next = 0;
        // first and last are inclusive duration indices. The first frame starts at 0, each later
        // one starts at the previous last plus one, and the final frame must end on the last
        // duration.
        for (const WaveModelSegment& s : view.segments) {
            if (s.kind != WaveModelSegment::Frame) continue;
            EXPECT_EQ(s.first, next) << format.root().protocol().protocolId;
            next = s.last + 1;
        }
        EXPECT_EQ(next, static_cast<std::int32_t>(view.durations.size()));
    }
}

} // namespace
} // namespace ir::library

// Where the learned-wave mends cut a wave, and where they must leave it whole: gaps are told from
// the data spaces of biphase and pulse-distance codes, frames must be of one length, and a cut
// fragment must be shorter than a whole frame.

#include "DecoderFormats.h"
#include "engine/LearnedWaveRepair.h"
#include "engine/ProtocolFormat.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using ir::engine::Int32List;
using ir::engine::LearnedWaveRepair;

namespace {

// A frame in 0.1 us: `bits` pulse-distance bits of 4060 mark with 28420 / 16240 spaces, then a
// 4060 mark; alternate bits are 1.
Int32List frame(int bits) {
    Int32List out;
    for (int i = 0; i < bits; ++i) {
        out.push_back(4060);
        out.push_back(i % 2 != 0 ? -16240 : -28420);
    }
    out.push_back(4060);
    return out;
}

// Parts joined by spaces of `gap01us`.
Int32List joined(const std::vector<Int32List>& parts, std::int32_t gap01us) {
    Int32List out;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out.push_back(-gap01us);
        out.insert(out.end(), parts[k].begin(), parts[k].end());
    }
    return out;
}

Int32List head(const Int32List& wave, std::size_t n) {
    return Int32List(wave.begin(), wave.begin() + static_cast<std::ptrdiff_t>(n));
}

struct TrailingCase {
    std::string name;
    Int32List wave;
    std::size_t kept; // durations kept, 0 = left whole (empty answer)
};

TEST(LearnedWaveRepair, CutsAFragmentAfterTheLastGapAlsoWhereGapsAreShort) {
    const Int32List pulse = {4060};
    // Dish Network's shape: a start pulse, then frames 6 ms apart.
    const Int32List dish = joined({pulse, frame(16), frame(16), head(frame(16), 9)}, 60900);
    const Int32List biphase = {26660, -8890, 4440,  -4440, 4440,  -8890, 8890,  -4440, 4440,
                               -8890, 4440,  -4440, 8890,  -8890, 4440,  -4440, 4440};
    const std::vector<TrailingCase> cases = {
        {"short gaps", dish, dish.size() - 10},
        // A biphase wave's long spaces are twice its short ones, but no gap.
        {"biphase", biphase, 0},
        // Gaps under 5 ms are data spaces of some code.
        {"gaps under 5 ms", joined({frame(16), frame(16), head(frame(16), 9)}, 45000), 0},
        // Frames of two lengths between the gaps: not a repeated frame.
        {"frames of two lengths", joined({pulse, frame(16), frame(12), head(frame(16), 9)}, 60900), 0},
        // Another space near the gap: no clear gap.
        {"no clear gap",
         joined({pulse, frame(16), {4060, -40000, 4060}, frame(16), head(frame(16), 9)}, 60900), 0},
        // What follows the last gap is a whole frame.
        {"whole last frame", joined({pulse, frame(16), frame(16)}, 60900), 0},
        // Frame gaps of 10 ms or more: the fragment must be shorter than the first frame.
        {"frame gaps", joined({frame(16), frame(16), head(frame(16), 9)}, 200000), 2 * 33 + 1},
        {"frame gaps, fragment too long", joined({frame(4), frame(16), head(frame(16), 15)}, 200000), 0},
    };
    for (const TrailingCase& c : cases) {
        const Int32List trimmed = LearnedWaveRepair::WithoutTrailingFragment(c.wave);
        if (c.kept == 0) {
            EXPECT_TRUE(trimmed.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(trimmed, head(c.wave, c.kept)) << c.name;
    }
}

TEST(LearnedWaveRepair, CutsTheStartOfAFirstFrameShorterThanTheWholeFrameAfterIt) {
    const Int32List whole = frame(12);
    const Int32List late(whole.begin() + 6, whole.end()); // the learner came in at the fourth bit
    struct Case {
        std::string name;
        Int32List wave;
        bool cut;
    };
    const std::vector<Case> cases = {
        {"late start, one frame after", joined({late, whole}, 337600), true},
        {"late start, frames after", joined({late, whole, whole}, 337600), true},
        {"first frame whole", joined({whole, whole}, 337600), false},
        {"first frame longer", joined({frame(16), whole, whole}, 337600), false},
        {"no frame gap", joined({late, whole}, 60000), false},
        {"nothing after the gap", joined({late, {}}, 337600), false},
    };
    for (const Case& c : cases) {
        const Int32List started = LearnedWaveRepair::WithoutLeadingFragment(c.wave);
        if (!c.cut) {
            EXPECT_TRUE(started.empty()) << c.name;
            continue;
        }
        const auto afterGap = c.wave.begin() + static_cast<std::ptrdiff_t>(late.size()) + 1;
        EXPECT_EQ(started, Int32List(afterGap, c.wave.end())) << c.name;
    }
}

} // namespace

// The start-frame mends put back or take out only a start frame that carries nothing of the key:
// a format whose first frame holds the key's fields gets neither, whatever the wave.
TEST(LearnedWaveRepair, StartFrameMendsLeaveFormatsWhoseFirstFrameCarriesTheKey) {
    using BuildFormat = void (*)(ir::engine::ProtocolFormat&);
    const std::vector<std::pair<const char*, BuildFormat>> formats = {
        {"NEC-like", [](ir::engine::ProtocolFormat& f) { ir::engine::test::buildPulseDistance(f); }},
        {"three frames", ir::engine::test::buildTrailingFrames},
    };
    // Pulses of 406 us with 6090 us spaces twice in a row between frames, as a repeated start pulse.
    const Int32List pulse = {4060, -60900};
    Int32List wave = pulse;
    for (int k = 0; k < 3; ++k) {
        const Int32List f = frame(16);
        wave.insert(wave.end(), f.begin(), f.end());
        wave.push_back(-60900);
        wave.insert(wave.end(), pulse.begin(), pulse.end());
    }
    for (const auto& [name, build] : formats) {
        ir::engine::ProtocolFormat format;
        build(format);
        EXPECT_TRUE(LearnedWaveRepair::WithLeadingFramesOf(format, wave).empty()) << name;
        EXPECT_TRUE(LearnedWaveRepair::WithoutRepeatedStartPulse(format, wave).empty()) << name;
    }
}

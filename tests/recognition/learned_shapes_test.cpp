// Learned codes as real learning leaves them, recognised with the shipped library: a key held
// while learning stops (the closing frame of a format that has one never comes), and signals of
// protocols the library lacks, which must not be read as a shipped format.

#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"
#include "recognition/ReceiverModel.h"
#include "recognition/SampleHalf.h"
#include "recognition/ShippedLibrary.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace ir::recognition {
namespace {

using engine::Int32List;

constexpr std::int32_t kFrameGapUs = 10000;
constexpr double kJitter = 0.04;
const std::filesystem::path kSource = IR_SOURCE_DIR;

class LearnedShapesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shipped_ = new ShippedLibrary;
        foreign_ = new ShippedLibrary;
        ASSERT_TRUE(shipped_->build(kSource / "data-src" / "protocols", buildError_)) << buildError_;
        ASSERT_TRUE(foreign_->build(kSource / "tests" / "recognition" / "foreign", buildError_))
            << buildError_;
    }
    static void TearDownTestSuite() {
        delete shipped_;
        delete foreign_;
    }
    void SetUp() override {
        ASSERT_FALSE(shipped_->library().empty()) << buildError_;
        ASSERT_FALSE(foreign_->library().empty()) << buildError_;
    }

    // repeats transmissions of the format's repeat section with these values, in us.
    static Int32List encodeUs(ShippedLibrary& from, const std::string& id, const Int32List& values,
                              std::int32_t repeats) {
        const std::int32_t index = engine::FindProtocolIn(from.library(), id);
        if (index < 0) return {};
        engine::FormatDecoder encoder;
        encoder.SetFormat(from.library()[static_cast<std::size_t>(index)].format.get());
        encoder.SetRepeatCount(repeats);
        encoder.SetValuesToggle(values, 0);
        return encoder.Encode().waveUs;
    }

    static ShippedLibrary* shipped_;
    static ShippedLibrary* foreign_;
    static std::string buildError_;
};
ShippedLibrary* LearnedShapesTest::shipped_ = nullptr;
ShippedLibrary* LearnedShapesTest::foreign_ = nullptr;
std::string LearnedShapesTest::buildError_;

// The wave without its last frame: up to the frame gap before it.
Int32List withoutLastFrame(Int32List waveUs) {
    while (!waveUs.empty() && waveUs.back() < 0)
        waveUs.pop_back();
    for (std::size_t i = waveUs.size(); i-- > 0;)
        if (waveUs[i] <= -kFrameGapUs)
            return Int32List(waveUs.begin(), waveUs.begin() + static_cast<std::ptrdiff_t>(i));
    return {};
}

struct ClosingFrameCase {
    const char* id;
    Int32List values;
    std::int32_t mostRepeats; // of the repeat section before the last frame
};

// The frames that came carry every parameter; the last one, which did not, repeats a fixed code
// (a closing frame) or copies, inverts or repeats a frame before it.
TEST_F(LearnedShapesTest, AKeyLearnedBeforeItsLastFrameIsRead) {
    const std::vector<ClosingFrameCase> cases = {
        {"PID0255", {0x3C, 0xA5}, 3},   // NRC17: F, D
        {"PID0280", {0x81, 0x2A}, 3},   // NRC16: F, D
        {"PID0256", {0x2D, 0x5}, 3},    // Blaupunkt: F, D
        {"PID0281", {0x5, 1, 0xA7}, 1}, // F12: D, S, F; the copy of the frame missing
        {"PID0238", {0x11, 0x5C}, 1},   // Sharp: D, F; first and inverted half, not the first again
    };
    std::uint32_t seed = 7;
    for (const ClosingFrameCase& c : cases) {
        for (std::int32_t repeats = 1; repeats <= c.mostRepeats; ++repeats) {
            const Int32List clean = withoutLastFrame(encodeUs(*shipped_, c.id, c.values, repeats));
            ASSERT_FALSE(clean.empty()) << c.id;
            for (const std::int32_t stretch : {0, 60, 110}) {
                ReceiverModel receiver(stretch, kJitter, seed++);
                const engine::RecognitionResults best =
                    shipped_->recognise(receiver.capture(clean), engine::kCarrierNotMeasured);
                const std::string label = std::string(c.id) + " x" + std::to_string(repeats) + " +" +
                                          std::to_string(stretch) + " us";
                ASSERT_EQ(best.size(), 1u) << label;
                EXPECT_EQ(best.front().protocolId, c.id) << label;
                Int32List read;
                for (const engine::UserParameter& p : best.front().parameters)
                    read.push_back(static_cast<std::int32_t>(p.value));
                EXPECT_EQ(read, c.values) << label;
            }
        }
    }
}

// A protocol the library lacks whose timing lies near shipped formats': Lumagen's data spaces
// (6 and 12 units of 416 us) against Pace MSS's leader (5 units of 630 us) and data, and its
// symbols, stretched by a receiver, within 25 % of Thomson7's (500, -2000 | 500, -4500). Thomson7's
// frames start 80 ms apart, 20 ms or more of silence after each; Lumagen's end in 10.8 ms. A single
// frame shows no gap and stays a Thomson7 reading with the stretched symbols.
TEST_F(LearnedShapesTest, AProtocolTheLibraryLacksIsNotReadAsAShippedOne) {
    std::uint32_t seed = 11;
    int asPace = 0;
    int withGapAsShipped = 0;
    int cases = 0;
    std::map<std::string, std::pair<int, int>> perHalf; // cases, read as a shipped format
    std::string readAs;
    for (std::int32_t device = 0; device < 16; device += 3) {
        for (std::int32_t function = 0; function < 128; function += 9) {
            const Int32List values = {device, (function + 1) & 1, function};
            for (const std::int32_t repeats : {1, 2}) {
                Int32List clean = encodeUs(*foreign_, "PID9001", values, repeats);
                for (const std::int32_t stretch : {0, 80}) {
                    ReceiverModel receiver(stretch, kJitter, seed++);
                    const engine::RecognitionResults best =
                        shipped_->recognise(receiver.capture(clean), 38400);
                    ++cases;
                    std::pair<int, int>& half =
                        perHalf[HalfOf("Lumagen " + std::to_string(device) + " " + std::to_string(function) +
                                       " x" + std::to_string(repeats) + " +" + std::to_string(stretch))];
                    ++half.first;
                    if (best.empty()) continue;
                    ++half.second;
                    if (best.front().protocolId == "PID0279") ++asPace;
                    if (repeats > 1) ++withGapAsShipped;
                    if (readAs.size() < 400)
                        readAs += " " + best.front().protocolId + " x" + std::to_string(repeats) + " +" +
                                  std::to_string(stretch);
                }
            }
        }
    }
    for (const auto& [half, counts] : perHalf)
        std::cout << "Lumagen, " << half << ": " << counts.second << " of " << counts.first
                  << " read as a shipped format\n";
    EXPECT_EQ(asPace, 0) << asPace << " of " << cases
                         << " Lumagen codes read as Pace MSS; all read as:" << readAs;
    EXPECT_EQ(withGapAsShipped, 0) << withGapAsShipped << " of " << cases
                                   << " Lumagen codes of two frames read as a shipped format; all read as:"
                                   << readAs;
}

struct PeriodGapCase {
    std::int32_t gapUs; // between the two frames
    bool readAsSent;    // recognised as the format and values, or not as that format
};

// Thomson7's frames start 80 ms apart: after its longest frame (12 digits of 5 ms and the stop
// mark) 19.5 ms of silence are left. A remote may keep a fixed gap instead and lenient gaps take a
// slower repeat, but frames that come well inside that lead-out are another remote's.
TEST_F(LearnedShapesTest, FramesOfAPeriodicFormatCloserThanItsPeriodAreAnotherRemotes) {
    const std::vector<PeriodGapCase> cases = {
        {32000, true}, // as sent: 80 ms less this frame's 48 ms
        {19500, true}, {17500, true}, {60000, true}, {12000, false}, {10700, false},
    };
    const Int32List values = {0x9, 0x5B}; // D, F
    for (const PeriodGapCase& c : cases) {
        Int32List wave = encodeUs(*shipped_, "PID0254", values, 2);
        std::size_t gaps = 0;
        for (std::size_t i = 0; i + 1 < wave.size(); ++i) {
            if (wave[i] > -kFrameGapUs) continue;
            EXPECT_EQ(wave[i], -32000);
            wave[i] = -c.gapUs;
            ++gaps;
        }
        ASSERT_EQ(gaps, 1u);
        ReceiverModel receiver(40, 0.02, 9);
        const engine::RecognitionResults best = shipped_->recognise(receiver.capture(wave), 33000);
        const std::string label = "gap of " + std::to_string(c.gapUs) + " us";
        if (!c.readAsSent) {
            EXPECT_TRUE(best.empty() || best.front().protocolId != "PID0254") << label;
            continue;
        }
        ASSERT_EQ(best.size(), 1u) << label;
        EXPECT_EQ(best.front().protocolId, "PID0254") << label;
        Int32List read;
        for (const engine::UserParameter& p : best.front().parameters)
            read.push_back(static_cast<std::int32_t>(p.value));
        EXPECT_EQ(read, values) << label;
    }
}

// A leader space that lies among a format's own data spaces tells that format from others only when
// it is held to the tolerance of a space: Pace MSS's 5-unit leader spaces sent as 8 units are
// another remote's code, whatever the long tolerance for leaders lets pass.
TEST_F(LearnedShapesTest, ALeaderAmongTheDataDurationsIsHeldToItsKindsTolerance) {
    constexpr std::int32_t kPaceLeaderSpaceUs = 3150;
    for (const std::int32_t sentUs : {4992, 5400}) {
        Int32List wave = encodeUs(*shipped_, "PID0279", {1, 0, 0x5A}, 1);
        ASSERT_GT(wave.size(), 4u);
        ASSERT_EQ(wave[1], -kPaceLeaderSpaceUs);
        ASSERT_EQ(wave[3], -kPaceLeaderSpaceUs);
        wave[1] = wave[3] = -sentUs;
        ReceiverModel receiver(0, 0.0, 1);
        const engine::RecognitionResults best = shipped_->recognise(receiver.capture(wave), 38000);
        EXPECT_TRUE(best.empty() || best.front().protocolId != "PID0279") << sentUs << " us read as Pace MSS";
    }
}

struct StretchCase {
    const char* id;
    const char* sameFirstFrame; // a format whose first frame is this one's: as right a reading
    Int32List values;
    std::int32_t stretchUs; // every mark longer and every space shorter by this
    std::int32_t carrierHz;
};

// A receiver that stretches marks far beyond the format's unit: the skew of the format's own unit
// is undone, not only that of the nearest unit another format sends.
TEST_F(LearnedShapesTest, MarksStretchedFarBeyondTheUnitAreMendedWithTheFormatsOwnUnit) {
    const std::vector<StretchCase> cases = {
        {"PID0279", "PID0279", {1, 0, 0x5A}, 250, 38000}, // Pace MSS: T, D, F; 630 us marks 40 % long
        {"PID0239", "PID0237", {0x13, 0xA6}, 150, 38000}, // Denon{1}: D, F; 264 us marks 57 % long
        {"PID0242", "PID0242", {0x9, 0x3C}, 200, 38700},  // RCA-38: D, F; 460 us marks 43 % long
    };
    for (const StretchCase& c : cases) {
        const Int32List clean = encodeUs(*shipped_, c.id, c.values, 1);
        ASSERT_FALSE(clean.empty()) << c.id;
        ReceiverModel receiver(c.stretchUs, 0.02, 5);
        const engine::RecognitionResults best = shipped_->recognise(receiver.capture(clean), c.carrierHz);
        ASSERT_EQ(best.size(), 1u) << c.id;
        EXPECT_TRUE(best.front().protocolId == c.id || best.front().protocolId == c.sameFirstFrame)
            << c.id << " read as " << best.front().protocolId;
        Int32List read;
        for (const engine::UserParameter& p : best.front().parameters)
            read.push_back(static_cast<std::int32_t>(p.value));
        EXPECT_EQ(read, c.values) << c.id;
    }
}

struct CutLeaderCase {
    const char* id;
    Int32List values;
    std::size_t position; // of the shortened duration
    std::int32_t sentUs;  // what is left of it
    bool readAsSent;      // recognised as the format and values, or not as that format
    std::int32_t repeats = 1;
    bool everyFrame = false;     // the duration at that position of every frame, not the first alone
    bool firstFrameOnly = false; // the first frame alone was sent
};

// A learner that starts late cuts the first mark short, to a quarter of it at worst; a later duration
// far short, or a cut mark that leaves another format's leader, is another signal, unless a later
// frame sends the format's own leader mark whole.
TEST_F(LearnedShapesTest, ALeaderCutShortByTheLearnerIsReadUnlessItIsAnotherFormatsLeader) {
    const std::vector<CutLeaderCase> cases = {
        {"PID0218", {0x5, 0x3C}, 0, 2592, true},  // Kathrein, 8640 us mark at 30 %
        {"PID0218", {0x9, 0xC3}, 0, 2246, true},  // at 26 %
        {"PID0235", {0x21, 0x7E}, 0, 3000, true}, // JVC, 8432 us mark at 36 %
        {"PID0218", {0x5, 0x3C}, 0, 4320, true},  // halved to a 4.5 ms leader; the repeat's whole
        {"PID0218", {0x5, 0x3C}, 1, 1728, false}, // Kathrein's leader space at 40 %
        {"PID0213", {0x12, 0x34, 0x56, 0x78}, 0, 4512, false}, // 48-bit NEC2 after Samsung's 4.5 ms leader
        {"PID0213", {0x12, 0x34, 0x56, 0x78}, 0, 4512, false, 2, true}, // each frame after one
        {"PID0235", {0x21, 0x7E}, 0, 4216, true, 3}, // JVC halved: no 4.5 ms format reads its frame
        // Halved to another format's leader, but no frame of that format starts the wave.
        {"PID0218", {0x5, 0x3C}, 0, 4320, true, 1, false, true}, // Kathrein's first frame alone
        {"PID0218", {0xE, 0x81}, 0, 4500, true, 1, false, true}, // at NEC's 4.5 ms leader
        {"PID0276", {0x6, 0xA5}, 0, 9016, true, 1, false, true}, // RCA-38(Old) at 49 %: JVC's leader
        {"PID0276", {0x6, 0xA5}, 0, 9016, true, 2},              // and with its repeat frames
    };
    for (const CutLeaderCase& c : cases) {
        Int32List wave = encodeUs(*shipped_, c.id, c.values, c.repeats);
        if (c.firstFrameOnly) {
            const auto gap =
                std::find_if(wave.begin() + 1, wave.end(), [](std::int32_t d) { return d <= -kFrameGapUs; });
            wave.erase(gap, wave.end());
        }
        ASSERT_GT(wave.size(), c.position + 1) << c.id;
        for (std::size_t i = 0; i < wave.size(); ++i) {
            const bool frameStart = i == 0 || wave[i - 1] <= -kFrameGapUs;
            if (!frameStart || (i > 0 && !c.everyFrame) || i + c.position >= wave.size()) continue;
            wave[i + c.position] = wave[i + c.position] > 0 ? c.sentUs : -c.sentUs;
        }
        ReceiverModel receiver(40, 0.02, 3);
        const engine::RecognitionResults best =
            shipped_->recognise(receiver.capture(wave), engine::kCarrierNotMeasured);
        const std::string label =
            std::string(c.id) + " at " + std::to_string(c.position) + ": " + std::to_string(c.sentUs);
        if (!c.readAsSent) {
            EXPECT_TRUE(best.empty() || best.front().protocolId != c.id) << label;
            continue;
        }
        ASSERT_EQ(best.size(), 1u) << label;
        EXPECT_EQ(best.front().protocolId, c.id) << label;
        Int32List read;
        for (const engine::UserParameter& p : best.front().parameters)
            read.push_back(static_cast<std::int32_t>(p.value));
        EXPECT_EQ(read, c.values) << label;
    }
}

// A learner that starts inside the first half of Sharp or Denon leaves a fragment, the inverted
// half and then whole transmissions: read from the first whole transmission.
TEST_F(LearnedShapesTest, AnAlternatingPressLearnedFromInsideItsFirstHalfIsRead) {
    struct HalfCase {
        const char* id;
        Int32List values;
    };
    const std::vector<HalfCase> cases = {
        {"PID0238", {0x11, 0x5A}}, // Sharp: D, F
        {"PID0238", {0x3, 0xC4}},
        {"PID0237", {0x2, 0x3C}}, // Denon: D, F
        {"PID0237", {0x1D, 0x81}},
    };
    for (const HalfCase& c : cases)
        for (const std::int32_t repeats : {2, 3})
            for (const std::size_t missed : {4u, 10u, 20u}) {
                const Int32List sent = encodeUs(*shipped_, c.id, c.values, repeats);
                ASSERT_GT(sent.size(), missed) << c.id;
                const Int32List recorded(sent.begin() + static_cast<std::ptrdiff_t>(missed), sent.end());
                ReceiverModel receiver(40, 0.02, 13);
                const engine::RecognitionResults best =
                    shipped_->recognise(receiver.capture(recorded), engine::kCarrierNotMeasured);
                const std::string label = std::string(c.id) + " x" + std::to_string(repeats) + ", first " +
                                          std::to_string(missed) + " durations missed";
                ASSERT_EQ(best.size(), 1u) << label;
                EXPECT_EQ(best.front().protocolId, c.id) << label;
                Int32List read;
                for (const engine::UserParameter& p : best.front().parameters)
                    read.push_back(static_cast<std::int32_t>(p.value));
                EXPECT_EQ(read, c.values) << label;
            }
}

// A learner that starts after the fixed start frame of NRC17 or Blaupunkt holds the key's frames
// alone (and the end frame, when the press was whole): read as the format with its values.
TEST_F(LearnedShapesTest, AKeysFramesLearnedWithoutTheirStartFrameAreRead) {
    struct BodyCase {
        const char* id;
        Int32List values;
    };
    const std::vector<BodyCase> cases = {
        {"PID0255", {0x3C, 0x12}}, // NRC17: F, D
        {"PID0255", {0xA5, 0x81}},
        {"PID0256", {0x2B, 0x5}}, // Blaupunkt: F, D
        {"PID0256", {0x11, 0x2}},
    };
    for (const BodyCase& c : cases)
        for (const std::int32_t repeats : {1, 2, 3})
            for (const bool endFrame : {true, false}) {
                Int32List wave = encodeUs(*shipped_, c.id, c.values, repeats);
                const auto startGap = std::find_if(wave.begin() + 1, wave.end(),
                                                   [](std::int32_t d) { return d <= -kFrameGapUs; });
                ASSERT_NE(startGap, wave.end()) << c.id;
                wave.erase(wave.begin(), startGap + 1);
                if (!endFrame) {
                    while (!wave.empty() && wave.back() < 0)
                        wave.pop_back();
                    const auto lastGap = std::find_if(wave.rbegin(), wave.rend(),
                                                      [](std::int32_t d) { return d <= -kFrameGapUs; });
                    wave.erase(lastGap.base() - 1, wave.end());
                }
                ReceiverModel receiver(40, 0.02, 11);
                const engine::RecognitionResults best =
                    shipped_->recognise(receiver.capture(wave), engine::kCarrierNotMeasured);
                const std::string label = std::string(c.id) + " x" + std::to_string(repeats) +
                                          (endFrame ? " with its end frame" : " without its end frame");
                ASSERT_EQ(best.size(), 1u) << label;
                EXPECT_EQ(best.front().protocolId, c.id) << label;
                Int32List read;
                for (const engine::UserParameter& p : best.front().parameters)
                    read.push_back(static_cast<std::int32_t>(p.value));
                EXPECT_EQ(read, c.values) << label;
            }
}

} // namespace
} // namespace ir::recognition

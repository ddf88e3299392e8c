// Recognition of every shipped format through a modelled receiver: marks stretched by 0 to 100 us
// and spaces shortened alike, +-5 % jitter on every duration, as 1 to 3 repeats, a single frame
// and transmissions followed by a fragment of the next one. A case counts as right when the best
// result is the format with the values sent, or another format that sends the very same first
// frame (within 1 %: formats that differ only in their repeats). The test prints the rate per
// format and holds each format to its floor.

#include "engine/DigitHelpers.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"
#include "engine/IrTypes.h"
#include "recognition/ReceiverModel.h"
#include "recognition/SampleHalf.h"
#include "recognition/ShippedLibrary.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ir::recognition {
namespace {

using engine::Int32List;

// Spaces this long end a frame.
constexpr std::int32_t kFrameGapUs = 10000;
constexpr int kValueSets = 3;
constexpr int kStretchDraws = 2;
constexpr double kJitter = 0.05;

enum class Shape { OneRepeat, TwoRepeats, ThreeRepeats, SingleFrame, TrailingFragment };
const std::vector<std::pair<Shape, const char*>> kShapes = {
    {Shape::OneRepeat, "1 repeat"},        {Shape::TwoRepeats, "2 repeats"},
    {Shape::ThreeRepeats, "3 repeats"},    {Shape::SingleFrame, "single frame"},
    {Shape::TrailingFragment, "fragment"},
};

// Right cases in percent each format keeps at least (its rate now, rounded down to ten). Flash
// 7+5 bits and Elan are read by nothing yet and hold no floor; nor do Jerrold (unmodulated: read
// only from a capture measured without carrier, these are not measured) and XMP (sixteen spaces
// 136 us apart: 5 % jitter makes a digit its neighbour, which its checks refuse). Emerson's frame
// is ScAtl-6's with a unit 3 % longer at another carrier: with the carrier not measured, jitter
// decides some of them.
const std::map<std::string, int> kFloorPercent = {
    {"PID0003", 100}, {"PID0045", 100}, {"PID0047", 100}, {"PID0051", 100}, {"PID0060", 100},
    {"PID0176", 100}, {"PID0200", 100}, {"PID0201", 100}, {"PID0202", 100}, {"PID0203", 100},
    {"PID0204", 100}, {"PID0205", 100}, {"PID0206", 100}, {"PID0207", 100}, {"PID0208", 100},
    {"PID0209", 100}, {"PID0210", 100}, {"PID0211", 100}, {"PID0212", 100}, {"PID0213", 100},
    {"PID0214", 100}, {"PID0215", 100}, {"PID0216", 100}, {"PID0217", 100}, {"PID0218", 100},
    {"PID0219", 100}, {"PID0220", 100}, {"PID0221", 100}, {"PID0222", 100}, {"PID0223", 100},
    {"PID0224", 100}, {"PID0225", 100}, {"PID0226", 100}, {"PID0227", 100}, {"PID0228", 100},
    {"PID0229", 100}, {"PID0230", 100}, {"PID0231", 100}, {"PID0232", 100}, {"PID0233", 100},
    {"PID0234", 100}, {"PID0235", 100}, {"PID0236", 100}, {"PID0237", 100}, {"PID0238", 100},
    {"PID0239", 100}, {"PID0240", 100}, {"PID0241", 80},  {"PID0242", 80},  {"PID0243", 100},
    {"PID0244", 100}, {"PID0245", 100}, {"PID0246", 80},  {"PID0247", 100}, {"PID0248", 100},
    {"PID0249", 100}, {"PID0250", 100}, {"PID0251", 100}, {"PID0252", 100}, {"PID0253", 100},
    {"PID0254", 100}, {"PID0255", 80},  {"PID0256", 80},  {"PID0257", 100}, {"PID0258", 100},
    {"PID0259", 100}, {"PID0260", 80},  {"PID0261", 100}, {"PID0262", 100}, {"PID0263", 100},
    {"PID0264", 100}, {"PID0266", 100}, {"PID0267", 100}, {"PID0268", 100}, {"PID0269", 100},
    {"PID0270", 100}, {"PID0271", 100}, {"PID0272", 100}, {"PID0273", 100}, {"PID0274", 100},
    {"PID0275", 100}, {"PID0276", 80},  {"PID0277", 100}, {"PID0278", 80},  {"PID0279", 100},
    {"PID0280", 80},  {"PID0281", 100}, {"PID0282", 100}, {"PID0283", 80},  {"PID0292", 100},
    {"PID0295", 100}, {"PID0338", 100}, {"PID6667", 100}};

Int32List encodeUs(engine::ProtocolFormat& format, const Int32List& values, std::int32_t repeats) {
    engine::FormatDecoder encoder;
    encoder.SetFormat(&format);
    encoder.SetRepeatCount(repeats);
    encoder.SetValuesToggle(values, 0);
    return encoder.Encode().waveUs;
}

// The wave up to its first frame gap, without it.
Int32List firstFrame(const Int32List& waveUs) {
    Int32List frame;
    for (std::size_t i = 0; i < waveUs.size(); ++i) {
        if (waveUs[i] <= -kFrameGapUs && i > 0) break;
        frame.push_back(waveUs[i]);
    }
    while (!frame.empty() && frame.back() < 0)
        frame.pop_back();
    return frame;
}

bool sameFrame(const Int32List& a, const Int32List& b, std::int64_t perMille = 40) {
    if (a.size() != b.size() || a.empty()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::int64_t x = a[i];
        const std::int64_t y = b[i];
        if ((x > 0) != (y > 0)) return false;
        if (std::llabs(x - y) > std::max<std::int64_t>(perMille / 2, std::llabs(y) * perMille / 1000))
            return false;
    }
    return true;
}

Int32List shapeWave(engine::ProtocolFormat& format, const Int32List& values, Shape shape) {
    switch (shape) {
    case Shape::OneRepeat:
        return encodeUs(format, values, 1);
    case Shape::TwoRepeats:
        return encodeUs(format, values, 2);
    case Shape::ThreeRepeats:
        return encodeUs(format, values, 3);
    case Shape::SingleFrame:
        return firstFrame(encodeUs(format, values, 1));
    case Shape::TrailingFragment: {
        Int32List wave = encodeUs(format, values, 1);
        if (!wave.empty() && wave.back() > 0) wave.push_back(-2 * kFrameGapUs);
        const Int32List frame = firstFrame(wave);
        std::size_t keep = frame.size() / 2;
        if (keep % 2 == 0) ++keep; // ends with a mark
        wave.insert(wave.end(), frame.begin(),
                    frame.begin() + static_cast<std::ptrdiff_t>(std::min(keep, frame.size())));
        return wave;
    }
    }
    return {};
}

struct FormatRate {
    std::string description;
    int cases = 0;
    int right = 0;
    int wrong = 0;
    int sameFrame = 0;
};

class ReceiverDistortionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shipped_ = new ShippedLibrary;
        ASSERT_TRUE(
            shipped_->build(std::filesystem::path(IR_SOURCE_DIR) / "data-src" / "protocols", buildError_))
            << buildError_;
    }
    static void TearDownTestSuite() { delete shipped_; }

    static ShippedLibrary* shipped_;
    static std::string buildError_;
};
ShippedLibrary* ReceiverDistortionTest::shipped_ = nullptr;
std::string ReceiverDistortionTest::buildError_;

TEST_F(ReceiverDistortionTest, EveryFormatIsRecognisedThroughAReceiver) {
    engine::ProtocolList& library = shipped_->library();
    ASSERT_FALSE(library.empty()) << buildError_;
    std::map<std::string, FormatRate> rates;
    std::vector<std::string> order;
    std::map<std::string, std::pair<int, int>> perShape;
    std::map<std::string, FormatRate> perHalf;
    std::ostringstream wrongCases;
    std::uint32_t seed = 1;
    for (engine::LibraryEntry& entry : library) {
        engine::ProtocolFormat& format = *entry.format;
        const std::string id = format.root().protocol().protocolId;
        FormatRate& rate = rates[id];
        rate.description = format.root().protocol().description;
        order.push_back(id);
        const engine::UserParameters params = engine::GetTrueParams(format, false);
        for (int set = 0; set < kValueSets; ++set) {
            Int32List values;
            for (const engine::UserParameter& p : params) {
                const std::int64_t top =
                    engine::MaxDigitValue(p.digitCount, p.digitBase > 1 ? p.digitBase : 2);
                const std::uint64_t draw = (seed++ * 2654435761u) ^ (static_cast<std::uint64_t>(set) << 7);
                values.push_back(static_cast<std::int32_t>(draw % static_cast<std::uint64_t>(top + 1)));
            }
            const Int32List ownFrame = firstFrame(encodeUs(format, values, 1));
            for (const auto& [shape, shapeName] : kShapes) {
                const Int32List clean = shapeWave(format, values, shape);
                for (int draw = 0; draw < kStretchDraws; ++draw) {
                    const std::int32_t stretch = static_cast<std::int32_t>((seed * 37u + draw * 53u) % 101u);
                    ReceiverModel receiver(stretch, kJitter, seed++);
                    const Int32List capture = receiver.capture(clean);
                    if (capture.size() < 2) continue;
                    const engine::RecognitionResults best =
                        shipped_->recognise(capture, engine::kCarrierNotMeasured);
                    bool right = false;
                    if (!best.empty()) {
                        const engine::RecognitionResult& r = best.front();
                        Int32List pickedValues;
                        for (const engine::UserParameter& p : r.parameters)
                            pickedValues.push_back(static_cast<std::int32_t>(p.value));
                        engine::ProtocolFormat& picked =
                            *library[static_cast<std::size_t>(r.libIndex)].format;
                        right = (r.protocolId == id && pickedValues == values) ||
                                sameFrame(firstFrame(encodeUs(picked, pickedValues, 1)), ownFrame, 10);
                        if (!right) {
                            const bool sameSignal =
                                sameFrame(firstFrame(encodeUs(picked, pickedValues, 1)), ownFrame);
                            (sameSignal ? rate.sameFrame : rate.wrong) += 1;
                            wrongCases << "  " << id << " " << shapeName << " +" << stretch << " us -> "
                                       << r.protocolId << (sameSignal ? " (same first frame)" : "") << "\n";
                        }
                    }
                    ++rate.cases;
                    rate.right += right ? 1 : 0;
                    ++perShape[shapeName].first;
                    perShape[shapeName].second += right ? 1 : 0;
                    FormatRate& half = perHalf[HalfOf(id + " " + shapeName + " " + std::to_string(set) + " " +
                                                      std::to_string(draw))];
                    ++half.cases;
                    half.right += right ? 1 : 0;
                    half.wrong += !right && !best.empty() ? 1 : 0;
                }
            }
        }
    }

    std::ostringstream table;
    table << "| format | description | cases | right | wrong |\n|---|---|---|---|---|\n";
    int cases = 0;
    int right = 0;
    for (const std::string& id : order) {
        const FormatRate& rate = rates[id];
        cases += rate.cases;
        right += rate.right;
        table << "| " << id << " | " << rate.description << " | " << rate.cases << " | " << rate.right << " ("
              << std::fixed << std::setprecision(0) << (rate.cases ? 100.0 * rate.right / rate.cases : 0.0)
              << " %) | " << rate.wrong << " |\n";
        const auto floor = kFloorPercent.find(id);
        if (floor != kFloorPercent.end())
            EXPECT_GE(100 * rate.right, floor->second * rate.cases) << id << " below its floor";
    }
    table << "| **all** | | " << cases << " | " << right << " (" << std::fixed << std::setprecision(1)
          << (cases ? 100.0 * right / cases : 0.0) << " %) | |\n\n| shape | cases | right |\n|---|---|---|\n";
    for (const auto& [shape, counts] : perShape)
        table << "| " << shape << " | " << counts.first << " | " << counts.second << " |\n";
    table << "\n| half | cases | right | wrong |\n|---|---|---|---|\n";
    for (const auto& [half, rate] : perHalf)
        table << "| " << half << " | " << rate.cases << " | " << rate.right << " | " << rate.wrong << " |\n";
    std::cout << "\n" << table.str() << "\nWrong picks:\n" << wrongCases.str();
}

// A receiver that stretches marks by 90-100 us (and shortens spaces by less) pushes Kathrein's
// marks past the tightest tolerance, while Dgtec, whose unit is 20 us longer and whose first frame
// sends the same bits (D:4,~D:4 as its D:8), still reads it there: the format that checks the
// device's inverse as well is the reading.
TEST_F(ReceiverDistortionTest, AStretchedFirstFrameIsReadAsTheFormatThatChecksMore) {
    engine::ProtocolList& library = shipped_->library();
    const std::int32_t index = engine::FindProtocolIn(library, "PID0218");
    ASSERT_GE(index, 0);
    engine::ProtocolFormat& kathrein = *library[static_cast<std::size_t>(index)].format;
    for (const Int32List& values : {Int32List{7, 66}, Int32List{0, 0}, Int32List{15, 255}, Int32List{3, 129}})
        for (const auto& [markUs, spaceUs] : {std::pair{90, 0}, std::pair{90, 40}, std::pair{100, 60}}) {
            Int32List capture;
            for (const std::int32_t d : firstFrame(encodeUs(kathrein, values, 1)))
                capture.push_back(10 * (d > 0 ? d + markUs : d + spaceUs));
            const engine::RecognitionResults best = shipped_->recognise(capture, engine::kCarrierNotMeasured);
            ASSERT_EQ(best.size(), 1u) << "D=" << values[0] << " F=" << values[1] << " +" << markUs;
            Int32List read;
            for (const engine::UserParameter& p : best.front().parameters)
                read.push_back(static_cast<std::int32_t>(p.value));
            EXPECT_EQ(best.front().protocolId, "PID0218") << "+" << markUs << " -" << spaceUs << " us";
            EXPECT_EQ(read, values) << best.front().protocolId << " +" << markUs << " -" << spaceUs << " us";
        }
}

// Receivers that switch off late stretch marks past the model's 100 us: 200 us over short units
// (RECS80's 158 us, Denon's and Sharp's 264, Mitsubishi's 300) is still a stretch to undo. Read as
// the format sent, or one that sends the very same first frame (Denon{1} as Denon). (Mitsubishi's
// marks 230 us long are JVC's unit, and are read as JVC.)
TEST_F(ReceiverDistortionTest, MarksStretchedFarPastTheirUnitAreRead) {
    engine::ProtocolList& library = shipped_->library();
    struct Case {
        const char* protocolId;
        Int32List values;
    };
    const std::vector<Case> cases = {{"PID0258", {3, 21}},  {"PID0258", {7, 0}},   {"PID0292", {77, 200}},
                                     {"PID0292", {0, 255}}, {"PID0239", {12, 57}}, {"PID0239", {31, 0}},
                                     {"PID0242", {5, 130}}, {"PID0242", {15, 1}},  {"PID0240", {12, 57}},
                                     {"PID0240", {0, 255}}};
    std::uint32_t seed = 41;
    for (const Case& c : cases) {
        const std::int32_t index = engine::FindProtocolIn(library, c.protocolId);
        ASSERT_GE(index, 0) << c.protocolId;
        engine::ProtocolFormat& format = *library[static_cast<std::size_t>(index)].format;
        const Int32List ownFrame = firstFrame(encodeUs(format, c.values, 1));
        for (const Shape shape : {Shape::SingleFrame, Shape::TwoRepeats})
            for (const std::int32_t stretch : {170, 200}) {
                ReceiverModel receiver(stretch, 0.03, seed++);
                const engine::RecognitionResults best = shipped_->recognise(
                    receiver.capture(shapeWave(format, c.values, shape)), engine::kCarrierNotMeasured);
                const std::string label = std::string(c.protocolId) +
                                          (shape == Shape::SingleFrame ? " single frame +" : " 2 repeats +") +
                                          std::to_string(stretch) + " us";
                ASSERT_EQ(best.size(), 1u) << label;
                Int32List read;
                for (const engine::UserParameter& p : best.front().parameters)
                    read.push_back(static_cast<std::int32_t>(p.value));
                engine::ProtocolFormat& picked =
                    *library[static_cast<std::size_t>(best.front().libIndex)].format;
                EXPECT_TRUE((best.front().protocolId == c.protocolId && read == c.values) ||
                            sameFrame(firstFrame(encodeUs(picked, read, 1)), ownFrame, 10))
                    << label << " -> " << best.front().protocolId;
            }
    }
}

} // namespace
} // namespace ir::recognition

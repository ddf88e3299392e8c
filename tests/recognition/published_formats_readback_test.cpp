// Formats added from published definitions (Jerrold, XMP), the second halves of Sharp and Denon
// read alone, and published transmissions that must not be read as another format or key (a fixed
// start frame alone, Kathrein stretched, RECS80 without carrier). Each published transmission is
// written out here from its definition, not taken from the format: the format must send exactly
// it, and a learned press of it (through a receiver that stretches marks) must be read as the
// protocol with the stated values.

#include "engine/IrTypes.h"
#include "recognition/ReceiverModel.h"
#include "recognition/ShippedLibrary.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ir::recognition {
namespace {

using engine::Int32List;
using Values = std::vector<std::int32_t>;

std::string joined(const Values& v) {
    std::ostringstream out;
    for (std::size_t i = 0; i < v.size(); ++i)
        out << (i ? " " : "") << v[i];
    return out.str();
}

// Pulse distance, one mark and the space of each digit value; base 2^bitsPerDigit.
void digits(Int32List& us, std::uint32_t value, int count, int bitsPerDigit, bool msbFirst,
            std::int32_t markUs, const std::vector<std::int32_t>& spaceUs) {
    const std::uint32_t mask = (1u << bitsPerDigit) - 1;
    for (int i = 0; i < count; ++i) {
        const int digit = msbFirst ? count - 1 - i : i;
        us.push_back(markUs);
        us.push_back(-spaceUs[(value >> (digit * bitsPerDigit)) & mask]);
    }
}

// {0k,44}<1,-7.5m|1,-11.5m>(F:5,1,-23.5m)*
Int32List jerrold(const Values& v, int frames) {
    Int32List us;
    for (int k = 0; k < frames; ++k) {
        digits(us, static_cast<std::uint32_t>(v[0]), 5, 1, false, 44, {7500, 11500});
        us.push_back(44);
        us.push_back(-23500);
    }
    return us;
}

// {38k,136,msb}<210u,-760u|...|210u,-2800u>([T=0][T=8],S:4:4,C1:4,S:4,15:4,OEM:8,D:8,210u,-13.8m,
// S:4:4,C2:4,T:4,S:4,F:16,210u,-80.4m)+ with C1=-(S+S::4+15+OEM+OEM::4+D+D::4),
// C2=-(S+S::4+T+F+F::4+F::8+F::12). Values: S, OEM, D, F.
Int32List xmp(const Values& v, int frames) {
    std::vector<std::int32_t> spaces;
    for (int i = 0; i < 16; ++i)
        spaces.push_back(i == 5 ? 1449 : 760 + 136 * i);
    const auto s = static_cast<std::uint32_t>(v[0]);
    const auto oem = static_cast<std::uint32_t>(v[1]);
    const auto d = static_cast<std::uint32_t>(v[2]);
    const auto f = static_cast<std::uint32_t>(v[3]);
    const auto nibbles = [](std::uint32_t x, int n) {
        std::uint32_t sum = 0;
        for (int i = 0; i < n; ++i)
            sum += (x >> (4 * i)) & 15u;
        return sum;
    };
    Int32List us;
    for (int k = 0; k < frames; ++k) {
        const std::uint32_t t = k == 0 ? 0 : 8;
        const std::uint32_t c1 = (0u - (nibbles(s, 2) + 15 + nibbles(oem, 2) + nibbles(d, 2))) & 15u;
        const std::uint32_t c2 = (0u - (nibbles(s, 2) + t + nibbles(f, 4))) & 15u;
        const std::uint32_t first = (s >> 4) << 28 | c1 << 24 | (s & 15u) << 20 | 15u << 16 | oem << 8 | d;
        const std::uint32_t second = (s >> 4) << 28 | c2 << 24 | t << 20 | (s & 15u) << 16 | f;
        digits(us, first, 8, 4, true, 210, spaces);
        us.push_back(210);
        us.push_back(-13800);
        digits(us, second, 8, 4, true, 210, spaces);
        us.push_back(210);
        us.push_back(-80400);
    }
    return us;
}

// Biphase digits <-1,1|1,-1> of `unit` us, least significant first, the leader before them; same
// signs merged as a receiver gives them.
Int32List biphase(Int32List us, std::uint32_t value, int count, std::int32_t unit) {
    for (int i = 0; i < count; ++i) {
        const bool one = (value >> i & 1u) != 0;
        for (const std::int32_t d : {one ? unit : -unit, one ? -unit : unit}) {
            if (!us.empty() && (us.back() > 0) == (d > 0))
                us.back() += d;
            else
                us.push_back(d);
        }
    }
    while (!us.empty() && us.back() < 0)
        us.pop_back();
    return us;
}

// {38k,540}<1,-1|1,-3>(16,-8,D:4,~D:4,F:8,~F:8,1,^105m,...): the first frame, its marks stretched
// by a receiver that leaves the spaces as sent.
Int32List kathreinFirstFrame(const Values& v, std::int32_t markStretchUs) {
    Int32List us = {16 * 540, -8 * 540};
    const auto d = static_cast<std::uint32_t>(v[0]);
    const auto f = static_cast<std::uint32_t>(v[1]);
    digits(us, d | (~d & 15u) << 4 | f << 8 | (~f & 255u) << 16, 24, 1, false, 540, {540, 1620});
    us.push_back(540);
    for (std::int32_t& x : us)
        if (x > 0) x += markStretchUs;
    return us;
}

// {38k,158,msb}<1,-31|1,-47>(1:1,T:1,D:3,F:6,1,-45m)*
Int32List recs80(const Values& v, int frames) {
    Int32List us;
    const auto t = static_cast<std::uint32_t>(v[0]);
    const auto d = static_cast<std::uint32_t>(v[1]);
    const auto f = static_cast<std::uint32_t>(v[2]);
    for (int k = 0; k < frames; ++k) {
        digits(us, 1u << 10 | t << 9 | d << 6 | f, 11, 1, true, 158, {31 * 158, 47 * 158});
        us.push_back(158);
        us.push_back(-45000);
    }
    return us;
}

struct Published {
    const char* name;
    const char* protocolId;
    std::int32_t carrierHz;
    std::function<Int32List(const Values&, int)> transmission;
    // Frames one transmission of the format holds.
    int framesSent;
    // Receiver mark stretches a learned press is read with (us), and the jitter: XMP's spaces lie
    // 136 us apart, up to 2.8 ms long.
    std::vector<std::int32_t> stretches;
    double jitter;
    std::vector<Values> values;
    // The values as published and as the format states them.
    std::function<Values(const Values&)> formatValues;
};

const std::vector<Published>& formats() {
    static const std::vector<Published> table = {
        {"Jerrold",
         "PID0284",
         0,
         jerrold,
         1,
         {0, 50, 100},
         0.03,
         {{0}, {31}, {1}, {16}, {21}},
         [](const Values& v) { return v; }},
        {"XMP",
         "PID0285",
         38000,
         xmp,
         2,
         {0, 30, 60},
         0.01,
         {{0, 68, 0, 0}, {255, 68, 255, 65535}, {0x12, 68, 0x3C, 0x4D2E}, {0x9A, 0x11, 0x80, 0x0001}},
         [](const Values& v) {
             return Values{v[0] >> 4, v[0] & 15, v[1], v[2], v[3]};
         }},
    };
    return table;
}

class PublishedFormatsReadbackTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shipped_ = new ShippedLibrary;
        ASSERT_TRUE(shipped_->build(std::filesystem::path(IR_SOURCE_DIR) / "data-src" / "protocols", error_))
            << error_;
    }
    static void TearDownTestSuite() { delete shipped_; }

    static Values read(const engine::RecognitionResults& best) {
        Values got;
        if (!best.empty())
            for (const auto& param : best.front().parameters)
                got.push_back(static_cast<std::int32_t>(param.value));
        return got;
    }

    static ShippedLibrary* shipped_;
    static std::string error_;
};
ShippedLibrary* PublishedFormatsReadbackTest::shipped_ = nullptr;
std::string PublishedFormatsReadbackTest::error_;

TEST_F(PublishedFormatsReadbackTest, EachFormatSendsThePublishedTransmission) {
    for (const Published& p : formats()) {
        for (const Values& values : p.values) {
            Int32List published;
            for (const std::int32_t d : p.transmission(values, p.framesSent))
                published.push_back(10 * d);
            Int32List sent;
            std::int32_t carrierHz = -1;
            ASSERT_TRUE(shipped_->encode(p.protocolId, p.formatValues(values), sent, carrierHz)) << p.name;
            EXPECT_EQ(sent, published) << p.name << " values " << joined(values);
            EXPECT_EQ(carrierHz, p.carrierHz) << p.name;
        }
    }
}

TEST_F(PublishedFormatsReadbackTest, LearnedPressesAreReadAsTheProtocolWithItsValues) {
    std::uint32_t seed = 11;
    for (const Published& p : formats()) {
        for (const Values& values : p.values) {
            for (const int frames : {1, 2, 3}) {
                for (const std::int32_t stretch : p.stretches) {
                    ReceiverModel receiver(stretch, p.jitter, seed++);
                    const engine::RecognitionResults best =
                        shipped_->recognise(receiver.capture(p.transmission(values, frames)), p.carrierHz);
                    const std::string label = std::string(p.name) + " values " + joined(values) + ", " +
                                              std::to_string(frames) + " frames, +" + std::to_string(stretch);
                    ASSERT_EQ(best.size(), 1u) << label;
                    EXPECT_EQ(best.front().protocolId, p.protocolId) << label;
                    EXPECT_EQ(read(best), p.formatValues(values)) << label;
                }
            }
        }
    }
}

// {38k,264}<1,-3|1,-7>: Denon's halves are (D:5,F:8,0:2,1,-165) and (D:5,~F:8,3:2,1,-165), Sharp's
// (D:5,F:8,1:2,1,^67m) and (D:5,~F:8,2:2,1,^67m). A learner that missed the first half and stopped
// after the second holds that half alone (Denon{2}, Sharp{2}): read as the protocol, with the
// function uninverted.
TEST_F(PublishedFormatsReadbackTest, TheInvertedHalfAloneIsReadWithTheFunction) {
    struct Case {
        const char* protocolId;
        std::uint32_t extension;
        bool fillsPeriod;
    };
    std::uint32_t seed = 17;
    for (const Case& c : {Case{"PID0237", 3, false}, Case{"PID0238", 2, true}}) {
        for (const Values& values :
             {Values{0, 0}, Values{31, 255}, Values{1, 128}, Values{12, 57}, Values{7, 3}}) {
            Int32List half;
            const auto d = static_cast<std::uint32_t>(values[0]);
            const auto f = static_cast<std::uint32_t>(~values[1] & 255);
            digits(half, d | f << 5 | c.extension << 13, 15, 1, false, 264, {792, 1848});
            half.push_back(264);
            std::int64_t length = 0;
            for (const std::int32_t x : half)
                length += x < 0 ? -x : x;
            half.push_back(c.fillsPeriod ? static_cast<std::int32_t>(length - 67000) : -165 * 264);
            for (const std::int32_t stretch : {0, 60}) {
                ReceiverModel receiver(stretch, 0.03, seed++);
                const engine::RecognitionResults best = shipped_->recognise(receiver.capture(half), 38000);
                const std::string label =
                    std::string(c.protocolId) + " values " + joined(values) + ", +" + std::to_string(stretch);
                ASSERT_EQ(best.size(), 1u) << label;
                EXPECT_EQ(best.front().protocolId, c.protocolId) << label;
                EXPECT_EQ(read(best), values) << label;
            }
        }
    }
}

// {58k,460,msb}<1,-2|1,-4>(8,-8,D:4,F:8,~D:4,~F:8,1,-16)*, RCA-38 the same at 38.7k: frames 7.4 ms
// apart, closer than a frame gap. A learner that started inside the first frame holds a piece of
// it, then whole frames: read from those.
TEST_F(PublishedFormatsReadbackTest, RcaWhoseFirstFrameTheLearnerMissedTheStartOfIsRead) {
    const auto rca = [](const Values& v, int frames) {
        Int32List us;
        const auto d = static_cast<std::uint32_t>(v[0]);
        const auto f = static_cast<std::uint32_t>(v[1]);
        for (int k = 0; k < frames; ++k) {
            us.push_back(8 * 460);
            us.push_back(-8 * 460);
            digits(us, d << 20 | f << 12 | (~d & 15u) << 8 | (~f & 255u), 24, 1, true, 460, {920, 1840});
            us.push_back(460);
            us.push_back(-16 * 460);
        }
        return us;
    };
    std::uint32_t seed = 23;
    for (const auto& [protocolId, carrierHz] : {std::pair{"PID0241", 58000}, std::pair{"PID0242", 38700}}) {
        for (const Values& values : {Values{0, 0}, Values{15, 255}, Values{5, 130}, Values{10, 17}}) {
            for (const int frames : {3, 4}) {
                const Int32List sent = rca(values, frames);
                // Each cut starts the capture at a mark inside the first frame.
                for (const std::size_t missed : {2u, 10u, 30u, 48u}) {
                    const Int32List recorded(sent.begin() + static_cast<std::ptrdiff_t>(missed), sent.end());
                    for (const std::int32_t stretch : {0, 60}) {
                        ReceiverModel receiver(stretch, 0.03, seed++);
                        const engine::RecognitionResults best =
                            shipped_->recognise(receiver.capture(recorded), carrierHz);
                        const std::string label = std::string(protocolId) + " values " + joined(values) +
                                                  ", " + std::to_string(frames) + " frames, first " +
                                                  std::to_string(missed) + " durations missed, +" +
                                                  std::to_string(stretch);
                        ASSERT_EQ(best.size(), 1u) << label;
                        EXPECT_EQ(best.front().protocolId, protocolId) << label;
                        EXPECT_EQ(read(best), values) << label;
                    }
                }
            }
        }
    }
}

// A learner that caught only the fixed start frame of a format that sends one before the key's
// frames (NRC17's 1,-5,1:1,254:8,255:8, Blaupunkt's 1,-5,1023:10) holds no key.
TEST_F(PublishedFormatsReadbackTest, AFixedStartFrameAloneIsNoKey) {
    struct Case {
        const char* name;
        std::int32_t carrierHz;
        Int32List frame;
        std::int32_t gapUs;
    };
    const std::vector<Case> cases = {
        {"NRC17", 38000, biphase({500, -2500, 500, -500}, 254u | 255u << 8, 16, 500), 14000},
        {"Blaupunkt", 30300, biphase({512, -2560}, 1023u, 10, 512), 22528},
    };
    std::uint32_t seed = 29;
    for (const Case& c : cases)
        for (const std::int32_t stretch : {0, 60, 100}) {
            ReceiverModel receiver(stretch, 0.03, seed++);
            const engine::RecognitionResults best =
                shipped_->recognise(receiver.capture(c.frame), c.carrierHz);
            EXPECT_TRUE(best.empty())
                << c.name << " +" << stretch << " us read as "
                << (best.empty() ? "" : best.front().protocolId) << " " << joined(read(best));
        }
}

// XMP's sixteen spaces lie 136 us apart and jitter of 4-5 % moves a long one by about half a
// step. A function digit read a step long and the check digit of its half read a step short pass
// the nibble sum: a frame with two such opposite near-step errors is no reading, while one digit
// far off its symbol but on the right side is still read.
TEST_F(PublishedFormatsReadbackTest, XmpDigitsNearTheirNeighboursInOppositeWaysAreNotRead) {
    // Durations of the second half's check digit and of F's lowest digit in one frame.
    constexpr std::size_t kCheck = 18 + 2 * 1 + 1;
    constexpr std::size_t kFunctionLow = 18 + 2 * 7 + 1;
    struct Case {
        const char* name;
        std::int32_t functionShiftUs; // + = longer
        std::int32_t checkShiftUs;
        bool read;
    };
    const std::vector<Case> cases = {
        {"F a step long, check a step short", 75, -75, false},
        {"F and check near their neighbours", 64, -64, false},
        {"F near its neighbour alone", 60, 0, true},
        {"F and check near theirs the same way", 60, 60, true},
    };
    for (const Values& values : {Values{0x9A, 0x11, 0x80, 0x0001}, Values{0x12, 68, 0x3C, 0x4D2E}})
        for (const Case& c : cases) {
            Int32List frame = xmp(values, 1);
            frame[kFunctionLow] -= c.functionShiftUs;
            frame[kCheck] -= c.checkShiftUs;
            Int32List capture;
            for (const std::int32_t d : frame)
                capture.push_back(10 * d);
            capture.pop_back();
            const engine::RecognitionResults best = shipped_->recognise(capture, 38000);
            const std::string label = joined(values) + ", " + c.name;
            if (!c.read) {
                EXPECT_TRUE(best.empty()) << label << " read as " << joined(read(best));
                continue;
            }
            ASSERT_EQ(best.size(), 1u) << label;
            EXPECT_EQ(read(best), formats()[1].formatValues(values)) << label;
        }
}

// A learner that caught only a second half of Sharp or Denon through a receiver that stretches
// marks by about 80 us: the half is read once the stretch is undone.
TEST_F(PublishedFormatsReadbackTest, AStretchedLoneHalfIsRead) {
    std::uint32_t seed = 37;
    for (const auto& [protocolId, extension] : {std::pair{"PID0237", 3u}, std::pair{"PID0238", 2u}})
        for (const Values& values : {Values{0, 0}, Values{31, 255}, Values{12, 57}, Values{5, 204}})
            for (const std::int32_t stretch : {70, 80, 90}) {
                Int32List half;
                const auto f = static_cast<std::uint32_t>(~values[1] & 255);
                digits(half, static_cast<std::uint32_t>(values[0]) | f << 5 | extension << 13, 15, 1, false,
                       264, {792, 1848});
                half.push_back(264);
                ReceiverModel receiver(stretch, 0.03, seed++);
                const engine::RecognitionResults best = shipped_->recognise(receiver.capture(half), 38000);
                const std::string label =
                    std::string(protocolId) + " values " + joined(values) + ", +" + std::to_string(stretch);
                ASSERT_EQ(best.size(), 1u) << label;
                EXPECT_EQ(best.front().protocolId, protocolId) << label;
                EXPECT_EQ(read(best), values) << label;
            }
}

// Kathrein's first frame sends the bits of a Dgtec frame (D:4,~D:4 as its D:8) with a unit 20 us
// shorter. Marks stretched by 150-180 us with the spaces as sent lie past Kathrein's tolerance
// and inside Dgtec's: no reading rather than Dgtec's.
TEST_F(PublishedFormatsReadbackTest, AKathreinFrameStretchedPastItsToleranceIsNotReadAsDgtec) {
    for (const Values& values :
         {Values{0, 0}, Values{7, 66}, Values{15, 255}, Values{3, 129}, Values{12, 37}})
        for (const std::int32_t stretch : {150, 160, 170, 180}) {
            Int32List capture;
            for (const std::int32_t d : kathreinFirstFrame(values, stretch))
                capture.push_back(10 * d);
            const engine::RecognitionResults best = shipped_->recognise(capture, engine::kCarrierNotMeasured);
            if (best.empty()) continue;
            EXPECT_EQ(best.front().protocolId, "PID0218") << joined(values) << " +" << stretch;
            EXPECT_EQ(read(best), values) << joined(values) << " +" << stretch;
        }
}

// A learner that counts no carrier cycles reports 0 Hz, as for an unmodulated code. RECS80's
// digits of 7.4 ms spaces are not Jerrold's frames with their 23.5 ms gaps.
TEST_F(PublishedFormatsReadbackTest, Recs80LearnedWithoutCarrierIsNotReadAsJerrold) {
    std::uint32_t seed = 43;
    for (std::int32_t t = 0; t < 2; ++t)
        for (std::int32_t d = 0; d < 8; ++d)
            for (std::int32_t f = 0; f < 64; ++f)
                for (const int frames : {1, 2}) {
                    ReceiverModel receiver(20, 0.03, seed++);
                    const engine::RecognitionResults best =
                        shipped_->recognise(receiver.capture(recs80({t, d, f}, frames)), 0);
                    EXPECT_TRUE(best.empty() || best.front().protocolId != "PID0284")
                        << "T=" << t << " D=" << d << " F=" << f << " x" << frames << " read as Jerrold "
                        << joined(read(best));
                }
}

} // namespace
} // namespace ir::recognition

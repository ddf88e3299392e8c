// Formats added from published definitions (Jerrold, XMP) and the second halves of Sharp and
// Denon read alone. Each published transmission is written out here from its definition, not taken
// from the format: the format must send exactly it, and a learned press of it (through a receiver
// that stretches marks) must be read as the protocol with the stated values.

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

} // namespace
} // namespace ir::recognition

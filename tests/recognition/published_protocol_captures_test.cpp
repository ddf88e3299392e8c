// Formats of protocols the public collections hold no capture of (Dish Network, F12, NRC16, Pace
// MSS, RCA-38(Old)) are held to captures built here from the published timing definitions, not
// from the formats: a format that gets the published protocol wrong reads its own waves back (the
// builder's round trip) yet misses every real remote. Each capture is what learning a key press
// records: the transmission of a short or held press (the frames a held key repeats, NRC16's start
// and end frames, a press whose end frame the learner missed) through a demodulating receiver
// (marks stretched, spaces shortened, jitter), with the carrier measured or not. The best result
// must be the protocol with the stated values. The format must also send the published
// transmission itself, and a Pronto code of it must import with its values.

#include "engine/IrTypes.h"
#include "engine/ProntoImport.h"
#include "engine/ProtocolLibrary.h"
#include "recognition/ReceiverModel.h"
#include "recognition/ShippedLibrary.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ir::recognition {
namespace {

using engine::Int32List;

// A transmission in us, marks positive; touching durations of one sign merge.
class Transmission {
  public:
    Transmission& mark(std::int32_t us) { return add(us); }
    Transmission& space(std::int32_t us) { return add(-us); }
    // Pulse distance: each bit a mark and the space of its value.
    Transmission& bits(std::uint32_t value, int count, bool msbFirst, std::int32_t markUs,
                       std::int32_t zeroSpaceUs, std::int32_t oneSpaceUs) {
        for (int i = 0; i < count; ++i) {
            const int bit = msbFirst ? count - 1 - i : i;
            mark(markUs);
            space(((value >> bit) & 1u) != 0 ? oneSpaceUs : zeroSpaceUs);
        }
        return *this;
    }
    // Pulse width: each bit a mark of its value and the space that completes it.
    Transmission& widths(std::uint32_t value, int count, std::int32_t shortUs, std::int32_t longUs) {
        for (int i = 0; i < count; ++i) {
            const bool one = ((value >> i) & 1u) != 0;
            mark(one ? longUs : shortUs);
            space(one ? shortUs : longUs);
        }
        return *this;
    }
    // Biphase, least significant bit first: 0 = space then mark, 1 = mark then space.
    Transmission& biphase(std::uint32_t value, int count, std::int32_t halfUs) {
        for (int i = 0; i < count; ++i) {
            if (((value >> i) & 1u) != 0)
                mark(halfUs).space(halfUs);
            else
                space(halfUs).mark(halfUs);
        }
        return *this;
    }
    std::int64_t lengthUs() const {
        std::int64_t sum = 0;
        for (const std::int32_t d : us_)
            sum += d < 0 ? -d : d;
        return sum;
    }
    const Int32List& us() const { return us_; }

  private:
    Transmission& add(std::int32_t d) {
        if (!us_.empty() && (us_.back() > 0) == (d > 0))
            us_.back() += d;
        else if (!us_.empty() || d > 0)
            us_.push_back(d);
        return *this;
    }
    Int32List us_;
};

std::uint32_t reversed(std::uint32_t value, int bits) {
    std::uint32_t out = 0;
    for (int i = 0; i < bits; ++i)
        out |= ((value >> i) & 1u) << (bits - 1 - i);
    return out;
}

// The published definitions, written out. `frames` is how many key frames the press sent (F12's
// remotes send any number, not only the published pairs); `ended` whether the learner also got
// what a protocol sends on release.

// {57.6k,406}<1,-7|1,-4>(1,-15,(F:-6,S:5,D:5,1,-15)+)
Int32List dishNetwork(const std::vector<std::uint32_t>& v, int frames, bool) {
    Transmission t;
    t.mark(406).space(15 * 406);
    for (int k = 0; k < frames; ++k) {
        t.bits(v[0], 6, true, 406, 7 * 406, 4 * 406);
        t.bits(v[1], 5, false, 406, 7 * 406, 4 * 406);
        t.bits(v[2], 5, false, 406, 7 * 406, 4 * 406);
        t.mark(406).space(15 * 406);
    }
    return t.us();
}

// {37.9k,422}<1,-3|3,-1>((D:3,S:1,F:8,-80)2)*
Int32List f12(const std::vector<std::uint32_t>& v, int frames, bool) {
    Transmission t;
    for (int k = 0; k < frames; ++k) {
        t.widths(v[0], 3, 422, 1266).widths(v[1], 1, 422, 1266).widths(v[2], 8, 422, 1266);
        t.space(80 * 422);
    }
    return t.us();
}

// {38k,500}<-1,1|1,-1>(1,-5,1:1,254:8,127:7,-15m,(1,-5,1:1,F:8,D:7,-110m)+,1,-5,1:1,254:8,127:7,-15m)
Int32List nrc16(const std::vector<std::uint32_t>& v, int frames, bool ended) {
    Transmission t;
    const auto frame = [&t](std::uint32_t first, std::uint32_t second, std::int32_t gapUs) {
        t.mark(500).space(2500).biphase(1, 1, 500);
        t.biphase(first, 8, 500).biphase(second, 7, 500).space(gapUs);
    };
    frame(254, 127, 15000);
    for (int k = 0; k < frames; ++k)
        frame(v[0], v[1], 110000);
    if (ended) frame(254, 127, 15000);
    return t.us();
}

// {38k,630,msb}<1,-7|1,-11>(1,-5,1,-5,T:1,D:1,F:8,1,^120m)*
Int32List paceMss(const std::vector<std::uint32_t>& v, int frames, bool) {
    Transmission t;
    for (int k = 0; k < frames; ++k) {
        const std::int64_t start = t.lengthUs();
        t.mark(630).space(5 * 630).mark(630).space(5 * 630);
        t.bits(v[0], 1, true, 630, 7 * 630, 11 * 630);
        t.bits(v[1], 1, true, 630, 7 * 630, 11 * 630);
        t.bits(v[2], 8, true, 630, 7 * 630, 11 * 630);
        t.mark(630);
        t.space(static_cast<std::int32_t>(120000 - (t.lengthUs() - start)));
    }
    return t.us();
}

// {38.7k,460,msb}<1,-2|1,-4>([40][8],-8,D:4,F:8,~D:4,~F:8,2,-16)+
Int32List rca38Old(const std::vector<std::uint32_t>& v, int frames, bool) {
    Transmission t;
    for (int k = 0; k < frames; ++k) {
        t.mark((k == 0 ? 40 : 8) * 460).space(8 * 460);
        t.bits(v[0], 4, true, 460, 2 * 460, 4 * 460).bits(v[1], 8, true, 460, 2 * 460, 4 * 460);
        t.bits(~v[0], 4, true, 460, 2 * 460, 4 * 460).bits(~v[1], 8, true, 460, 2 * 460, 4 * 460);
        t.mark(2 * 460).space(16 * 460);
    }
    return t.us();
}

struct PublishedProtocol {
    const char* name;
    const char* protocolId;
    std::int32_t carrierHz;
    // Key frames of one transmission as the format sends it, and in a Pronto code's once part
    // (what comes before the part a held key repeats) and repeat part.
    int framesSent;
    int prontoOnceFrames;
    int prontoRepeatFrames;
    std::function<Int32List(const std::vector<std::uint32_t>&, int, bool)> transmission;
    // Values as published, and as the format states them.
    std::vector<std::vector<std::uint32_t>> values;
    std::function<std::vector<std::uint32_t>(const std::vector<std::uint32_t>&)> formatValues;
};

std::vector<std::uint32_t> asPublished(const std::vector<std::uint32_t>& v) {
    return v;
}

const std::vector<PublishedProtocol>& protocols() {
    static const std::vector<PublishedProtocol> table = {
        {"Dish Network",
         "PID0283",
         57600,
         1,
         1,
         1,
         dishNetwork,
         {{0, 0, 0}, {63, 31, 31}, {1, 0, 0}, {32, 1, 16}, {17, 12, 5}, {44, 3, 27}},
         [](const std::vector<std::uint32_t>& v) {
             return std::vector<std::uint32_t>{reversed(v[0], 6), v[1], v[2]};
         }},
        {"F12",
         "PID0281",
         37900,
         2,
         0,
         2,
         f12,
         {{0, 0, 0}, {7, 1, 255}, {1, 0, 128}, {5, 1, 19}, {2, 0, 170}},
         asPublished},
        {"NRC16",
         "PID0280",
         38000,
         1,
         1,
         1,
         nrc16,
         {{0, 0}, {255, 127}, {1, 64}, {12, 1}, {170, 85}},
         asPublished},
        {"Pace MSS",
         "PID0279",
         38000,
         1,
         0,
         1,
         paceMss,
         {{0, 0, 0}, {1, 1, 255}, {0, 1, 128}, {1, 0, 1}, {0, 0, 90}},
         asPublished},
        {"RCA-38(Old)",
         "PID0276",
         38700,
         2,
         1,
         1,
         rca38Old,
         {{0, 0}, {15, 255}, {1, 128}, {8, 1}, {5, 170}},
         asPublished},
    };
    return table;
}

class PublishedProtocolCapturesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shipped_ = new ShippedLibrary;
        ASSERT_TRUE(shipped_->build(std::filesystem::path(IR_SOURCE_DIR) / "data-src" / "protocols", error_))
            << error_;
    }
    static void TearDownTestSuite() { delete shipped_; }

    static ShippedLibrary* shipped_;
    static std::string error_;
};
ShippedLibrary* PublishedProtocolCapturesTest::shipped_ = nullptr;
std::string PublishedProtocolCapturesTest::error_;

std::string joined(const std::vector<std::uint32_t>& v) {
    std::ostringstream out;
    for (std::size_t i = 0; i < v.size(); ++i)
        out << (i ? " " : "") << v[i];
    return out.str();
}

engine::Int32List asInts(const std::vector<std::uint32_t>& v) {
    return engine::Int32List(v.begin(), v.end());
}

// The format sends the published transmission, duration for duration, at the published carrier.
TEST_F(PublishedProtocolCapturesTest, EachFormatSendsThePublishedTransmission) {
    for (const PublishedProtocol& p : protocols()) {
        for (const auto& values : p.values) {
            Int32List published;
            for (const std::int32_t d : p.transmission(values, p.framesSent, true))
                published.push_back(10 * d);
            Int32List sent;
            std::int32_t carrierHz = 0;
            ASSERT_TRUE(shipped_->encode(p.protocolId, asInts(p.formatValues(values)), sent, carrierHz))
                << p.name;
            EXPECT_EQ(sent, published) << p.name << " values " << joined(values);
            EXPECT_EQ(carrierHz, p.carrierHz) << p.name;
        }
    }
}

// A code of a code list as Pronto's learned form gives it: the once part, then the part a held key
// repeats; the published end frame of NRC16 has no place in it.
std::string prontoText(const PublishedProtocol& p, const std::vector<std::uint32_t>& values) {
    const Int32List once =
        p.prontoOnceFrames > 0 ? p.transmission(values, p.prontoOnceFrames, false) : Int32List{};
    const Int32List both = p.transmission(values, p.prontoOnceFrames + p.prontoRepeatFrames, false);
    const long frequencyCode = std::lround(1e6 / (p.carrierHz * engine::kProntoPeriodUsPerUnit));
    const double periodUs = static_cast<double>(frequencyCode) * engine::kProntoPeriodUsPerUnit;
    std::string text;
    const auto word = [&text](long w) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "%04lX ", w);
        text += buffer;
    };
    word(0);
    word(frequencyCode);
    word(static_cast<long>(once.size() / 2));
    word(static_cast<long>((both.size() - once.size()) / 2));
    for (const std::int32_t d : both)
        word(std::lround(std::abs(d) / periodUs));
    text.pop_back();
    return text;
}

TEST_F(PublishedProtocolCapturesTest, ProntoCodesOfThePublishedProtocolAreImportedWithTheirValues) {
    for (const PublishedProtocol& p : protocols()) {
        for (const auto& values : p.values) {
            const std::string text = prontoText(p, values);
            const std::optional<engine::ProtocolCode> code =
                engine::ImportProntoCode(shipped_->library(), shipped_->decoder(), text);
            ASSERT_TRUE(code.has_value()) << text;
            ASSERT_GE(code->libIndex, 0) << p.name << ": " << text;
            const auto& format = *shipped_->library()[static_cast<std::size_t>(code->libIndex)].format;
            EXPECT_EQ(format.root().protocol().protocolId, p.protocolId) << text;
            const std::vector<std::uint32_t> stated = p.formatValues(values);
            for (std::size_t i = 0; i < stated.size(); ++i)
                EXPECT_EQ(code->values[i], stated[i]) << p.name << " value " << i << ": " << text;
        }
    }
}

// Dish Network's function code goes in bit-reversed: every one comes back from its own wave, read
// as Dish Network and not as the formats of similar timing.
TEST_F(PublishedProtocolCapturesTest, DishNetworkReadsBackEveryFunctionCode) {
    for (std::int32_t f = 0; f < 64; ++f) {
        const Int32List values = {f, (f * 7) % 32, (f * 13 + 5) % 32};
        Int32List wave;
        std::int32_t carrierHz = 0;
        ASSERT_TRUE(shipped_->encode("PID0283", values, wave, carrierHz));
        const engine::RecognitionResults best = shipped_->recognise(wave, carrierHz);
        ASSERT_EQ(best.size(), 1u) << "F " << f;
        EXPECT_EQ(best.front().protocolId, "PID0283") << "F " << f;
        Int32List read;
        for (const auto& param : best.front().parameters)
            read.push_back(static_cast<std::int32_t>(param.value));
        EXPECT_EQ(read, values) << "F " << f;
    }
}

// Some Dish Network remotes send the start pulse again before every frame (1,-15, frame, 1,-15,
// 1,-15, frame ...), where the format sends it once: read as Dish Network with the values.
TEST_F(PublishedProtocolCapturesTest, DishNetworkWithTheStartPulseBeforeEveryFrameIsRead) {
    constexpr std::size_t kPulse = 2;
    constexpr std::size_t kFrame = 34; // 16 digits and the closing pulse (0.1 us, as encoded)
    std::uint32_t seed = 3;
    for (const Int32List& values : {Int32List{5, 3, 17}, Int32List{63, 0, 31}, Int32List{24, 9, 2}})
        for (const std::int32_t frames : {2, 3, 5})
            for (const std::int32_t stretch : {0, 60}) {
                Int32List sent;
                std::int32_t carrierHz = 0;
                ASSERT_TRUE(shipped_->encode("PID0283", values, sent, carrierHz));
                Int32List repeated;
                // One frame as the format sends it, then each further frame after a second pulse.
                ASSERT_GE(sent.size(), kPulse + kFrame);
                repeated.assign(sent.begin(), sent.begin() + kPulse + kFrame);
                for (std::int32_t k = 1; k < frames; ++k) {
                    repeated.insert(repeated.end(), sent.begin(), sent.begin() + kPulse);
                    repeated.insert(repeated.end(), sent.begin() + kPulse, sent.begin() + kPulse + kFrame);
                }
                for (std::int32_t& d : repeated)
                    d /= 10; // the receiver takes us
                ReceiverModel receiver(stretch, 0.03, seed++);
                const engine::RecognitionResults best =
                    shipped_->recognise(receiver.capture(repeated), carrierHz);
                const std::string label = std::to_string(frames) + " frames, +" + std::to_string(stretch);
                ASSERT_EQ(best.size(), 1u) << label;
                EXPECT_EQ(best.front().protocolId, "PID0283") << label;
                Int32List read;
                for (const auto& param : best.front().parameters)
                    read.push_back(static_cast<std::int32_t>(param.value));
                EXPECT_EQ(read, values) << label;
            }
}

TEST_F(PublishedProtocolCapturesTest, LearnedPressesAreReadAsTheProtocolWithItsValues) {
    // Receiver stretch in us, frames of the press, whether its end came too, carrier measured.
    const std::vector<std::int32_t> stretches = {-40, 0, 50, 100};
    const std::vector<int> frameCounts = {1, 2, 3, 4, 8};
    std::uint32_t seed = 7;
    for (const PublishedProtocol& p : protocols()) {
        int cases = 0;
        int right = 0;
        std::ostringstream misses;
        for (const auto& values : p.values) {
            const std::vector<std::uint32_t> stated = p.formatValues(values);
            for (const int frames : frameCounts) {
                for (const bool ended : {true, false}) {
                    const Int32List wave = p.transmission(values, frames, ended);
                    for (const std::int32_t stretch : stretches) {
                        for (const bool measured : {false, true}) {
                            ReceiverModel receiver(stretch, 0.05, seed++);
                            const Int32List capture = receiver.capture(wave);
                            // Measured 2.5 % off, either way.
                            const std::int32_t offHz = (seed % 2 != 0 ? 1 : -1) * p.carrierHz / 40;
                            const std::int32_t carrier =
                                measured ? p.carrierHz + offHz : engine::kCarrierNotMeasured;
                            const engine::RecognitionResults best = shipped_->recognise(capture, carrier);
                            ++cases;
                            std::vector<std::uint32_t> got;
                            if (!best.empty())
                                for (const auto& param : best.front().parameters)
                                    got.push_back(static_cast<std::uint32_t>(param.value));
                            if (!best.empty() && best.front().protocolId == p.protocolId && got == stated) {
                                ++right;
                                continue;
                            }
                            misses << "  " << p.name << " values " << joined(values) << ", " << frames
                                   << " frames" << (ended ? "" : " cut") << ", +" << stretch << " us"
                                   << (measured ? ", carrier" : "") << " -> "
                                   << (best.empty() ? std::string("nothing")
                                                    : best.front().protocolId + " " + joined(got))
                                   << "\n";
                        }
                    }
                }
            }
        }
        std::cout << p.name << ": " << right << " of " << cases << "\n" << misses.str();
        EXPECT_EQ(right, cases) << p.name;
    }
}

// A learner keeps at most 255 mark-space pairs: a long press ends inside a frame wherever the
// buffer ran full, also where frames are closer than a frame gap (Dish Network, RCA-38(Old)).
TEST_F(PublishedProtocolCapturesTest, ALongPressCutWhereTheLearnersBufferRanFullIsRead) {
    constexpr std::size_t kBufferDurations = 2 * 255;
    std::uint32_t seed = 3;
    for (const PublishedProtocol& p : protocols()) {
        for (const auto& values : p.values) {
            const Int32List held = p.transmission(values, 40, false);
            ASSERT_GT(held.size(), kBufferDurations) << p.name;
            // Cut at several places of a frame.
            for (std::size_t cut = 0; cut < 40; cut += 7) {
                const auto kept = static_cast<std::ptrdiff_t>(kBufferDurations - cut);
                const Int32List recorded(held.begin(), held.begin() + kept);
                for (const std::int32_t stretch : {0, 60}) {
                    ReceiverModel receiver(stretch, 0.04, seed++);
                    const engine::RecognitionResults best =
                        shipped_->recognise(receiver.capture(recorded), engine::kCarrierNotMeasured);
                    const std::string label = std::string(p.name) + " values " + joined(values) + ", " +
                                              std::to_string(recorded.size()) + " durations, +" +
                                              std::to_string(stretch) + " us";
                    ASSERT_EQ(best.size(), 1u) << label;
                    EXPECT_EQ(best.front().protocolId, p.protocolId) << label;
                    std::vector<std::uint32_t> got;
                    for (const auto& param : best.front().parameters)
                        got.push_back(static_cast<std::uint32_t>(param.value));
                    EXPECT_EQ(got, p.formatValues(values)) << label;
                }
            }
        }
    }
}

// A learner that starts late misses the beginning of the first frame; where the frames of a press
// repeat every parameter (F12, Pace MSS), the whole frames after it are read.
TEST_F(PublishedProtocolCapturesTest, APressWhoseFirstFrameTheLearnerMissedTheStartOfIsRead) {
    std::uint32_t seed = 5;
    for (const PublishedProtocol& p : protocols()) {
        if (std::string(p.protocolId) != "PID0281" && std::string(p.protocolId) != "PID0279") continue;
        for (const auto& values : p.values) {
            for (const int frames : {2, 3, 5}) {
                const Int32List sent = p.transmission(values, frames, true);
                // Each cut starts the capture at a mark.
                for (const std::size_t missed : {2u, 6u, 12u}) {
                    const Int32List recorded(sent.begin() + static_cast<std::ptrdiff_t>(missed), sent.end());
                    ReceiverModel receiver(50, 0.04, seed++);
                    const engine::RecognitionResults best =
                        shipped_->recognise(receiver.capture(recorded), engine::kCarrierNotMeasured);
                    const std::string label = std::string(p.name) + " values " + joined(values) + ", " +
                                              std::to_string(frames) + " frames, first " +
                                              std::to_string(missed) + " durations missed";
                    ASSERT_EQ(best.size(), 1u) << label;
                    EXPECT_EQ(best.front().protocolId, p.protocolId) << label;
                    std::vector<std::uint32_t> got;
                    for (const auto& param : best.front().parameters)
                        got.push_back(static_cast<std::uint32_t>(param.value));
                    EXPECT_EQ(got, p.formatValues(values)) << label;
                }
            }
        }
    }
}

} // namespace
} // namespace ir::recognition

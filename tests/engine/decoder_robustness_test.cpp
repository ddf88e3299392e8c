// Decoder against waves and formats it cannot read: recognition runs every learned wave against
// every library entry, so nothing here may crash, hang or leave the decoder unusable.

#include "DecoderFormats.h"
#include "TestFormats.h"
#include "engine/FormatDecoder.h"
#include "engine/internal/FormatCodec.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace ir::engine {
namespace {

using namespace test;

using Builder = void (*)(ProtocolFormat&);

const Builder kBuilders[] = {
    [](ProtocolFormat& f) { buildPulseDistance(f); },
    [](ProtocolFormat& f) { buildPulseDistance(f, true); },
    [](ProtocolFormat& f) { buildChecksum(f, false); },
    buildPulseWidth,
    buildToggles,
    buildBiphase,
    [](ProtocolFormat& f) { buildSpaceFirst(f); },
    buildTrailingFrames,
    buildUnitsWithSync,
    buildUnitsRepeat,
    buildFourSymbol,
};

Int32List randomWave(std::mt19937& rng) {
    std::uniform_int_distribution<int> length(0, 400);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::int32_t> unit(1, 30);
    std::uniform_int_distribution<std::int32_t> any(-200000, 200000);
    Int32List wave(static_cast<std::size_t>(length(rng)));
    bool mark = true;
    for (std::int32_t& d : wave) {
        switch (kind(rng)) {
        case 0:
            d = any(rng);
            break;
        case 1:
            d = mark ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
            break;
        case 2:
            d = 0;
            break;
        default:
            d = (mark ? 1 : -1) * unit(rng) * 280; // near the formats' own durations
        }
        mark = !mark;
    }
    return wave;
}

TEST(DecoderRobustness, RandomWavesAgainstEveryFormat) {
    std::mt19937 rng(20240611);
    for (const Builder build : kBuilders) {
        ProtocolFormat format;
        build(format);
        FormatDecoder d;
        for (int i = 0; i < 300; ++i) {
            StateOf(d).lenientGaps = i % 2 == 1;
            d.SetFormat(&format);
            UserParameters params;
            const Int32List wave = randomWave(rng);
            const bool ok = d.Decode(wave, params);
            if (ok) {
                EXPECT_GE(StateOf(d).repeatCount, 0);
                EXPECT_LE(StateOf(d).repeatCount, 64);
            }
        }
        // The symbols in use are the format's again after every read.
        EXPECT_EQ(StateOf(d).symbols, format.symbols) << format.root().name();
    }
}

TEST(DecoderRobustness, DamagedCapturesOfRealTransmissions) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> jitter(0.6, 1.4);
    for (const Builder build : kBuilders) {
        ProtocolFormat format;
        build(format);
        FormatDecoder d;
        d.SetFormat(&format);
        StateOf(d).repeatCount = 3;
        d.SetValues({0x5A, 0x33, 0x0F}, false);
        const Int32List sent = d.Encode().waveUs;
        for (int i = 0; i < 200 && !sent.empty(); ++i) {
            Int32List wave = sent;
            std::uniform_int_distribution<std::size_t> at(0, wave.size() - 1);
            switch (i % 4) {
            case 0:
                for (std::int32_t& x : wave)
                    x = static_cast<std::int32_t>(x * jitter(rng));
                break;
            case 1:
                wave.erase(wave.begin() + static_cast<std::ptrdiff_t>(at(rng)));
                break;
            case 2: {
                const std::size_t k = at(rng);
                if (k + 1 < wave.size()) {
                    wave[k] += wave[k + 1];
                    wave.erase(wave.begin() + static_cast<std::ptrdiff_t>(k + 1));
                }
                break;
            }
            default:
                wave.resize(at(rng));
            }
            d.SetFormat(&format);
            UserParameters params;
            d.Decode(wave, params);
        }
        EXPECT_EQ(StateOf(d).symbols, format.symbols) << format.root().name();
    }
}

TEST(DecoderRobustness, DamagedFormats) {
    const auto damage = [](int kind, ProtocolFormat& f) {
        FormatNode& frame = *f.root().GetChild(0);
        switch (kind) {
        case 0: // a field that copies itself
            frame.GetChild(1)->fieldData().copyOfId = frame.GetChild(1)->fieldData().id;
            break;
        case 1: // a frame that is the inverted copy of a missing one
            frame.frameData().invertedCopyId = 99;
            break;
        case 2: // a data field without digits and one with a text that is no number
            frame.GetChild(1)->fieldData().text = "0";
            frame.GetChild(2)->fieldData().text = "many";
            break;
        case 3: // a frame with its own lists that do not parse
            frame.frameData().digit0List = "a,b";
            frame.frameData().digit1List = "";
            break;
        case 4: // a repeat frame that is the same as itself, and a huge multiplier
            frame.frameData().repeatFrame = 1;
            frame.frameData().sameAsId = frame.frameData().id;
            f.root().protocol().multiplier = 65535;
            break;
        case 5: // a fixed list of open lengths only
            frame.GetChild(0)->fieldData().text = "x,-x,x";
            break;
        default: // alternatives that are empty
            frame.GetChild(0)->fieldData().text = "|";
        }
    };
    std::mt19937 rng(7);
    for (const Builder build : kBuilders) {
        for (int kind = 0; kind < 7; ++kind) {
            ProtocolFormat format;
            build(format);
            if (format.root().GetChild(0)->childCount() < 3) continue;
            damage(kind, format);
            FormatDecoder d;
            for (int i = 0; i < 40; ++i) {
                d.SetFormat(&format);
                UserParameters params;
                d.Decode(randomWave(rng), params);
            }
        }
    }
}

} // namespace
} // namespace ir::engine

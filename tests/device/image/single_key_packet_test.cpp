// The single-key packet: hand-written packets for one template and three data bytes (with and
// without the raw flag), and packets of real protocols read back into the encoder's waveform.

#include "DeviceTestFormats.h"
#include "ImageTestProject.h"
#include "core/CoreState.h"
#include "core/DecodeRetries.h"
#include "core/MessageReporter.h"
#include "device/image/KeyCodeReader.h"
#include "device/image/SingleKeyPacket.h"
#include "engine/Recognizer.h"

#include <gtest/gtest.h>

namespace ir::device::test {
namespace {

using namespace ir::engine;

// A 20-byte template (length byte 13, then 19 bytes) and one key of 3 data bytes.
CompiledEntry twentyByteTemplate() {
    CompiledEntry data;
    data.templ = hexBytes("13 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13");
    data.keyCount = 1;
    data.keyData = hexBytes("A1 B2 C3");
    // keyStart is set to 7 so that the first test can show BuildSingleKeyPacket overwrites it;
    // that test expects 0 afterwards.
    data.keyStart = 7;
    return data;
}

// The expected packet traced: the head AA F1 FF, the body length 22 00 (34), mode 02, then 1F 00
// (31), the body offset of the key's data. The body opens with 01, K = 1A 00 (26), one template
// and its offset 06 00. The 20-byte template fills 6..25. At K come 01, 1D 00 (29 = K + 3),
// ordinal 01 and n = 03, and the data follows at 31. That gives 6 + 20 + 5 + 3 = 34.
TEST(SingleKeyPacketBytes, OneTemplateAndThreeDataBytes) {
    std::vector<CompiledEntry> compiled{twentyByteTemplate()};
    SingleKey key;
    key.protocolIndex = 4;
    key.mode = 2;
    // The return value is the body length, the same 34 that the head carries in bytes 3 and 4.
    ASSERT_EQ(BuildSingleKeyPacket({4}, compiled, key), 34);
    EXPECT_EQ(key.packet, hexBytes("AA F1 FF 22 00 02 1F 00"
                                   " 01 1A 00 01 06 00"
                                   " 13 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13"
                                   " 01 1D 00 01 03"
                                   " A1 B2 C3"));
    EXPECT_EQ(compiled[0].keyStart, 0);
}

TEST(SingleKeyPacketBytes, RawFlagSendsTheDataBytesAlone) {
    std::vector<CompiledEntry> compiled{twentyByteTemplate()};
    SingleKey key;
    key.protocolIndex = 4;
    key.raw = true;
    key.mode = 0x5A;
    // The returned length is just the three data bytes; it equals the head's length field (03 00),
    // and the mode byte is copied through as 5A.
    ASSERT_EQ(BuildSingleKeyPacket({4}, compiled, key), 3);
    // The head still points where the data would lie in the full body.
    EXPECT_EQ(key.packet, hexBytes("AA F2 FF 03 00 5A 1F 00 A1 B2 C3"));
}

TEST(SingleKeyPacketBytes, OnlyTheFirstKeysBytesAreSent) {
    std::vector<CompiledEntry> compiled{twentyByteTemplate()};
    // With two keys over seven data bytes, each key gets 7 / 2 = 3 bytes, and the odd seventh byte
    // is dropped.
    compiled[0].keyCount = 2;
    compiled[0].keyData = hexBytes("A1 B2 C3 D4 E5 F6 07");
    SingleKey key;
    key.protocolIndex = 4;
    key.mode = 2;
    // n = 7 div 2 = 3.
    ASSERT_EQ(BuildSingleKeyPacket({4}, compiled, key), 34);
    // The last five bytes are ordinal 01, n = 03 and the first key's A1 B2 C3; the second key's
    // bytes do not appear.
    EXPECT_EQ(ByteArray(key.packet.end() - 5, key.packet.end()), hexBytes("01 03 A1 B2 C3"));
}

TEST(SingleKeyPacketBytes, TheKeysTemplateIsNamedByItsOrdinal) {
    // The second template is shortened to three bytes (length byte 02) so its offset and size can
    // be followed by hand.
    std::vector<CompiledEntry> compiled{twentyByteTemplate(), twentyByteTemplate()};
    compiled[1].templ = hexBytes("02 AB CD");
    compiled[1].keyData = hexBytes("11 22");
    SingleKey key;
    // Index 9 is second in the protocol list {4, 9}, so the key names the second template, ordinal
    // 2.
    key.protocolIndex = 9;
    key.mode = 2;
    // Templates at 8 and 28; K = 31.
    ASSERT_EQ(BuildSingleKeyPacket({4, 9}, compiled, key), 38);
    // The head gives length 26 00 (38) and data offset 24 00 (36). The body header is 01, K = 1F
    // 00, two templates and offsets 08 00 and 1C 00; each extra template adds two bytes of offset.
    // 8 + 20 + 3 = 31 = K, and 31 + 5 + 2 = 38.
    EXPECT_EQ(ByteArray(key.packet.begin(), key.packet.begin() + 16),
              hexBytes("AA F1 FF 26 00 02 24 00 01 1F 00 02 08 00 1C 00"));
    // Second template at 28, then K: 01, K + 3 = 34, ordinal 2, n = 2, the data.
    EXPECT_EQ(ByteArray(key.packet.end() - 10, key.packet.end()), hexBytes("02 AB CD 01 22 00 02 02 11 22"));
}

TEST(SingleKeyPacketBytes, Refusals) {
    // The single byte EE marks the packet, so each refusal can be seen to leave it as it was.
    const ByteArray before = hexBytes("EE");
    const auto build = [&](std::vector<std::int32_t> protocols, std::vector<CompiledEntry> compiled,
                           std::int32_t protocolIndex) {
        SingleKey key;
        key.protocolIndex = protocolIndex;
        key.packet = before;
        const std::int32_t length = BuildSingleKeyPacket(protocols, compiled, key);
        EXPECT_EQ(key.packet, before);
        return length;
    };
    // A negative index, an empty protocol list, a zero key count and a key of 256 bytes each
    // return 0.
    EXPECT_EQ(build({4}, {twentyByteTemplate()}, -1), 0);
    EXPECT_EQ(build({}, {}, 4), 0);
    CompiledEntry noKeys = twentyByteTemplate();
    noKeys.keyCount = 0;
    EXPECT_EQ(build({4}, {noKeys}, 4), 0);
    CompiledEntry longKey = twentyByteTemplate();
    longKey.keyData.assign(256, 0x11); // n does not fit its byte
    EXPECT_EQ(build({4}, {longKey}, 4), 0);
}

TEST(MakeUsbAKey, NoProtocolLeavesThePacketUntouched) {
    ProtocolList library = libraryOf([](ProtocolFormat& f) { buildNec(f, false); }, "PID0051");
    // Index 1 lies one past the end of this one-protocol library, just as -1 and -5 lie before its
    // start.
    for (const std::int32_t index : {-1, -5, 1}) {
        SingleKey key;
        key.protocolIndex = index;
        key.params = {1, 2};
        key.packet = hexBytes("01 02 03");
        EXPECT_FALSE(MakeUsbAKey(library, key)) << index;
        EXPECT_EQ(key.packet, hexBytes("01 02 03")) << index;
    }
}

TEST(MakeUsbAKey, AProtocolWithoutTemplateIsNotSent) {
    // Exactly three symbols: the template cannot express them.
    ProtocolList library = libraryOf(
        [](ProtocolFormat& f) {
            buildNec(f, false);
            f.root().protocol().symbolLists[2] = "560,-2800";
        },
        "PID0052");
    SingleKey key;
    key.protocolIndex = 0;
    key.params = {1, 2};
    EXPECT_FALSE(MakeUsbAKey(library, key));
    // Since the key starts without a packet, a refusal leaves the packet empty.
    EXPECT_TRUE(key.packet.empty());
}

// One protocol builder for the parameterised packet test, with its display name and the timing
// slack its read-back needs.
struct PacketCase {
    const char* name;
    void (*build)(ProtocolFormat&);
    std::int32_t openExtraUs; // how much longer each open length reads back
};

// gtest calls PrintTo to name a case in failure output; without it the struct's raw bytes are
// printed.
void PrintTo(const PacketCase& c, std::ostream* os) {
    *os << c.name;
}

class MakeUsbAKeyFormats : public ::testing::TestWithParam<PacketCase> {};

TEST_P(MakeUsbAKeyFormats, PacketReadsBackAsTheEncodersWave) {
    const PacketCase& c = GetParam();
    ProtocolList library = libraryOf(c.build, "PID0960");
    ProtocolFormat reference;
    c.build(reference);
    // Two copies are built. The reference gives random values and the carrier, and the expected
    // copy has every frame's period lengthened by openExtraUs to match how open lengths read back.
    ProtocolFormat expectedFormat;
    c.build(expectedFormat);
    for (const auto& frame : expectedFormat.root().children())
        frame->frameData().periodUs += c.openExtraUs;

    std::mt19937 random(3126);
    // Five keys per format, drawn from a fixed seed so that failures repeat.
    for (int run = 0; run < 5; ++run) {
        SingleKey key;
        key.protocolIndex = 0;
        key.params = randomValues(reference, random);
        key.mode = kTransmitSearchMode;
        ASSERT_TRUE(MakeUsbAKey(library, key));
        const ByteArray& p = key.packet;
        ASSERT_GE(p.size(), kSingleKeyHeadSize + 9);
        ASSERT_LE(p.size(), kMaxSingleKeyPacket);
        EXPECT_EQ(ByteArray(p.begin(), p.begin() + 3), hexBytes("AA F1 FF"));
        // The body length is stored low byte first in head bytes 3 and 4, and it must account for
        // every byte after the head.
        const std::size_t bodyLength = p[3] | (p[4] << 8);
        ASSERT_EQ(bodyLength + kSingleKeyHeadSize, p.size());
        EXPECT_EQ(p[5], kTransmitSearchMode);
        const std::span<const std::uint8_t> body(p.data() + kSingleKeyHeadSize, bodyLength);

        // Follow the body's own offsets to the template and the key's bytes.
        ASSERT_EQ(body[0], 0x01);
        ASSERT_EQ(body[3], 1); // one template
        // K, the offset of the key record, sits low byte first in body bytes 1 and 2. A
        // one-template header is six bytes (01, K, the count, one offset), so the template sits at
        // 6.
        const std::size_t k = body[1] | (body[2] << 8);
        const std::size_t templateAt = body[4] | (body[5] << 8);
        ASSERT_EQ(templateAt, 6u);
        ASSERT_LT(templateAt, body.size());
        // The template's first byte counts the bytes after it, so one more gives the whole
        // template.
        const std::size_t templateLength = body[templateAt] + 1u;
        // The key record starts right after the single template.
        ASSERT_EQ(templateAt + templateLength, k);
        ASSERT_LE(k + 5, body.size());
        EXPECT_EQ(body[k], 1);
        // The record's pointer, at K + 1, holds K + 3, the offset of its own ordinal byte.
        EXPECT_EQ(body[k + 1] | (body[k + 2] << 8), static_cast<int>(k + 3));
        EXPECT_EQ(body[k + 3], 1);
        const std::size_t n = body[k + 4];
        // Head bytes 6 and 7 hold K + 5, where the key's n data bytes start. The data runs to the
        // end of the body.
        ASSERT_EQ(p[6] | (p[7] << 8), static_cast<int>(k + 5));
        ASSERT_EQ(k + 5 + n, body.size());

        const KeyCodeWave back =
            KeyCodeToWave(body.subspan(k + 5, n), body.subspan(templateAt + 1, templateLength - 1));
        const std::int32_t carrierHz = reference.root().protocol().carrierHz;
        // The carrier must come back within 2% of the protocol's.
        EXPECT_NEAR(back.carrierHz, carrierHz, carrierHz / 50);
        // After merging, the waves must match with no tolerance, because openExtraUs already
        // accounts for the only known difference.
        EXPECT_TRUE(wavesMatch(encodeOnce(expectedFormat, key.params), merged(back.waveUs), 0));

        // With the raw flag the same key sends only its data bytes, behind the same head.
        SingleKey raw = key;
        raw.raw = true;
        ASSERT_TRUE(MakeUsbAKey(library, raw));
        // The raw head has a one-byte length n with a zero high byte, the same mode and the same
        // data offset p[6], p[7] as the full packet.
        ByteArray expectedRaw{0xAA, 0xF2, 0xFF, static_cast<std::uint8_t>(n), 0, kTransmitSearchMode,
                              p[6], p[7]};
        expectedRaw.insert(expectedRaw.end(), body.begin() + static_cast<std::ptrdiff_t>(k + 5), body.end());
        EXPECT_EQ(raw.packet, expectedRaw);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MakeUsbAKeyFormats,
    ::testing::Values(PacketCase{"Nec", [](ProtocolFormat& f) { buildNec(f, false); }, 30},
                      PacketCase{"Sony", buildSony, 0}, PacketCase{"FourSymbols", buildFourSymbols, 0},
                      PacketCase{"Alternating", buildAlternating, 0}),
    [](const ::testing::TestParamInfo<PacketCase>& info) { return std::string(info.param.name); });

// A test send of the shipped NEC read back as the programmer emits it (frame, ditto, open gaps):
// the best-only reading is the one result PickBestResult takes from all readings, and it is NEC
// with the values sent, also where another protocol reads the same wave.
TEST(MakeUsbAKey, TheBestOnlyReadingOfASentNecKeyIsTheBestOfAllReadings) {
    ProtocolList& library = shippedLibrary();
    ASSERT_FALSE(library.empty());
    const std::int32_t nec = FindProtocolIn(library, "PID0051");
    ASSERT_GE(nec, 0);
    core::CoreState core;
    core::MessageReporter reporter;
    for (const Int32List& values :
         {Int32List{0, 0, 16}, Int32List{1, 0, 17}, Int32List{0x20, 0xDF, 5}, Int32List{255, 255, 255}}) {
        SingleKey key;
        key.protocolIndex = nec;
        key.params = values;
        ASSERT_TRUE(MakeUsbAKey(library, key));
        const ByteArray& p = key.packet;
        const std::span<const std::uint8_t> body(p.data() + kSingleKeyHeadSize,
                                                 p.size() - kSingleKeyHeadSize);
        const std::size_t k = body[1] | (body[2] << 8);
        const std::size_t templateAt = body[4] | (body[5] << 8);
        const KeyCodeWave sent =
            KeyCodeToWave(body.subspan(k + 5, body[k + 4]), body.subspan(templateAt + 1, body[templateAt]));
        // Merged durations are scaled by ten into the units the wave01us name gives, and those are
        // what DecodeWaveWithRetries receives here.
        Int32List wave01us = merged(sent.waveUs);
        for (std::int32_t& d : wave01us)
            d *= 10;
        ASSERT_GT(wave01us.size(), 68u) << "frame and ditto";

        FormatDecoder decoder;
        // The false run returns every reading and the true run only the best one; the test checks
        // that the two agree through PickBestResult.
        const RecognitionResults all =
            core::DecodeWaveWithRetries(library, decoder, wave01us, sent.carrierHz, false, core, reporter);
        const RecognitionResults best =
            core::DecodeWaveWithRetries(library, decoder, wave01us, sent.carrierHz, true, core, reporter);
        const std::int32_t pick = PickBestResult(library, all, sent.carrierHz);
        ASSERT_GE(pick, 0) << values[2];
        ASSERT_EQ(best.size(), 1u) << values[2];
        // PickBestResult returns an index into all, and it must name the same library entry as the
        // best-only run.
        EXPECT_EQ(best[0].libIndex, all[static_cast<std::size_t>(pick)].libIndex) << values[2];
        EXPECT_EQ(best[0].libIndex, nec) << values[2];
        Int32List read;
        for (const UserParameter& param : best[0].parameters)
            if (!param.toggle) read.push_back(static_cast<std::int32_t>(param.value));
        EXPECT_EQ(read, values);
    }
}

} // namespace
} // namespace ir::device::test

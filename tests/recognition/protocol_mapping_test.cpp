// The mapping from the collections' numbering to our parameters: hand-worked cases, the raw data
// the Arduino-IRremote logs print beside each decode, and agreement between the formats a row
// names, on the collections' own signals.

#include "engine/IrTypes.h"
#include "recognition/ShippedLibrary.h"
#include "support/ArduinoLogLoader.h"
#include "support/CaptureFolders.h"
#include "support/FlipperIrLoader.h"
#include "support/ProtocolMapping.h"
#include "support/SigrokLoader.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ir::recognition {
namespace {

namespace fs = std::filesystem;
using testsupport::Capture;
using testsupport::ExpectedDecode;
using Stated = std::map<std::string, std::int64_t>;
using Ints = std::vector<std::int64_t>;

const fs::path kDataSrc = IR_DATA_SRC_DIR;
constexpr const char* kFlipper = "flipper-irdb-cc0";
constexpr const char* kArduino = "Arduino-IRremote";
constexpr const char* kSigrok = "sigrok-dumps";

const ExpectedDecode* findDecode(const std::vector<ExpectedDecode>& all, const std::string& id) {
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const ExpectedDecode& e) { return e.protocolId == id; });
    return it == all.end() ? nullptr : &*it;
}

Ints statedBits(const ExpectedDecode& e) {
    Ints out;
    for (const std::int32_t v : testsupport::encodeValues(e))
        out.push_back(v);
    return out;
}

engine::RecognitionResult resultOf(const std::string& id, const Ints& values) {
    engine::RecognitionResult r;
    r.protocolId = id;
    for (const std::int64_t v : values) {
        engine::UserParameter p;
        p.value = v;
        r.parameters.push_back(p);
    }
    return r;
}

// Cases worked out by hand from each collection's encoder; values in the format's order.
struct MappingCase {
    const char* source;
    const char* protocol;
    Stated stated;
    const char* firstId; // nullptr: no format carries it
    Ints firstValues;
    std::vector<std::pair<const char*, Ints>> alsoContains;
    std::vector<const char*> notContains;
};

TEST(ProtocolMappingTest, CollectionNumberingGivesOurParameters) {
    const MappingCase cases[] = {
        // Flipper NEC: address byte and its inverse, command byte and its inverse.
        {kFlipper,
         "NEC",
         {{"address", 0x04}, {"command", 0x08}},
         "PID0051",
         {0x04, 0xFB, 0x08},
         {{"PID0207", {0x04, 0xFB, 0x08}}, {"PID0295", {0x04, 0xFB, 0x08, 0xF7}}},
         {"PID0200", "PID0203"}},
        // NECext: 16-bit address and command, low bytes first; the NEC-with-~F formats only when
        // the command's high byte is the inverse of its low byte.
        {kFlipper,
         "NECext",
         {{"address", 0x0B00}, {"command", 0x3DBB}},
         "PID0295",
         {0x00, 0x0B, 0xBB, 0x3D},
         {{"PID0211", {0x00, 0x0B, 0xBB, 0x3D}}},
         {"PID0051", "PID0207"}},
        {kFlipper,
         "NECext",
         {{"address", 0xBF40}, {"command", 0xED12}},
         "PID0295",
         {0x40, 0xBF, 0x12, 0xED},
         {{"PID0051", {0x40, 0xBF, 0x12}}},
         {}},
        {kFlipper,
         "Samsung32",
         {{"address", 0x07}, {"command", 0x02}},
         "PID0203",
         {0x07, 0x07, 0x02, 0xFD},
         {{"PID0200", {0x07, 0x07, 0x02}}},
         {"PID0051", "PID0207"}},
        {kFlipper, "RC5", {{"address", 0x05}, {"command", 0x0C}}, "PID0045", {2, 5, 12}, {}, {}},
        {kFlipper, "RC5X", {{"address", 0x14}, {"command", 0x10}}, "PID0045", {0, 20, 16}, {}, {}},
        {kFlipper,
         "RC6",
         {{"address", 0x20}, {"command", 0x0C}},
         "PID0176",
         {1, 0, 0x20, 0x0C},
         {},
         {"PID0060"}},
        {kFlipper, "SIRC", {{"address", 0x01}, {"command", 0x15}}, "PID0003", {0x15, 0x01}, {}, {}},
        {kFlipper, "SIRC15", {{"address", 0x54}, {"command", 0x15}}, "PID0219", {0x15, 0x54}, {}, {}},
        // An address past SIRC15's 8 bits: Flipper refuses the signal, no format of ours carries it.
        {kFlipper, "SIRC15", {{"address", 0x0E9A}, {"command", 0x2F}}, nullptr, {}, {}, {}},
        {kFlipper, "SIRC20", {{"address", 0x1FF1}, {"command", 0x76}}, "PID0220", {0x76, 0x11, 0xFF}, {}, {}},
        // Kaseikyo "80 02 20 00" / "D0 03": vendor 0x2002, genre1 8, command 0x3D: Panasonic TV
        // power, D = 128, S = 0, F = 61; the parity byte 0x80 ^ 0x00 ^ 0x3D gives E = 0xD.
        {kFlipper,
         "Kaseikyo",
         {{"address", 0x00200280}, {"command", 0x3D0}},
         "PID0224",
         {128, 0, 61},
         {{"PID0233", {0x02, 0x20, 8, 0, 61, 0xD}}},
         {"PID0226"}},
        // id 3 lands in the top bits of byte 4, genre2 in the low nibble of byte 3.
        {kFlipper,
         "Kaseikyo",
         {{"address", 0x03200289}, {"command", 0x070}},
         "PID0224",
         {0x80, 0x09, 0xC7},
         {},
         {}},
        {kFlipper, "NEC42", {{"address", 0x1ABC}, {"command", 0x12}}, "PID0216", {0xBC, 0x1A, 0x12}, {}, {}},
        {kFlipper,
         "NEC42ext",
         {{"address", 0x1ABC | (0x0543 << 13)}, {"command", 0xED12}},
         "PID0216",
         {0xBC, 0x1A, 0x12},
         {},
         {}},
        {kFlipper,
         "NEC42ext",
         {{"address", 0x1ABC | (0x0001 << 13)}, {"command", 0xED12}},
         nullptr,
         {},
         {},
         {}},
        {kFlipper, "Pioneer", {{"address", 0xAA}, {"command", 0x1C}}, "PID0214", {0xAA, 0x55, 0x1C}, {}, {}},
        {kFlipper, "RCA", {{"address", 0x0F}, {"command", 0x54}}, "PID0241", {0x0F, 0x54}, {}, {}},
        // IRremote: an 8-bit NEC address was sent with its inverse, a 16-bit one low byte first.
        {kArduino, "NEC", {{"address", 0x04}, {"command", 0x08}}, "PID0051", {0x04, 0xFB, 0x08}, {}, {}},
        {kArduino, "NEC", {{"address", 0x102}, {"command", 0x34}}, "PID0051", {0x02, 0x01, 0x34}, {}, {}},
        // Samsung "Address=0xF2" is 0xF2F2 or 0x00F2; the raw data tells.
        {kArduino,
         "Samsung",
         {{"address", 0xF2}, {"command", 0x87}, {"raw-data", 0x788700F2}},
         "PID0203",
         {0xF2, 0x00, 0x87, 0x78},
         {},
         {}},
        {kArduino,
         "Samsung",
         {{"address", 0xF2}, {"command", 0x87}, {"raw-data", 0x7887F2F2}},
         "PID0203",
         {0xF2, 0xF2, 0x87, 0x78},
         {},
         {}},
        {kArduino,
         "Samsung",
         {{"address", 0xFFF1}, {"command", 0x9876}},
         "PID0203",
         {0xF1, 0xFF, 0x76, 0x98},
         {},
         {"PID0200"}},
        {kArduino,
         "Onkyo",
         {{"address", 0xF1}, {"command", 0xC076}, {"raw-data", 0xC0760EF1}},
         "PID0295",
         {0xF1, 0x0E, 0x76, 0xC0},
         {},
         {}},
        {kArduino,
         "Apple",
         {{"address", 0xF1}, {"command", 0x76}},
         "PID0295",
         {0xEE, 0x87, 0x76, 0xF1},
         {},
         {}},
        // RC5 commands 64-127 have the field bit 0; the toggle is the low bit of our first parameter.
        {kArduino,
         "RC5",
         {{"address", 0x11}, {"command", 0x76}, {"toggle", 1}},
         "PID0045",
         {1, 0x11, 0x36},
         {},
         {}},
        {kArduino, "RC5", {{"address", 0x11}, {"command", 0x36}}, "PID0045", {2, 0x11, 0x36}, {}, {}},
        {kArduino,
         "Marantz",
         {{"address", 0x12}, {"command", 0x07}, {"extra", 0x38}, {"toggle", 1}},
         "PID0047",
         {3, 0x12, 0x07, 0x38},
         {},
         {}},
        {kArduino,
         "Sony",
         {{"address", 0x1FF1}, {"command", 0x76}, {"bits", 20}},
         "PID0220",
         {0x76, 0x11, 0xFF},
         {},
         {"PID0003", "PID0219"}},
        {kArduino,
         "Sony",
         {{"address", 0xF2}, {"command", 0x07}, {"bits", 15}},
         "PID0219",
         {0x07, 0xF2},
         {},
         {"PID0003", "PID0220"}},
        {kArduino,
         "Panasonic",
         {{"address", 0xFF1}, {"command", 0x76}},
         "PID0224",
         {0x10, 0xFF, 0x76},
         {{"PID0233", {0x02, 0x20, 1, 0xFF, 0x76, 9}}},
         {}},
        {kArduino,
         "Kaseikyo_Denon",
         {{"address", 0xFF1}, {"command", 0x76}},
         "PID0226",
         {1, 15, 0x76F},
         {{"PID0233", {84, 50, 1, 0xFF, 0x76, 9}}},
         {}},
        // Vendor 0x4711 has the parity nibble 3: raw 0x9A76FF134711, the parity byte 0x13 ^ 0xFF ^
        // 0x76 = 0x9A gives E = 0xA (and PID0233's C = 9).
        {kArduino,
         "Kaseikyo",
         {{"address", 0xFF1}, {"command", 0x76}, {"extra", 0x4711}},
         "PID0233",
         {0x11, 0x47, 1, 0xFF, 0x76, 0xA},
         {},
         {"PID0224", "PID0226"}},
        // Printed as Denon, but the extension bits are Sharp's.
        {kArduino,
         "Denon",
         {{"address", 0x11}, {"command", 0x76}, {"raw-data", 0x2ED1}},
         "PID0240",
         {0x11, 0x76},
         {{"PID0338", {0x2ED1}}},
         {"PID0239"}},
        {kArduino,
         "Denon",
         {{"address", 0x11}, {"command", 0x76}},
         "PID0239",
         {0x11, 0x76},
         {{"PID0338", {0x0ED1}}},
         {"PID0240"}},
        {kArduino, "BoseWave", {{"address", 0}, {"command", 0x76}}, "PID0249", {0x6E}, {}, {}},
        {kArduino, "Samsung48", {{"address", 0xF2}, {"command", 0xA987}}, nullptr, {}, {}, {}},
        {kSigrok, "RC6", {{"mode", 0}}, "PID0176", {0, 0, 0, 0}, {}, {"PID0060"}},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.protocol + " " + (c.firstId ? c.firstId : "none"));
        const auto all = testsupport::expectedDecodes(c.source, c.protocol, c.stated);
        if (c.firstId == nullptr) {
            EXPECT_TRUE(all.empty());
            continue;
        }
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front().protocolId, c.firstId);
        EXPECT_EQ(statedBits(all.front()), c.firstValues);
        for (const auto& [id, values] : c.alsoContains) {
            const ExpectedDecode* e = findDecode(all, id);
            ASSERT_NE(e, nullptr) << id;
            EXPECT_EQ(statedBits(*e), values) << id;
        }
        for (const char* id : c.notContains)
            EXPECT_EQ(findDecode(all, id), nullptr) << id;
    }
}

TEST(ProtocolMappingTest, UnstatedBitsMatchAnything) {
    // Flipper files give no RC5 toggle: field bit 1 with either toggle, not field bit 0.
    const auto rc5 = testsupport::expectedDecodes(kFlipper, "RC5", {{"address", 5}, {"command", 12}});
    EXPECT_TRUE(testsupport::matchesExpected(rc5, resultOf("PID0045", {2, 5, 12})));
    EXPECT_TRUE(testsupport::matchesExpected(rc5, resultOf("PID0045", {3, 5, 12})));
    EXPECT_FALSE(testsupport::matchesExpected(rc5, resultOf("PID0045", {1, 5, 12})));
    EXPECT_FALSE(testsupport::matchesExpected(rc5, resultOf("PID0045", {2, 5, 13})));
    EXPECT_FALSE(testsupport::matchesExpected(rc5, resultOf("PID0047", {2, 5, 12, 0})));
    // A raw Flipper signal with only its remote's address known: any command.
    const auto necAddressOnly = testsupport::expectedDecodes(kFlipper, "NEC", {{"address", 0x45}});
    EXPECT_TRUE(testsupport::matchesExpected(necAddressOnly, resultOf("PID0051", {0x45, 0xBA, 0x16})));
    EXPECT_FALSE(testsupport::matchesExpected(necAddressOnly, resultOf("PID0051", {0x45, 0x45, 0x16})));
    // Nothing stated: the protocol alone decides, whatever the values.
    const auto sigrokNec = testsupport::expectedDecodes(kSigrok, "NEC", {});
    EXPECT_TRUE(testsupport::matchesExpected(sigrokNec, resultOf("PID0207", {1, 2, 3})));
    EXPECT_FALSE(testsupport::matchesExpected(sigrokNec, resultOf("PID0200", {1, 2, 3})));
    // Toggle parameters are left out of the comparison.
    engine::RecognitionResult withToggle = resultOf("PID0003", {0x15, 0x01});
    engine::UserParameter toggle;
    toggle.toggle = true;
    toggle.value = 1;
    withToggle.parameters.insert(withToggle.parameters.begin(), toggle);
    EXPECT_TRUE(testsupport::matchesExpected(
        testsupport::expectedDecodes(kFlipper, "SIRC", {{"address", 1}, {"command", 0x15}}), withToggle));
}

TEST(ProtocolMappingTest, EveryProtocolNameOfTheCollectionsHasARow) {
    std::set<std::pair<std::string, std::string>> names;
    for (const Capture& c : testsupport::loadArduinoLogs(testsupport::arduinoFolder(kDataSrc)))
        names.insert({c.source, c.protocol});
    for (const Capture& c : testsupport::loadSigrokCaptures(testsupport::sigrokFolder(kDataSrc)))
        names.insert({c.source, c.protocol});
    for (const auto& s : testsupport::loadFlipperParsed(testsupport::flipperFolder(kDataSrc)))
        names.insert({kFlipper, s.protocol});
    ASSERT_GT(names.size(), 10u);
    for (const auto& [source, protocol] : names) {
        if (protocol.empty()) continue; // the collection states none
        EXPECT_NE(testsupport::findProtocolRow(source, protocol), nullptr) << source << " " << protocol;
    }
    for (const testsupport::ProtocolRow& row : testsupport::protocolRows())
        if (row.protocolIds.empty()) EXPECT_FALSE(row.note.empty()) << row.source << " " << row.protocol;
}

// IRremote prints the bits it received beside its decode; the mapping from its address and
// command must give the same bits.
std::int64_t byteOf(std::int64_t raw, int index) {
    return (raw >> (8 * index)) & 0xFF;
}

TEST(ProtocolMappingTest, ArduinoDecodesMapToTheRawDataPrintedBesideThem) {
    int checked = 0;
    for (const Capture& c : testsupport::loadArduinoLogs(testsupport::arduinoFolder(kDataSrc))) {
        const auto rawIt = c.stated.find("raw-data");
        if (rawIt == c.stated.end()) continue;
        const std::int64_t raw = rawIt->second;
        const auto all = testsupport::expectedDecodes(c);
        SCOPED_TRACE(c.file + " " + c.name + " " + c.protocol);
        const auto check = [&](const char* id, const Ints& fromRaw) {
            const ExpectedDecode* e = findDecode(all, id);
            ASSERT_NE(e, nullptr) << id;
            EXPECT_EQ(statedBits(*e), fromRaw) << id;
            ++checked;
        };
        const std::string& p = c.protocol;
        if (p == "NEC" || p == "NEC2" || p == "Onkyo" || p == "Apple") {
            check("PID0295", {byteOf(raw, 0), byteOf(raw, 1), byteOf(raw, 2), byteOf(raw, 3)});
        } else if (p == "Samsung") {
            check("PID0203", {byteOf(raw, 0), byteOf(raw, 1), byteOf(raw, 2), byteOf(raw, 3)});
        } else if (p == "Sony") {
            const std::int64_t bits = c.stated.at("bits");
            const Ints values = bits == 20   ? Ints{raw & 0x7F, (raw >> 7) & 0x1F, (raw >> 12) & 0xFF}
                                : bits == 15 ? Ints{raw & 0x7F, (raw >> 7) & 0xFF}
                                             : Ints{raw & 0x7F, (raw >> 7) & 0x1F};
            check(bits == 20 ? "PID0220" : bits == 15 ? "PID0219" : "PID0003", values);
        } else if (p == "RC5") {
            // 13 bits, most significant first: field bit, toggle, 5 address bits, 6 command bits.
            check("PID0045", {(raw >> 11) & 3, (raw >> 6) & 0x1F, raw & 0x3F});
        } else if (p == "Marantz") {
            check("PID0047", {(raw >> 17) & 3, (raw >> 12) & 0x1F, (raw >> 6) & 0x3F, raw & 0x3F});
        } else if (p == "RC6") {
            check("PID0176", {1, 0, (raw >> 8) & 0xFF, raw & 0xFF});
        } else if (p == "Panasonic" || p == "Kaseikyo_Denon") {
            // The 64-bit log prints all six bytes (vendor first), the other the last four.
            const std::int64_t vendor = p == "Panasonic" ? 0x2002 : 0x3254;
            const std::int64_t frame = (raw & 0xFFFF) == vendor ? raw >> 16 : raw;
            EXPECT_EQ(byteOf(frame, 3), byteOf(frame, 0) ^ byteOf(frame, 1) ^ byteOf(frame, 2));
            if (p == "Panasonic")
                check("PID0224", {byteOf(frame, 0), byteOf(frame, 1), byteOf(frame, 2)});
            else
                check("PID0226", {byteOf(frame, 0) >> 4, byteOf(frame, 1) & 0xF,
                                  (byteOf(frame, 1) >> 4) | (byteOf(frame, 2) << 4)});
        } else if (p == "Kaseikyo") {
            const std::int64_t vendor = c.stated.at("extra");
            const std::int64_t frame = (raw & 0xFFFF) == vendor ? raw >> 16 : raw;
            EXPECT_EQ(byteOf(frame, 3), byteOf(frame, 0) ^ byteOf(frame, 1) ^ byteOf(frame, 2));
            check("PID0233", {vendor & 0xFF, vendor >> 8, byteOf(frame, 0) >> 4, byteOf(frame, 1),
                              byteOf(frame, 2), byteOf(frame, 3) & 0xF});
        } else if (p == "Denon" || p == "Sharp") {
            check("PID0338", {raw & 0x7FFF});
        } else if (p == "BoseWave") {
            // Sent least significant bit first, read most significant first by the Bose format.
            std::int64_t reversed = 0;
            for (int i = 0; i < 8; ++i)
                reversed |= ((raw >> i) & 1) << (7 - i);
            check("PID0249", {reversed});
        }
    }
    EXPECT_GT(checked, 80);
}

class ProtocolMappingOnSignalsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shipped_ = new ShippedLibrary;
        ASSERT_TRUE(shipped_->build(fs::path(IR_SOURCE_DIR) / "data-src" / "protocols", error_)) << error_;
    }
    static void TearDownTestSuite() { delete shipped_; }
    void SetUp() override { ASSERT_FALSE(shipped_->library().empty()) << error_; }

    static ShippedLibrary* shipped_;
    static std::string error_;
};
ShippedLibrary* ProtocolMappingOnSignalsTest::shipped_ = nullptr;
std::string ProtocolMappingOnSignalsTest::error_;

// The formats of one row describe the same wave: whichever of them reads a real capture must read
// the values the mapping gives it.
TEST_F(ProtocolMappingOnSignalsTest, EveryStatedFormatThatReadsAnArduinoDumpReadsTheStatedValues) {
    int decoded = 0;
    for (const Capture& c : testsupport::loadArduinoLogs(testsupport::arduinoFolder(kDataSrc))) {
        const auto expected = testsupport::expectedDecodes(c);
        if (expected.empty()) continue;
        SCOPED_TRACE(c.file + " " + c.name + " " + c.protocol);
        for (const engine::RecognitionResult& r :
             shipped_->recogniseAll(c.durations01us, engine::kCarrierNotMeasured)) {
            const ExpectedDecode* e = findDecode(expected, r.protocolId);
            if (e == nullptr) continue;
            EXPECT_TRUE(testsupport::matchesExpected(*e, r)) << r.protocolId;
            ++decoded;
        }
    }
    EXPECT_GT(decoded, 150);
}

// The same for Flipper's parsed signals: encoded with the first format of their row, every other
// format of the row that reads the wave reads the values the mapping gives it.
TEST_F(ProtocolMappingOnSignalsTest, EveryStatedFormatThatReadsAnEncodedFlipperSignalReadsTheStatedValues) {
    int crossDecoded = 0;
    for (const auto& s : testsupport::loadFlipperParsed(testsupport::flipperFolder(kDataSrc))) {
        const auto expected = testsupport::expectedDecodes(s);
        if (expected.empty()) continue;
        SCOPED_TRACE(s.file + " " + s.name + " " + s.protocol);
        engine::Int32List wave01us;
        std::int32_t carrierHz = 0;
        ASSERT_TRUE(shipped_->encode(expected.front().protocolId, testsupport::encodeValues(expected.front()),
                                     wave01us, carrierHz));
        for (const ExpectedDecode& e : expected) {
            engine::RecognitionResult r;
            if (!shipped_->decodeWith(e.protocolId, wave01us, 0.30f, 0.30f, 0.80f, r)) {
                EXPECT_NE(e.protocolId, expected.front().protocolId) << "does not read its own encoding";
                continue;
            }
            EXPECT_TRUE(testsupport::matchesExpected(e, r)) << e.protocolId;
            if (&e != &expected.front()) ++crossDecoded;
        }
    }
    EXPECT_GT(crossDecoded, 1000);
}

} // namespace
} // namespace ir::recognition

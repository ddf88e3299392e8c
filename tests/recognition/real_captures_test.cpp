// Recognition of real recordings: every capture and parsed signal of the public collections is
// recognised with the shipped library and the program's retries, and compared with the protocol
// and values its collection states (tests/support/ProtocolMapping.h maps their numbering to ours).
// Each test prints its rate table and the reason for every miss (see RATES.md beside this file),
// and fails when a collection's count recognised as stated drops below what is reached now.

#include "engine/IrTypes.h"
#include "recognition/MissReasons.h"
#include "recognition/RateTable.h"
#include "recognition/SampleHalf.h"
#include "recognition/ShippedLibrary.h"
#include "support/ArduinoLogLoader.h"
#include "support/CaptureFolders.h"
#include "support/FlipperIrLoader.h"
#include "support/ProtocolMapping.h"
#include "support/SigrokLoader.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ir::recognition {
namespace {

namespace fs = std::filesystem;
using testsupport::Capture;
using testsupport::ExpectedDecode;

const fs::path kDataSrc = IR_DATA_SRC_DIR;
constexpr const char* kFlipper = "flipper-irdb-cc0";
// Key presses in the sigrok recordings are 148 ms apart or more, the repeats of a held key at
// most 96 ms: split there, each capture is what learning one key press records.
constexpr std::int64_t kKeyPressGapUs = 120000;

// What is recognised as stated now, per collection: fewer fails the test.
const std::map<std::string, int> kMinimumAsStated = {
    {"Arduino-IRremote", 113},         {"sigrok-dumps, transmissions", 186},
    {"sigrok-dumps, key presses", 91}, {"flipper-irdb-cc0, parsed", 1426},
    {"flipper-irdb-cc0, raw", 5},
};

// Signals whose stated values none of the protocol's formats can carry get a row of their own.
std::string rowName(const std::string& protocol, const std::vector<ExpectedDecode>& expected,
                    const testsupport::ProtocolRow* row) {
    if (expected.empty() && row != nullptr && !row->protocolIds.empty())
        return protocol + " (values no format carries)";
    return protocol;
}

bool sameReading(const engine::RecognitionResult& a, const engine::RecognitionResult& b) {
    if (a.protocolId != b.protocolId || a.parameters.size() != b.parameters.size()) return false;
    for (std::size_t i = 0; i < a.parameters.size(); ++i)
        if (a.parameters[i].value != b.parameters[i].value) return false;
    return true;
}

std::string statedText(const std::map<std::string, std::int64_t>& stated) {
    std::ostringstream out;
    for (const auto& [name, value] : stated)
        out << name << "=0x" << std::hex << value << std::dec << " ";
    return out.str();
}

class RealCapturesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shipped_ = new ShippedLibrary;
        ASSERT_TRUE(shipped_->build(fs::path(IR_SOURCE_DIR) / "data-src" / "protocols", buildError_))
            << buildError_;
    }
    static void TearDownTestSuite() { delete shipped_; }
    void SetUp() override { ASSERT_FALSE(shipped_->library().empty()) << buildError_; }

    // Recognises one wave and counts the outcome under (collection, rowLabel); prints a miss.
    void tally(const std::string& collection, const std::string& rowLabel, const std::string& label,
               const engine::Int32List& wave01us, std::int32_t carrierHz,
               const std::vector<ExpectedDecode>& expected, const testsupport::ProtocolRow* row) {
        const engine::RecognitionResults best = shipped_->recognise(wave01us, carrierHz);
        // The mends after the ladder only read what it could not: a wave it read keeps its reading.
        const engine::RecognitionResults plain = shipped_->recognisePlain(wave01us, carrierHz);
        if (!plain.empty())
            EXPECT_TRUE(!best.empty() && sameReading(plain.front(), best.front()))
                << label << ": " << describeResult(plain.front()) << " became "
                << (best.empty() ? std::string("nothing") : describeResult(best.front()));
        bool amongAll = false;
        if (!expected.empty())
            for (const auto& r : shipped_->recogniseAll(wave01us, carrierHz))
                amongAll = amongAll || testsupport::matchesExpected(expected, r);
        Outcome outcome = Outcome::NotRecognised;
        if (!best.empty())
            outcome = testsupport::matchesExpected(expected, best.front()) ? Outcome::AsStated
                                                                           : Outcome::SomethingElse;
        table_.add(collection, rowLabel, outcome, amongAll);
        halves_.add(collection, HalfOf(label), outcome, amongAll);
        if (outcome != Outcome::AsStated)
            misses_ << "  " << rowLabel << " | " << label << " | expected " << describeExpected(expected)
                    << " | " << missReason(*shipped_, wave01us, expected, row, outcome, best, amongAll)
                    << "\n";
    }

    void tallyCapture(const std::string& collection, const Capture& c, std::int32_t carrierHz) {
        const std::string label = c.file + " " + c.name + " " + statedText(c.stated);
        if (c.protocol.empty()) {
            // No protocol stated: shown, not counted.
            const auto best = shipped_->recognise(c.durations01us, carrierHz);
            unstated_ << "  " << label << " -> " << (best.empty() ? "nothing" : describeResult(best.front()))
                      << "\n";
            return;
        }
        const auto expected = testsupport::expectedDecodes(c);
        const testsupport::ProtocolRow* row = testsupport::findProtocolRow(c.source, c.protocol);
        tally(collection, rowName(c.protocol, expected, row), label, c.durations01us, carrierHz, expected,
              row);
    }

    void report(const std::string& collection) {
        std::cout << "\n" << table_.markdown() << "\nBy half of the captures:\n\n" << halves_.markdown();
        if (!misses_.str().empty()) std::cout << "\nMisses (" << collection << "):\n" << misses_.str();
        if (!unstated_.str().empty())
            std::cout << "\nNo protocol stated (" << collection << "):\n" << unstated_.str();
        const RateRow total = table_.collectionTotal(collection);
        EXPECT_GT(total.total, 0);
        EXPECT_GE(total.asStated, kMinimumAsStated.at(collection))
            << collection << ": fewer captures recognised as stated than before";
        EXPECT_EQ(total.somethingElse, 0)
            << collection << ": captures taken for another protocol or other values";
    }

    static ShippedLibrary* shipped_;
    static std::string buildError_;
    RateTable table_;
    RateTable halves_;
    std::ostringstream misses_;
    std::ostringstream unstated_;
};
ShippedLibrary* RealCapturesTest::shipped_ = nullptr;
std::string RealCapturesTest::buildError_;

// A receiver's output carries no carrier: the program tries every modulated format then.
std::int32_t carrierOf(const Capture& c) {
    return c.carrierHz > 0 ? c.carrierHz : engine::kCarrierNotMeasured;
}

TEST_F(RealCapturesTest, ArduinoIrremoteDumpsAreRecognisedAsDecoded) {
    const std::string collection = "Arduino-IRremote";
    for (const Capture& c : testsupport::loadArduinoLogs(testsupport::arduinoFolder(kDataSrc)))
        tallyCapture(collection, c, carrierOf(c));
    report(collection);
}

TEST_F(RealCapturesTest, SigrokTransmissionsAreRecognisedAsTheirFolderSays) {
    const std::string collection = "sigrok-dumps, transmissions";
    for (const Capture& c : testsupport::loadSigrokCaptures(testsupport::sigrokFolder(kDataSrc)))
        tallyCapture(collection, c, carrierOf(c));
    report(collection);
}

TEST_F(RealCapturesTest, SigrokKeyPressesAreRecognisedAsTheirFolderSays) {
    const std::string collection = "sigrok-dumps, key presses";
    for (const Capture& c :
         testsupport::loadSigrokCaptures(testsupport::sigrokFolder(kDataSrc), nullptr, kKeyPressGapUs))
        tallyCapture(collection, c, carrierOf(c));
    report(collection);
}

// Parsed signals hold no timings: each is encoded with the first format the mapping names for it,
// in 0.1 us at that format's carrier, and recognised back.
TEST_F(RealCapturesTest, FlipperParsedSignalsEncodedWithOurFormatsAreRecognisedBack) {
    const std::string collection = "flipper-irdb-cc0, parsed";
    for (const testsupport::ParsedSignal& s :
         testsupport::loadFlipperParsed(testsupport::flipperFolder(kDataSrc))) {
        const auto expected = testsupport::expectedDecodes(s);
        const std::string label = s.file + " " + s.name;
        const testsupport::ProtocolRow* row = testsupport::findProtocolRow(kFlipper, s.protocol);
        engine::Int32List wave01us;
        std::int32_t carrierHz = 0;
        if (expected.empty() ||
            !shipped_->encode(expected.front().protocolId, testsupport::encodeValues(expected.front()),
                              wave01us, carrierHz)) {
            table_.add(collection, rowName(s.protocol, expected, row), Outcome::NotRecognised, false);
            misses_ << "  " << rowName(s.protocol, expected, row) << " | " << label
                    << " | no format to encode it with (" << (row ? row->note : std::string("no row"))
                    << ")\n";
            continue;
        }
        tally(collection, s.protocol, label, wave01us, carrierHz, expected, row);
    }
    report(collection);
}

// The raw signals state no protocol; where every parsed signal of their file has one protocol and
// address, a raw one of the same remote is expected to be that protocol and address too.
TEST_F(RealCapturesTest, FlipperRawSignalsAreRecognisedAsTheirRemote) {
    const std::string collection = "flipper-irdb-cc0, raw";
    const auto folder = testsupport::flipperFolder(kDataSrc);
    std::map<std::string, std::set<std::pair<std::string, std::uint32_t>>> remoteOf;
    for (const testsupport::ParsedSignal& s : testsupport::loadFlipperParsed(folder))
        remoteOf[s.file].insert({s.protocol, s.address});
    for (const Capture& c : testsupport::loadFlipperRaw(folder)) {
        const auto& remote = remoteOf[c.file];
        if (remote.size() != 1) {
            tallyCapture(collection, c, carrierOf(c));
            continue;
        }
        const auto& [protocol, address] = *remote.begin();
        const std::map<std::string, std::int64_t> stated = {{"address", address}};
        tally(collection, protocol + " (from its file)", c.file + " " + c.name + " " + statedText(stated),
              c.durations01us, carrierOf(c), testsupport::expectedDecodes(kFlipper, protocol, stated),
              testsupport::findProtocolRow(kFlipper, protocol));
    }
    report(collection);
}

} // namespace
} // namespace ir::recognition

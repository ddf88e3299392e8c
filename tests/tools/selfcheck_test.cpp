/*
 * Tests the round-trip self-check. Protocol text is read, built into a library image and parsed
 * back into a protocol list, and then CheckRoundTrips reports failures and the formats that decode
 * each other's captures. libraryOf and necLike build libraries from inline text. The fixture
 * writes source files to a temporary directory so that RunProtocolsCommand can be run end to end.
 * The tests cover report contents, printed text, sameness across runs and exit codes.
 */
#include "engine/ProtocolLibrary.h"
#include "mkdata/LibraryImage.h"
#include "mkdata/MkdataCommands.h"
#include "mkdata/ProtocolTextReader.h"
#include "mkdata/SelfCheck.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace ir::mkdata {
namespace {

namespace fs = std::filesystem;

// Reads the text as if it came from check.txt, builds the image and parses it back. A failed parse
// is only recorded by EXPECT_EQ, so the list is still returned even when it may be empty; callers
// using at(0) would then throw std::out_of_range.
engine::ProtocolList libraryOf(const std::string& text) {
    LibrarySource source;
    ReadProtocolText(text, "check.txt", source, false);
    engine::ProtocolList library;
    EXPECT_EQ(engine::ParseProtocolLibrary(BuildLibraryImage(source), library, false),
              engine::LibraryLoadResult::Ok);
    return library;
}

// An NEC-like protocol: leader, D:8, F:8, then `fourth`, stop mark. symbol1 and the fourth field
// are what the cases break.
std::string necLike(const std::string& id, const std::string& symbol1, const std::string& fourth) {
    // The fourth field text is spliced in just before the Stop header, so it must end with a
    // newline. Fields count from Lead as 0, so F is 2, the fourth field is 3 and Stop is 4.
    return "[protocol]\nid = " + id +
           "\ndescription = NEC-like\ncarrierHz = 38000\ndigitOrder = lsb\n"
           "symbol0 = 564,-564\nsymbol1 = " +
           symbol1 +
           "\n[frame]\nname = Data\nperiodUs = 108000\nrepeat = yes\n"
           "[field]\nname = Lead\nwaveform = 9024,-4512\n"
           "[field]\nname = D\ndigits = 8\n"
           "[field]\nname = F\ndigits = 8\n" +
           fourth + "[field]\nname = Stop\nwaveform = 564,-x\n";
}
// invertedCopyOf = 2 points at F under the count in necLike, making NotF the bitwise inverse of F.
const std::string kInvertedF = "[field]\nname = NotF\ndigits = 8\ninvertedCopyOf = 2\n";

// The two protocols differ only in id, so each one decodes the other's captures. Each therefore
// gets one overlap entry naming the other with the same capture count.
TEST(RoundTripCheck, WellFormedFormatsPassAndTheirTwinsAreListed) {
    engine::ProtocolList library =
        libraryOf(necLike("PID0100", "564,-1692", kInvertedF) + necLike("PID0101", "564,-1692", kInvertedF));
    const RoundTripReport report = CheckRoundTrips(library);
    // The streamed message is evaluated only when the expectation fails, so front() is reached
    // only when failures is non-empty.
    EXPECT_TRUE(report.failures.empty()) << report.failures.front().message;
    ASSERT_EQ(report.overlaps.size(), 2u);
    const FormatOverlap& first = report.overlaps[0];
    EXPECT_EQ(first.protocolId, "PID0100");
    EXPECT_GT(first.captures, 0);
    ASSERT_EQ(first.alsoDecodedBy.size(), 1u);
    EXPECT_EQ(first.alsoDecodedBy[0].protocolId, "PID0101");
    EXPECT_EQ(first.alsoDecodedBy[0].captures, first.captures);

    std::ostringstream table;
    PrintOverlapTable(report, table);
    EXPECT_NE(table.str().find("PID0100  NEC-like"), std::string::npos) << table.str();
    // The twin's row is printed with the counts in parentheses, as the table shows them.
    EXPECT_NE(table.str().find("PID0101 (16/16)"), std::string::npos) << table.str();
}

TEST(RoundTripCheck, BrokenFormatsFailWithTheirIdAndValues) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        // 564 and 580 us lie within each other's jitter: ones are read as zeros and back.
        {"symbols that overlap", necLike("PID0110", "564,-580", kInvertedF)},
        // The fourth byte names the stop field, so a sign-flipped stop is sent where ~F belongs.
        {"~F that is no inverted copy of F",
         necLike("PID0111", "564,-1692", "[field]\nname = NotF\ndigits = 8\ninvertedCopyOf = 4\n")},
        // A frame's own last-digit waveforms make the decoder read all its digits with them.
        {"own last-digit waveforms in a frame of two fields",
         "[protocol]\nid = PID0112\ndescription = Own\ncarrierHz = 38000\ndigitOrder = lsb\n"
         "symbol0 = 564,-564\nsymbol1 = 564,-1692\n"
         "[frame]\nname = Data\nperiodUs = 108000\nrepeat = yes\n"
         "digit0 = 564,-564,564,-30000\ndigit1 = 564,-1692,564,-30000\nlastDigitWithSymbols = no\n"
         "[field]\nname = Lead\nwaveform = 9024,-4512\n"
         "[field]\nname = D\ndigits = 8\n[field]\nname = F\ndigits = 8\n"},
        // The capture ends inside the last digit, whose copy check then ignores the digit range.
        {"a ranged copy whose last digit the capture cuts short",
         "[protocol]\nid = PID0113\ndescription = Cut\ncarrierHz = 38000\ndigitOrder = lsb\n"
         "symbol0 = 564,-564\nsymbol1 = 564,-1692\n"
         "[frame]\nname = Data\n"
         "[field]\nname = Lead\nwaveform = 9024,-4512\n"
         "[field]\nname = D\ndigits = 8\n"
         "[field]\nname = NotD\ndigits = 4\ninvertedCopyOf = 1\ndigitRange = 4-7\n"},
    };
    // The expected id is taken from the parsed library rather than the case text. Every failure
    // must carry that id, begin its message with "id (" and contain ": values (". The printed form
    // must name the id and include the capture in microseconds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ProtocolList library = libraryOf(c.text);
        const std::string id = library.at(0).format->root().protocol().protocolId;
        const RoundTripReport report = CheckRoundTrips(library);
        ASSERT_FALSE(report.failures.empty());
        for (const RoundTripFailure& failure : report.failures) {
            EXPECT_EQ(failure.protocolId, id);
            EXPECT_EQ(failure.message.rfind(id + " (", 0), 0u) << failure.message;
            EXPECT_NE(failure.message.find(": values ("), std::string::npos) << failure.message;
        }
        std::ostringstream err;
        PrintFailures(report, err);
        EXPECT_NE(err.str().find("round trip failed: " + id), std::string::npos);
        EXPECT_NE(err.str().find("capture (us): "), std::string::npos);
    }
}

// Parsing the same text twice and comparing failure messages and captures one by one shows that
// the generated captures do not change between runs.
TEST(RoundTripCheck, CapturesAreTheSameOnEveryRun) {
    engine::ProtocolList first = libraryOf(necLike("PID0110", "564,-580", kInvertedF));
    engine::ProtocolList second = libraryOf(necLike("PID0110", "564,-580", kInvertedF));
    const RoundTripReport a = CheckRoundTrips(first);
    const RoundTripReport b = CheckRoundTrips(second);
    ASSERT_EQ(a.failures.size(), b.failures.size());
    for (std::size_t i = 0; i < a.failures.size(); ++i) {
        EXPECT_EQ(a.failures[i].message, b.failures[i].message);
        EXPECT_EQ(a.failures[i].capture, b.failures[i].capture);
    }
}

class RoundTripCommandTest : public ::testing::Test {
  protected:
    // The directory is named after the current test so that tests do not share it. It is cleared
    // first to remove leftovers from an earlier run that did not finish.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("selfcheck_test_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "src");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::ostringstream out_;
    std::ostringstream err_;
};

// With the check on, one bad source makes the whole command return kExitRoundTrip. err names only
// the bad format, while out still carries the good format's overlap row.
TEST_F(RoundTripCommandTest, ABrokenFormatFailsTheBuildUnlessTheCheckIsOff) {
    std::ofstream(dir_ / "src" / "pid0100-good.txt") << necLike("PID0100", "564,-1692", kInvertedF);
    std::ofstream(dir_ / "src" / "pid0110-bad.txt") << necLike("PID0110", "564,-580", kInvertedF);

    EXPECT_EQ(RunProtocolsCommand(dir_ / "src", dir_ / "data", out_, err_), kExitRoundTrip);
    EXPECT_NE(err_.str().find("round trip failed: PID0110 (NEC-like): values ("), std::string::npos)
        << err_.str();
    EXPECT_EQ(err_.str().find("PID0100 (NEC-like)"), std::string::npos) << err_.str();
    EXPECT_NE(out_.str().find("PID0100  NEC-like"), std::string::npos) << out_.str();

    // err is emptied so the message on failure shows only the second run. The trailing false turns
    // the check off, so the same sources then give kExitOk.
    err_.str("");
    EXPECT_EQ(RunProtocolsCommand(dir_ / "src", dir_ / "data", out_, err_, false), kExitOk) << err_.str();
}

TEST_F(RoundTripCommandTest, TheShippedLibraryPassesTheCheck) {
    // IR_SOURCE_DIR comes from the build. Every shipped protocol source must pass, and out must
    // carry the round-trip summary line.
    ASSERT_EQ(RunProtocolsCommand(fs::path(IR_SOURCE_DIR) / "data-src" / "protocols", dir_, out_, err_),
              kExitOk)
        << err_.str();
    EXPECT_NE(out_.str().find("round trip: "), std::string::npos);
}

} // namespace
} // namespace ir::mkdata

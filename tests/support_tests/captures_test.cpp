// The loaders of the public capture collections, on hand-made inputs and on the collections
// themselves. Expected values were read by hand from the files.

#include "base/Compression.h"
#include "base/FileIo.h"
#include "support/ArduinoLogLoader.h"
#include "support/CaptureFolders.h"
#include "support/FlipperIrLoader.h"
#include "support/SigrokLoader.h"
#include "support/SigrokSession.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ir::testsupport;

namespace {

using Durations = std::vector<std::int32_t>;

// Root under which the collection folders are found, taken from the IR_DATA_SRC_DIR macro.
const std::filesystem::path kShared = IR_DATA_SRC_DIR;

// Marks positive, spaces negative, strictly alternating from a mark, none zero.
::testing::AssertionResult wellFormed(const Capture& c) {
    if (c.durations01us.empty()) return ::testing::AssertionFailure() << c.file << " " << c.name << ": empty";
    // Even indices must be positive marks and odd indices negative spaces: {9000, -4500, 600}
    // passes, while {9000, 4500} fails at duration 1.
    for (std::size_t i = 0; i < c.durations01us.size(); ++i)
        if (c.durations01us[i] == 0 || (c.durations01us[i] > 0) != (i % 2 == 0))
            return ::testing::AssertionFailure()
                   << c.file << " " << c.name << ": duration " << i << " is " << c.durations01us[i];
    return ::testing::AssertionSuccess();
}

const Capture* findCapture(const std::vector<Capture>& all, const std::string& file,
                           const std::string& name) {
    // The first capture matching both file and name is returned; nullptr lets the callers'
    // ASSERT_NE stop the test.
    for (const auto& c : all)
        if (c.file == file && c.name == name) return &c;
    return nullptr;
}

std::vector<std::uint8_t> readShared(const std::filesystem::path& path) {
    // 64u << 20 is 67,108,864 bytes. A missing or unreadable file gives an empty vector, so the
    // failure shows in the later assertions.
    auto bytes = ir::base::readFileBytes(path, 64u << 20);
    return bytes ? *bytes : std::vector<std::uint8_t>();
}

// A sigrok session with stored entries: "metadata" and the samples as one "logic-1-1".
std::vector<std::uint8_t> makeSession(const std::string& metadata, const std::vector<std::uint8_t>& samples) {
    struct Entry {
        std::string name;
        std::vector<std::uint8_t> data;
        std::uint32_t offset = 0;
    };
    std::vector<Entry> entries = {{"metadata", {metadata.begin(), metadata.end()}}, {"logic-1-1", samples}};
    std::vector<std::uint8_t> out;
    // Takes a uint32_t and keeps its low 16 bits, writing the low byte first as ZIP's
    // little-endian fields need.
    auto u16 = [&](std::uint32_t v) { out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // A local header is 30 bytes plus the name and a central record is 46 bytes plus the name,
    // matching the offsets ZipReader reads.
    auto header = [&](const Entry& e, bool central) {
        u32(central ? 0x02014b50 : 0x04034b50);
        // Only the central record puts a "version made by" field before the version needed.
        if (central) u16(20);
        for (const std::uint32_t v : {20u, 0u, 0u, 0u, 0u})
            u16(v); // version, flags, method stored, time, date
        u32(ir::base::crc32Of(e.data));
        u32(static_cast<std::uint32_t>(e.data.size()));
        // The entries are stored uncompressed, so the compressed size and the size are the same.
        u32(static_cast<std::uint32_t>(e.data.size()));
        u16(static_cast<std::uint32_t>(e.name.size()));
        // Extra field length 0 in both kinds of header.
        u16(0);
        if (central) {
            for (int i = 0; i < 4; ++i)
                u16(0); // comment, disk, internal attributes, external (low)
            u16(0);     // external (high)
            // Lands at byte 42 of the central record, where ZipReader takes the local header
            // offset.
            u32(e.offset);
        }
        out.insert(out.end(), e.name.begin(), e.name.end());
    };
    for (auto& e : entries) {
        // Recorded before the local header is written, so the central record points at that
        // header's signature.
        e.offset = static_cast<std::uint32_t>(out.size());
        header(e, false);
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    // The central directory starts right after the last entry's data.
    const auto directory = static_cast<std::uint32_t>(out.size());
    for (const auto& e : entries)
        header(e, true);
    const auto directorySize = static_cast<std::uint32_t>(out.size()) - directory;
    u32(0x06054b50);
    // This disk 0, directory disk 0, and 2 entries both on this disk and in all, which passes
    // ZipReader's single-disk check.
    for (const std::uint32_t v : {0u, 0u, 2u, 2u})
        u16(v);
    u32(directorySize);
    u32(directory);
    // A comment length of 0 puts the end record in the last 22 bytes, the first place findEnd
    // looks.
    u16(0);
    return out;
}

} // namespace

TEST(CaptureFolders, PointAtTheCollections) {
    const auto folders = captureFolders(kShared);
    ASSERT_EQ(folders.size(), 3u);
    for (const auto& f : folders) {
        EXPECT_TRUE(std::filesystem::is_directory(f.path)) << f.path;
        // Each collection's folder name equals its source string.
        EXPECT_EQ(f.path.filename().string(), f.source);
    }
}

// ---- Flipper ----------------------------------------------------------------------------------

TEST(FlipperIrLoader, ReadsParsedAndRawSignalsOfAHandMadeFile) {
    // Starts with a byte-order mark and a CRLF header line, so the header must be recognised
    // despite both.
    const std::string text = "\xEF\xBB\xBF"
                             "Filetype: IR signals file\r\n"
                             "Version: 1\n"
                             "# \n"
                             "name: Power\n"
                             "type: parsed\n"
                             "protocol: NECext\n"
                             "address: 07 01 00 00\n"
                             "command: 1A E5 00 00\n"
                             "# \n"
                             "name: Raw one\n"
                             "type: raw\n"
                             "frequency: 36000\n"
                             "duty_cycle: 0.330000\n"
                             "data: 900 450 60\n"
                             "#\n"
                             "name: Short address\n"
                             "type: parsed\n"
                             "protocol: NEC\n"
                             "address: 07 00 00\n"
                             "command: 00 00 00 00\n"
                             "name: Zero duration\n"
                             "type: raw\n"
                             "frequency: 38000\n"
                             "data: 900 0 60\n"
                             "name: Odd\n"
                             "type: pronto\n";
    LoadReport report;
    const auto s = parseFlipperText(text, "x/y.ir", report);
    ASSERT_EQ(s.parsed.size(), 1u);
    EXPECT_EQ(s.parsed[0].file, "x/y.ir");
    EXPECT_EQ(s.parsed[0].name, "Power");
    EXPECT_EQ(s.parsed[0].protocol, "NECext");
    // The address bytes "07 01 00 00" are read with the first byte lowest, giving 0x0107; likewise
    // the command "1A E5" gives 0xE51A.
    EXPECT_EQ(s.parsed[0].address, 0x0107u);
    EXPECT_EQ(s.parsed[0].command, 0xE51Au);
    ASSERT_EQ(s.raw.size(), 1u);
    EXPECT_EQ(s.raw[0].name, "Raw one");
    EXPECT_EQ(s.raw[0].carrierHz, 36000);
    // Raw data in microseconds becomes tenths with alternating signs: 900 gives 9000, 450 gives
    // -4500 and 60 gives 600.
    EXPECT_EQ(s.raw[0].durations01us, (Durations{9000, -4500, 600}));
    EXPECT_TRUE(s.raw[0].protocol.empty());
    EXPECT_EQ(report.filesRead, 1);
    // Three skips, each with one note: "Short address" has three address bytes, "Zero duration"
    // contains a 0, and "Odd" has type pronto.
    EXPECT_EQ(report.itemsSkipped, 3);
    EXPECT_EQ(report.notes.size(), 3u);
}

TEST(FlipperIrLoader, SkipsAFileWithoutTheHeader) {
    LoadReport report;
    const auto s = parseFlipperText("name: Power\ntype: parsed\nprotocol: NEC\naddress: 01 00 00 00\n"
                                    "command: 02 00 00 00\n",
                                    "bad.ir", report);
    EXPECT_TRUE(s.parsed.empty());
    // Without the Filetype header the whole file counts as skipped, and none of its signals are
    // kept.
    EXPECT_EQ(report.filesSkipped, 1);
    EXPECT_EQ(report.filesRead, 0);
}

TEST(FlipperIrLoader, ReadsTheWholeCollection) {
    LoadReport report;
    const auto s = loadFlipperFolder(flipperFolder(kShared), &report);
    // STATS.txt: 57 files, 1470 parsed signals and 5 raw ones, all readable.
    EXPECT_GE(report.filesRead, 57);
    EXPECT_EQ(report.filesSkipped, 0);
    EXPECT_EQ(report.itemsSkipped, 0);
    EXPECT_GE(s.parsed.size(), 1470u);
    EXPECT_GE(s.raw.size(), 5u);
    EXPECT_GE(
        std::count_if(s.parsed.begin(), s.parsed.end(), [](const auto& p) { return p.protocol == "NEC"; }),
        555);

    const auto power = std::find_if(s.parsed.begin(), s.parsed.end(), [](const ParsedSignal& p) {
        return p.file == "TVs/Samsung/Samsung_BN59-01330C.ir" && p.name == "Power";
    });
    ASSERT_NE(power, s.parsed.end());
    EXPECT_EQ(power->protocol, "Samsung32");
    EXPECT_EQ(power->address, 0x07u);
    EXPECT_EQ(power->command, 0xE6u);

    // The file with a byte-order mark in front of its header.
    EXPECT_TRUE(std::any_of(s.parsed.begin(), s.parsed.end(), [](const ParsedSignal& p) {
        // The file with the byte-order mark still yields parsed signals.
        return p.file == "Projectors/Wanbo/Wanbo_T6_Max.ir";
    }));

    const Capture* bass = findCapture(s.raw, "SoundBars/Ultimea/Ultimea_Poseidon_M20.ir", "Bass Up");
    ASSERT_NE(bass, nullptr);
    EXPECT_EQ(bass->source, "flipper-irdb-cc0");
    EXPECT_EQ(bass->carrierHz, 38000);
    ASSERT_GE(bass->durations01us.size(), 3u);
    // A 9137 us mark becomes 91370 in tenths of a microsecond.
    EXPECT_EQ(bass->durations01us[0], 91370);
    EXPECT_EQ(bass->durations01us[1], -43860);
    EXPECT_EQ(bass->durations01us[2], 6820);
    for (const auto& c : s.raw)
        EXPECT_TRUE(wellFormed(c));
}

// ---- Arduino-IRremote ---------------------------------------------------------------------------

TEST(ArduinoLogLoader, ReadsDumpsOfAHandMadeLog) {
    const std::string log =
        "Protocol=NEC Address=0xF1, Command=0x76, Raw-Data=0x89760EF1, 32 bits, LSB first, "
        "Gap=754900us, Duration=68000us\n"
        "Send with: IrSender.sendNEC(0xF1, 0x76, <numberOfRepeats>);\n"
        "rawIRTimings[6]:\n"
        " -754900\n"
        " +8900,-4450\n"
        " + 600,- 550 + 650\n"
        "Duration=68000us\n"
        "\n"
        "Send arbitrary raw data\n"
        "rawIRTimings[4]:\n"
        " -1000\n"
        " +500,-500 +500\n"
        "\n"
        "Protocol=Sony Address=0x1 Command=0x2 Raw-Data=0x81 12 bits LSB first\n"
        "rawIRTimings[5]:\n"
        " -1000\n"
        " +2400,- 600 +1200\n"
        "\n"
        "Protocol=NEC2 Address=0xF2 Command=0x87 Raw-Data=0x78870DF2 32 bits LSB first Repeat\n"
        "Raw result in internal ticks (50 us) - with leading gap\n"
        "rawData[4]:\n"
        " -27948\n"
        " +90,-84\n"
        " +12\n"
        "Raw result in microseconds - with leading gap\n"
        "rawData[4]:\n"
        " -1397400\n"
        " +4500,-4200\n"
        " + 600\n"
        "uint16_t rawData[3] = {4480,4220, 580};  // Protocol=Samsung Address=0x707\n";
    LoadReport report;
    const auto captures = parseArduinoLog(log, "examples/x.log", report);
    ASSERT_EQ(captures.size(), 2u);

    const Capture& nec = captures[0];
    EXPECT_EQ(nec.source, "Arduino-IRremote");
    EXPECT_EQ(nec.file, "examples/x.log");
    // The name is the line number of the rawIRTimings header, the log's third line, not of the
    // Protocol line.
    EXPECT_EQ(nec.name, "line 3");
    EXPECT_EQ(nec.protocol, "NEC");
    EXPECT_EQ(nec.carrierHz, 0);
    // The leading -754900 gap is dropped; [6] counts it, which leaves five durations. Spaces after
    // a sign, as in "+ 600,- 550", are accepted.
    EXPECT_EQ(nec.durations01us, (Durations{89000, -44500, 6000, -5500, 6500}));
    const std::map<std::string, std::int64_t> necStated = {
        {"address", 0xF1}, {"command", 0x76}, {"raw-data", 0x89760EF1}, {"bits", 32}};
    EXPECT_EQ(nec.stated, necStated);

    const Capture& ticks = captures[1];
    EXPECT_EQ(ticks.protocol, "NEC2");
    // Ticks of 50 us: 90 is 4500 us, which is 45000 tenths; -84 gives -42000 and 12 gives 6000.
    // The leading -27948 gap is dropped.
    EXPECT_EQ(ticks.durations01us, (Durations{45000, -42000, 6000}));
    // The trailing word "Repeat" becomes repeat = 1.
    EXPECT_EQ(ticks.stated.at("repeat"), 1);
    EXPECT_EQ(ticks.stated.at("address"), 0xF2);

    // No decode for the second dump; the Sony one has 4 values under [5]; the last repeats the ticks.
    EXPECT_EQ(report.itemsSkipped, 3);
    // The closing uint16_t array line adds no capture, skip or note, as these totals show.
    EXPECT_EQ(report.notes.size(), 3u);
}

TEST(ArduinoLogLoader, RefusesDumpsThatDoNotAlternateOrOverflow) {
    // Three dumps, each refused: two marks in a row (+500,+500); a value past 64 bits; and
    // 900000000 us, which is 9,000,000,000 tenths, past the int32_t limit of 2,147,483,647.
    const std::string log = "Protocol=NEC Address=0x1 Command=0x2\n"
                            "rawIRTimings[4]:\n"
                            " -1000\n"
                            " +500,+500 +500\n"
                            "Protocol=NEC Address=0x1 Command=0x2\n"
                            "rawIRTimings[2]:\n"
                            " -1000\n"
                            " +99999999999999999999\n"
                            "Protocol=NEC Address=0x1 Command=0x2\n"
                            "rawIRTimings[2]:\n"
                            " -1000\n"
                            " +900000000\n";
    LoadReport report;
    EXPECT_TRUE(parseArduinoLog(log, "x.log", report).empty());
    // Each refused dump counts as one skipped item.
    EXPECT_EQ(report.itemsSkipped, 3);
}

TEST(ArduinoLogLoader, ReadsTheLogsOfTheCollection) {
    LoadReport report;
    const auto captures = loadArduinoLogs(arduinoFolder(kShared), &report);
    // Counted by hand: UnitTest.log 95 dumps, 5 without a decode; UnitTest_64bit.log 62, 2 without;
    // ReceiveDump.log one reception printed twice; the ReceiveDemo log has no timings.
    EXPECT_EQ(report.filesRead, 4);
    // 95 - 5 + 62 - 2 + 1 = 151 captures at least.
    EXPECT_GE(captures.size(), 151u);
    for (const auto& c : captures)
        EXPECT_TRUE(wellFormed(c));

    const Capture* nec = findCapture(captures, "examples/UnitTest/UnitTest.log", "line 17");
    ASSERT_NE(nec, nullptr);
    EXPECT_EQ(nec->protocol, "NEC");
    EXPECT_EQ(nec->stated.at("address"), 0xF1);
    EXPECT_EQ(nec->stated.at("command"), 0x76);
    // 67 = the leader mark and space, 32 bits as mark and space pairs, and a stop mark: 2 + 64 +
    // 1.
    ASSERT_EQ(nec->durations01us.size(), 67u);
    EXPECT_EQ(nec->durations01us.front(), 89000);
    EXPECT_EQ(nec->durations01us[1], -44500);
    EXPECT_EQ(nec->durations01us.back(), 6500);

    const Capture* samsung = findCapture(captures, "examples/ReceiveDump/ReceiveDump.log", "line 13");
    ASSERT_NE(samsung, nullptr);
    EXPECT_EQ(samsung->protocol, "Samsung");
    EXPECT_EQ(samsung->stated.at("address"), 0x707);
    EXPECT_EQ(samsung->stated.at("command"), 0x4);
    ASSERT_EQ(samsung->durations01us.size(), 67u);
    EXPECT_EQ(samsung->durations01us[0], 45000); // 90 ticks of 50 us
    EXPECT_EQ(samsung->durations01us[1], -42000);

    const Capture* sony20 = findCapture(captures, "examples/UnitTest/UnitTest_64bit.log", "line 498");
    ASSERT_NE(sony20, nullptr);
    EXPECT_EQ(sony20->protocol, "Sony");
    EXPECT_EQ(sony20->stated.at("bits"), 20);
    EXPECT_EQ(sony20->stated.at("address"), 0x1FF1);
    // 41 = a leader mark plus 20 bits, each a space and a mark: 1 + 40. The leader is 2.45 ms.
    ASSERT_EQ(sony20->durations01us.size(), 41u);
    EXPECT_EQ(sony20->durations01us[0], 24500);
}

// ---- sigrok -------------------------------------------------------------------------------------

TEST(SigrokSession, ReadsSampleRates) {
    struct Case {
        const char* text;
        std::int64_t hz;
    };
    // Rates are in Hz. A decimal with a unit ("1.5 MHz") and a bare number ("500000") are
    // accepted. Empty text, an unknown word, THz, zero and negative rates give 0.
    const Case cases[] = {{"1 MHz", 1'000'000},
                          {"100 kHz", 100'000},
                          {"20 kHz", 20'000},
                          {"16 MHz", 16'000'000},
                          {"500000", 500'000},
                          {"1.5 MHz", 1'500'000},
                          {"2 GHz", 2'000'000'000},
                          {"", 0},
                          {"fast", 0},
                          {"1 THz", 0},
                          {"0 Hz", 0},
                          {"-5 kHz", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(parseSampleRate(c.text), c.hz) << c.text;
}

TEST(SigrokLoader, SplitsAHandMadeRecordingWhicheverLevelIsIdle) {
    // 1 MHz, one sample = 1 us = 10 in 0.1 us. NEC-like leader, a 40 ms silence, then a frame, a
    // 12 ms frame gap and a frame the recording cuts off.
    const std::vector<std::pair<bool, int>> activeRuns = {
        {false, 40000}, {true, 9000},   {false, 4500}, {true, 560},  {false, 40000},
        {true, 1000},   {false, 12000}, {true, 500},   {false, 300}, {true, 200}};
    struct Case {
        const char* what;
        const char* probes; // metadata lines naming the probes
        int bit;
        bool idleHigh;
        int unitSize;
    };
    // Probe n is bit n - 1: probe2 is bit 1 of a single byte, and probe10 is bit 9, which needs
    // 2-byte samples. The first case idles high and the second idles low.
    const Case cases[] = {
        {"active-low IR on probe 2", "probe1=RAW\nprobe2=IR\n", 1, true, 1},
        {"active-high IRRX on probe 10", "probe1=IR Toy IRDETECT\nprobe10=IR Toy IRRX\n", 9, false, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> samples;
        int sampleIndex = 0;
        for (const auto& [active, count] : activeRuns) {
            for (int i = 0; i < count; ++i, ++sampleIndex) {
                // The probe's level is high when active differs from idleHigh, so in the
                // active-low case active samples give 0.
                const bool level = active != c.idleHigh;
                std::uint32_t word = level ? (1u << c.bit) : 0;
                // Bit 0 flips every 13 samples, so reading probe 1 instead would give durations of
                // about 13 us.
                word |= (sampleIndex / 13) % 2; // carrier noise on probe 1
                // Each sample word is written low byte first, unitSize bytes long.
                for (int b = 0; b < c.unitSize; ++b)
                    samples.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
            }
        }
        const std::string metadata = "[global]\nsigrok version=0.5.1\n\n[device 1]\ncapturefile=logic-1\n"
                                     "samplerate=1 MHz\n" +
                                     std::string(c.probes) + "unitsize=" + std::to_string(c.unitSize) + "\n";
        LoadReport report;
        const auto captures = parseSigrokSession(makeSession(metadata, samples), "ir/nec/x.sr", report);
        ASSERT_EQ(captures.size(), 2u) << c.what;
        // 9000 samples are 9 ms, which is 90000 tenths; 560 samples give 5600.
        EXPECT_EQ(captures[0].durations01us, (Durations{90000, -45000, 5600})) << c.what;
        // The frame cut off after the 12 ms gap is dropped, which leaves the 1 ms mark alone as
        // the second capture.
        EXPECT_EQ(captures[1].durations01us, (Durations{10000})) << c.what;
        EXPECT_EQ(captures[0].protocol, "NEC") << c.what;
        EXPECT_EQ(captures[0].carrierHz, 0) << c.what;
        EXPECT_EQ(report.filesRead, 1) << c.what;
        EXPECT_EQ(report.itemsSkipped, 1) << c.what; // the cut-off frame
    }
}

TEST(SigrokLoader, SkipsRecordingsItCannotRead) {
    // 100 one-byte samples with bit 0 set.
    const std::vector<std::uint8_t> samples(100, 0x01);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> archive;
    };
    const Case cases[] = {
        {"not a zip", {'P', 'K', 1, 2}},
        {"no receiver probe", makeSession("[device 1]\nsamplerate=1 MHz\nprobe1=D0\nunitsize=1\n", samples)},
        {"no sample rate", makeSession("[device 1]\nprobe1=IR\nunitsize=1\n", samples)},
        {"probe outside the sample",
         makeSession("[device 1]\nsamplerate=1 MHz\nprobe9=IR\nunitsize=1\n", samples)},
        {"odd bytes for unitsize 2", makeSession("[device 1]\nsamplerate=1 MHz\nprobe1=IR\nunitsize=2\n",
                                                 std::vector<std::uint8_t>(101, 0))},
        {"probe in another device",
         makeSession("[device 1]\nsamplerate=1 MHz\n[device 2]\nprobe1=IR\n", samples)},
    };
    for (const auto& c : cases) {
        LoadReport report;
        EXPECT_TRUE(parseSigrokSession(c.archive, "ir/x.sr", report).empty()) << c.what;
        EXPECT_EQ(report.filesSkipped, 1) << c.what;
        // Each refused recording leaves exactly one note.
        EXPECT_EQ(report.notes.size(), 1u) << c.what;
    }
}

TEST(SigrokLoader, ReadsTheRecordingsOfTheCollection) {
    LoadReport report;
    const auto captures = loadSigrokCaptures(sigrokFolder(kShared), &report);
    // 23 recordings; 321 transmissions counted at 30 ms silences from the receiver probe's runs.
    EXPECT_EQ(report.filesRead, 23);
    EXPECT_EQ(report.filesSkipped, 0);
    EXPECT_GE(captures.size(), 321u);
    for (const auto& c : captures) {
        EXPECT_TRUE(wellFormed(c));
        EXPECT_EQ(c.source, "sigrok-dumps");
    }

    // The first NEC capture: a 9 ms leader mark and 4.5 ms space, then 32 bits and a stop mark.
    const auto nec =
        std::find_if(captures.begin(), captures.end(), [](const Capture& c) { return c.protocol == "NEC"; });
    ASSERT_NE(nec, captures.end());
    EXPECT_EQ(nec->file, "ir/nec/extended/unknown_ceiling_light.sr");
    ASSERT_EQ(nec->durations01us.size(), 67u);
    // Both leader durations are allowed a 10 % tolerance.
    EXPECT_NEAR(nec->durations01us[0], 90000, 9000);
    EXPECT_NEAR(nec->durations01us[1], -45000, 4500);

    const auto count = [&](const char* protocol) {
        return std::count_if(captures.begin(), captures.end(),
                             [&](const Capture& c) { return c.protocol == protocol; });
    };
    EXPECT_GE(count("NEC"), 185);
    EXPECT_GE(count("RC5"), 56);
    EXPECT_GE(count("RC6"), 74);
    EXPECT_GE(count("SIRC"), 2);
}

TEST(SigrokLoader, NamesTheKeysAReadmeLists) {
    const std::string file = "ir/rc-6/philips/philips_rc2143604_numbers.sr";
    LoadReport report;
    const auto captures = parseSigrokSession(readShared(sigrokFolder(kShared) / file), file, report);
    // "power", 1, 2, ..., 9, 0; power sent three times, every other key twice.
    ASSERT_EQ(captures.size(), 23u);
    std::vector<std::string> names;
    for (const auto& c : captures) {
        EXPECT_EQ(c.protocol, "RC6");
        EXPECT_EQ(c.stated.at("mode"), 0);
        // Consecutive repeats are collapsed, so names lists each key once, in the order sent.
        if (names.empty() || names.back() != c.name) names.push_back(c.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"power", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}));
    // RC-6 leader: 2.666 ms mark, 0.889 ms space.
    EXPECT_NEAR(captures[0].durations01us[0], 26660, 1500);
    EXPECT_NEAR(captures[0].durations01us[1], -8890, 900);
}

TEST(SigrokLoader, KeepsTheWholeFramesOfARecordingThatStopsMidFrame) {
    // sirc-2.sr: a triggered recording starting on a leader; three 20-bit frames 13.8 ms apart, the
    // third cut off after its seventh mark.
    const std::string file = "ir/sirc/sirc-2.sr";
    LoadReport report;
    const auto captures = parseSigrokSession(readShared(sigrokFolder(kShared) / file), file, report);
    ASSERT_EQ(captures.size(), 1u);
    const auto& d = captures[0].durations01us;
    // Two whole 41-duration frames joined by the space between them make 83; the cut-off third
    // frame is not kept.
    ASSERT_EQ(d.size(), 41u + 1 + 41);
    EXPECT_NEAR(d[0], 23760, 100);
    // The space right after the first frame, 13.778 ms, sits at index 41.
    EXPECT_NEAR(d[41], -137780, 100);
    EXPECT_NEAR(d[42], 23740, 100);
    // The capture ends on a mark, so no trailing space is kept after the second frame.
    EXPECT_GT(d.back(), 0);
    EXPECT_EQ(report.itemsSkipped, 1);
    // Nothing is stated for this capture, unlike the README-named RC6 file, whose captures carry a
    // mode.
    EXPECT_TRUE(captures[0].stated.empty());
}

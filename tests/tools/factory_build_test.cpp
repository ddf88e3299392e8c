// mkdata factory on hand-written collection files, read back through the program's loaders.

#include "base/Compression.h"
#include "base/FileIo.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/KeysDataFile.h"
#include "core/RemoteDbFile.h"
#include "mkdata/DataSourceError.h"
#include "mkdata/FactoryCommand.h"
#include "mkdata/FactoryConverter.h"
#include "mkdata/FactoryDbCheck.h"
#include "mkdata/FactoryKeyNames.h"
#include "mkdata/FactorySources.h"
#include "mkdata/FlipperProtocolMap.h"
#include "mkdata/KeyNameSources.h"
#include "mkdata/MkdataCommands.h"
#include "mkdata/SourceDocument.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace ir::mkdata {
namespace {

namespace fs = std::filesystem;

// Root of the shipped data sources, which supply the factory tables and key names copied into each
// test's source folder.
const fs::path kDataSrc = IR_DATA_SRC_DIR;

// Builds one parsed signal in Flipper IR file text: a "#" separator line, then name, type,
// protocol, address and command lines.
std::string irSignal(const char* name, const char* protocol, const char* address, const char* command) {
    return std::string("#\nname: ") + name + "\ntype: parsed\nprotocol: " + protocol +
           "\naddress: " + address + "\ncommand: " + command + "\n";
}

// Header that a collection file needs in order to be read. Headless.ir below lacks it and is left
// out.
const std::string kIrHead = "Filetype: IR signals file\nVersion: 1\n";

// A data-src of its own: the shipped tables and key names, a collection of hand-written files and
// a register that numbers one of them.
class FactoryBuildTest : public ::testing::Test {
  protected:
    // The protocol library is built once into root_/lib, and SetUp copies it into each test's
    // output folder.
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::temp_directory_path() / ("factory_build_test_" + std::to_string(getpid())));
        fs::remove_all(*root_);
        std::ostringstream out;
        std::ostringstream err;
        ASSERT_EQ(RunProtocolsCommand(kDataSrc / "protocols", *root_ / "lib", out, err, false), kExitOk)
            << err.str();
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root_);
        delete root_;
    }

    // Each test works in a folder named after itself under root_, holding its own copies of the
    // shipped key names and of three factory tables.
    void SetUp() override {
        src_ = *root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        out_ = src_ / "out";
        fs::create_directories(out_);
        fs::copy_file(*root_ / "lib" / "sys02.lib", out_ / "sys02.lib");
        fs::copy(kDataSrc / "keynames", src_ / "keynames", fs::copy_options::recursive);
        fs::create_directories(src_ / "factory");
        for (const char* table : {"factory.txt", "protocols.txt", "keynames.txt"})
            fs::copy_file(kDataSrc / "factory" / table, src_ / "factory" / table);
        // Numbers only two files: Acme_RC1 gets 7, and 12 goes to Gone.ir, which no test writes.
        write("factory/codes.txt", "[codes]\n7 \"TVs/Acme/Acme_RC1.ir\"\n12 \"TVs/Gone/Gone.ir\"\n");
    }

    // Creates parent folders as needed. Binary mode writes the text byte for byte.
    void write(const fs::path& relative, const std::string& text) const {
        fs::create_directories((src_ / relative).parent_path());
        std::ofstream(src_ / relative, std::ios::binary) << text;
    }
    // Places the file under the collection folder with the IR file header put in front.
    void writeIr(const std::string& file, const std::string& signals) const {
        write(fs::path("irdata/flipper-irdb-cc0") / file, kIrHead + signals);
    }

    // Runs the command with src_ as the data-src and out_ as the output. The report and error text
    // build up in the fixture's streams.
    int run() { return RunFactoryCommand(src_, out_, report_, errors_); }

    // Converts without writing, for the mapping alone.
    FactoryBuild convert() {
        // Reads the same factory, key-name and protocol tables the command uses. The collection
        // folder named in the factory sources is taken relative to src_.
        const FactorySources sources = ReadFactorySources(src_ / "factory");
        names_ = ReadKeyNameSources(src_ / "keynames");
        const std::string keyTable = (src_ / "factory" / "keynames.txt").string();
        const FactoryKeyNames keyNames(names_, ReadSourceFile(keyTable), keyTable);
        const std::string protocolTable = (src_ / "factory" / "protocols.txt").string();
        const FlipperProtocolMap protocols =
            ReadFlipperProtocolMap(ReadSourceFile(protocolTable), protocolTable);
        EXPECT_EQ(engine::LoadProtocolLibrary(out_ / "sys02.lib", library_), engine::LibraryLoadResult::Ok);
        return ConvertCollection(sources, protocols, keyNames, library_, src_ / sources.collection);
    }

    // Output files are zlib-compressed. Inflation is capped at 1u << 20 bytes (1 MiB), and a file
    // that cannot be read gives an empty vector after a failed expectation.
    std::vector<std::uint8_t> inflated(const char* file) const {
        const auto bytes = base::readFileBytes(out_ / file);
        EXPECT_TRUE(bytes);
        if (!bytes) return {};
        return base::inflateAll(*bytes, base::ZFormat::Zlib, 1u << 20).data;
    }

    static inline fs::path* root_ = nullptr;
    fs::path src_;
    fs::path out_;
    std::ostringstream report_;
    std::ostringstream errors_;
    KeyNameSources names_;
    engine::ProtocolList library_;
};

TEST_F(FactoryBuildTest, ConvertsAHandWrittenSetIntoTheExpectedCodeRecord) {
    // Power, Vol_up, Mute and Ch_next map to keys; Frobnicate, Standby and the raw signal do not.
    writeIr("TVs/Acme/Acme_RC1.ir",
            irSignal("Power", "NEC", "04 00 00 00", "08 00 00 00") +
                irSignal("Vol_up", "NECext", "86 05 00 00", "02 FD 00 00") +
                irSignal("Frobnicate", "NEC", "04 00 00 00", "09 00 00 00") +
                irSignal("Mute", "RC5", "05 00 00 00", "0D 00 00 00") +
                irSignal("Standby", "NEC", "04 00 00 00", "0A 00 00 00") +
                "#\nname: 1\ntype: raw\nfrequency: 38000\nduty_cycle: 0.33\ndata: 900 450\n" +
                irSignal("Ch_next", "SIRC", "01 00 00 00", "10 00 00 00"));
    ASSERT_EQ(run(), kExitOk) << errors_.str();

    // Frobnicate names no key, Standby's KeyID (POWER) is taken, the raw signal has no code.
    const std::vector<std::uint8_t> expected = {
        0x05, '0', '0', '0', '0', '7', 0x04,
        // PID0051, KeyID 0 (POWER): D 04, S FB, F 08
        0x07, 'P', 'I', 'D', '0', '0', '5', '1', 0x00, 0x00, 0x04, 0, 0, 0, 0xFB, 0, 0, 0, 0x08, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // PID0051, KeyID 27 (VOL+): D 86, S 05, F 02
        0x07, 'P', 'I', 'D', '0', '0', '5', '1', 0x00, 0x1B, 0x86, 0, 0, 0, 0x05, 0, 0, 0, 0x02, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // PID0045, KeyID 9 (MUTE): field bit 1 toggle 0, system 5, command 0D
        0x07, 'P', 'I', 'D', '0', '0', '4', '5', 0x00, 0x09, 0x02, 0, 0, 0, 0x05, 0, 0, 0, 0x0D, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // PID0003, KeyID 30 (CH+): F 10, D 01
        0x07, 'P', 'I', 'D', '0', '0', '0', '3', 0x00, 0x1E, 0x10, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<std::uint8_t> keys = inflated("keysData.rif");
    std::vector<std::int32_t> numbers;
    std::vector<std::uint8_t> record;
    ASSERT_EQ(core::WalkKeysData(keys,
                                 [&](const core::KeysDataRecord& r) {
                                     numbers.push_back(r.codeNumber);
                                     // The walk hands out the items; the record starts 7 bytes before.
                                     record.assign(r.items.data() - core::kCodeRecordHeadSize,
                                                   r.items.data() + r.items.size());
                                     return true;
                                 }),
              core::KeysDataCheck::Ok);
    // Only Acme_RC1 exists, so only code number 7 from codes.txt is written.
    EXPECT_EQ(numbers, std::vector<std::int32_t>{7});
    EXPECT_EQ(record, expected);

    // Reads both output files back through the program's own loaders rather than the builder's
    // structures.
    core::FactoryDb db;
    ASSERT_EQ(db.LoadKeysDatabase(db.CodeNumbers, out_ / "keysData.rif"), core::FactoryDbResult::Ok);
    ASSERT_EQ(db.LoadRemoteDatabase(out_ / "remote.db", db.RemoteDb), core::FactoryDbResult::Ok);
    EXPECT_EQ(db.CodeDbVersion, 1u);
    ASSERT_EQ(db.RemoteDb.Models.size(), 1u);
    EXPECT_EQ(db.DeviceTypeName(db.RemoteDb.Models[0].DeviceIndex), "TV");
    EXPECT_EQ(db.BrandName(db.RemoteDb.Models[0].BrandIndex), "Acme");
    EXPECT_EQ(db.RemoteDb.Models[0].Name, "RC1");
    EXPECT_EQ(db.RemoteDb.Models[0].CodeNumber, 7);
}

TEST_F(FactoryBuildTest, CountsAndLeavesOutSetsThatDoNotMap) {
    // One set that maps next to sets that each fail a different way. Weird has only an unknown
    // protocol, Gizmo lies in a folder with no device type, Loose has no brand folder and Headless
    // has no header.
    writeIr("TVs/Acme/Acme_RC1.ir", irSignal("Power", "NEC", "04 00 00 00", "08 00 00 00"));
    writeIr("TVs/Nobrand/Weird.ir", irSignal("Power", "Frob42", "04 00 00 00", "08 00 00 00") +
                                        irSignal("Mute", "Frob42", "04 00 00 00", "09 00 00 00"));
    writeIr("Gadgets/Acme/Gizmo.ir", irSignal("Power", "NEC", "04 00 00 00", "08 00 00 00"));
    writeIr("TVs/Loose.ir", irSignal("Power", "NEC", "04 00 00 00", "08 00 00 00"));
    write("irdata/flipper-irdb-cc0/TVs/Acme/Headless.ir", "name: Power\n");
    // An amplifier: its channel key is the tuner's (AUDIO gives column 30 to TUNE+), its display
    // key has no column there (the dimmer's), and it is not in codes.txt.
    writeIr("Audio_and_Video_Receivers/Acme/Acme_AMP-1.ir",
            irSignal("Power", "Samsung32", "07 00 00 00", "02 00 00 00") +
                irSignal("Ch_next", "NEC", "04 00 00 00", "11 00 00 00") +
                irSignal("Display", "NEC", "04 00 00 00", "12 00 00 00"));
    ASSERT_EQ(run(), kExitOk) << errors_.str();

    core::FactoryDb db;
    ASSERT_EQ(db.LoadKeysDatabase(db.CodeNumbers, out_ / "keysData.rif"), core::FactoryDbResult::Ok);
    ASSERT_EQ(db.LoadRemoteDatabase(out_ / "remote.db", db.RemoteDb), core::FactoryDbResult::Ok);
    // The new set gets the number after the highest of codes.txt, also one whose file is gone.
    EXPECT_EQ(db.CodeNumbers, (engine::Int32List{7, 13}));
    ASSERT_EQ(db.RemoteDb.Devices.size(), 2u);
    EXPECT_EQ(db.RemoteDb.Devices[0].Name, "TV"); // factory.txt's order
    EXPECT_EQ(db.RemoteDb.Devices[1].Name, "AUDIO");
    ASSERT_EQ(db.RemoteDb.Brands.size(), 1u);
    EXPECT_EQ(db.RemoteDb.Brands[0], (core::FactoryBrand{"Acme", 0}));
    ASSERT_EQ(db.RemoteDb.Models.size(), 2u);
    // AMP-1 is listed before RC1, with device index 1 (AUDIO) and code 13.
    EXPECT_EQ(db.RemoteDb.Models[0], (core::FactoryModel{0, "AMP-1", 1, 13}));
    EXPECT_EQ(db.RemoteDb.Models[1], (core::FactoryModel{0, "RC1", 0, 7}));

    core::KeyNameStore names;
    names.KeyNameGroups = ReadKeyNameSources(src_ / "keynames").groups;
    engine::ProtocolList library;
    ASSERT_EQ(engine::LoadProtocolLibrary(out_ / "sys02.lib", library), engine::LibraryLoadResult::Ok);
    core::CodeKeys keys;
    // Looks the keys up under the AUDIO device type, so the names and columns come from that
    // type's key names.
    db.KeysOfCode(names, library, "AUDIO", db.IndexOfCodeNumber(13), keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].Name, "POWER");
    // With the shipped protocol table, Samsung32 Power is stored under PID0202.
    EXPECT_EQ(library[static_cast<std::size_t>(keys[0].LibIndex)].format->root().protocol().protocolId,
              "PID0202");
    EXPECT_EQ(keys[0].KeyIndex, 0);
    // Ch_next becomes TUNE+ at column 30, and Display is dropped because AUDIO has no key of that
    // name.
    EXPECT_EQ(keys[1].Name, "TUNE+");
    EXPECT_EQ(keys[1].KeyIndex, 30);

    const std::string report = report_.str();
    // The trailing space and newline pin the whole count, so 2 cannot match a longer number such
    // as 20.
    EXPECT_NE(report.find("sets mapped: 2 "), std::string::npos) << report;
    EXPECT_NE(report.find("sets left out: 4\n"), std::string::npos) << report;
    // Each line must appear somewhere in the report, including the listed unnumbered file with the
    // number it was given.
    for (const char* line :
         {"1  no key maps\n", "1  no device type for its folder\n", "1  not in a brand folder\n",
          "1  no \"Filetype: IR signals file\" / \"Version: 1\" header\n", "2  protocol Frob42 has no row\n",
          "2  set left out\n", "1  key name names no key of its device type\n",
          "left out: TVs/Nobrand/Weird.ir: no key maps\n",
          "13  \"Audio_and_Video_Receivers/Acme/Acme_AMP-1.ir\"\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
}

TEST_F(FactoryBuildTest, StoresAKeyAsRecognitionGivesItWhenTheWaveIsTheSame) {
    // Samsung32 mapped onto the four-byte Samsung format only: its key with the inverted command
    // byte is the same wave as NECx1 (PID0202), which recognition gives.
    write("factory/protocols.txt", "[flipper Samsung32]\nPID0203 a0:8 a0:8 c0:8 ~c0:8\n");
    writeIr("TVs/Acme/Acme_RC1.ir", irSignal("Power", "Samsung32", "07 00 00 00", "02 00 00 00"));
    // convert() stops short of writing, so the mapped key can be inspected directly.
    const FactoryBuild build = convert();
    ASSERT_EQ(build.codeSets.size(), 1u);
    ASSERT_EQ(build.codeSets[0].Items.size(), 1u);
    const core::FactoryKey& item = build.codeSets[0].Items[0];
    EXPECT_EQ(item.ProtocolId, "PID0202");
    // The address byte 07 fills both the first and the second value, and the command 02 fills the
    // third.
    EXPECT_EQ(item.Params, (std::array<std::uint32_t, 8>{7, 7, 2, 0, 0, 0, 0, 0}));
    // The report counts each such switch of protocol under a "from -> to" key.
    EXPECT_EQ(build.report.takenAsRecognised.at("PID0203 -> PID0202"), 1);
}

TEST_F(FactoryBuildTest, LeavesOutAKeyRecognisedAsAnotherWave) {
    // Pioneer is NEC2's frame on 40 kHz; recognition reads it as NEC (PID0207, 38.4 kHz): the same
    // durations on another carrier, so the key keeps no code.
    write("factory/protocols.txt", "[flipper Pioneer]\nPID0214 a0:8 ~a0:8 c0:8\n");
    writeIr("TVs/Acme/Acme_RC1.ir", irSignal("Power", "Pioneer", "04 00 00 00", "08 00 00 00") +
                                        irSignal("Mute", "Pioneer", "04 00 00 00", "09 00 00 00"));
    const FactoryBuild build = convert();
    EXPECT_TRUE(build.codeSets.empty());
    // Both Pioneer keys fail the same way, and with no key left the set is counted as left out.
    EXPECT_EQ(build.report.keysLeftOut.at("Pioneer: not recognised back"), 2);
    EXPECT_EQ(build.report.setsLeftOut.at("no key maps"), 1);
    // Every signal read is either stored or counted under some reason for leaving it out.
    EXPECT_EQ(build.report.signals, build.report.keysStored + build.report.keysLeftOutCount());
}

TEST_F(FactoryBuildTest, TheSelfCheckFindsKeysAndModelsThatDoNotHoldTogether) {
    // The build is assembled by hand and written with the program's writers. The check must then
    // find faults that the converter itself would not produce.
    FactoryBuild build;
    build.version = 3;
    core::FactoryKey power{"PID0051", 0, {4, 0xFB, 8, 0, 0, 0, 0, 0}};
    core::FactoryKey extra{"PID0051", 9, {4, 0xFB, 9, 1, 0, 0, 0, 0}};   // a value past F
    core::FactoryKey wrong{"PID0214", 27, {4, 0xFB, 10, 0, 0, 0, 0, 0}}; // read back as NEC
    build.codeSets = {{5, {power, extra, wrong}}, {6, {power}}};
    build.db.Devices = {{"TV"}};
    build.db.Brands = {{"Acme", 0}};
    build.db.Models = {{0, "RC1", 0, 5}, {0, "RC2", 0, 9}}; // no code set 9; none uses 6
    build.db.SearchKeys.resize(2);
    // Both files are written atomically into out_, where CheckWrittenFactoryDb reads them back.
    ASSERT_TRUE(base::writeFileAtomic(out_ / "keysData.rif", core::WriteKeysDataFile({build.codeSets})));
    ASSERT_TRUE(base::writeFileAtomic(out_ / "remote.db", core::WriteRemoteDbFile(build.db, build.version)));
    ASSERT_EQ(engine::LoadProtocolLibrary(out_ / "sys02.lib", library_), engine::LibraryLoadResult::Ok);

    const FactoryDbCheck check =
        CheckWrittenFactoryDb(out_, build, library_, ReadKeyNameSources(src_ / "keynames"));
    // Matches on a fragment of any message, so the tests do not depend on the full wording.
    const auto has = [](const std::vector<std::string>& list, const std::string& text) {
        return std::any_of(list.begin(), list.end(),
                           [&](const std::string& s) { return s.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has(check.faults, "model Acme RC2: no code set 9")) << ::testing::PrintToString(check.faults);
    EXPECT_TRUE(has(check.faults, "code set 6: no model has it")) << ::testing::PrintToString(check.faults);
    EXPECT_TRUE(has(check.roundTripFailures, "code 5, KeyID 9: PID0051 has values past its parameters"))
        << ::testing::PrintToString(check.roundTripFailures);
    EXPECT_TRUE(has(check.roundTripFailures, "code 5, KeyID 27: PID0214 (4, 251, 10) is recognised as"))
        << ::testing::PrintToString(check.roundTripFailures);
    // The well-formed power key, KeyID 0, must round-trip without a message.
    EXPECT_FALSE(has(check.roundTripFailures, "KeyID 0:"))
        << ::testing::PrintToString(check.roundTripFailures);

    // What was built but not written is found too.
    FactoryBuild other = build;
    other.db.Models[0].Name = "RC1X";
    EXPECT_TRUE(
        has(CheckWrittenFactoryDb(out_, other, library_, ReadKeyNameSources(src_ / "keynames")).faults,
            "holds other device types, brands or models"));
}

TEST_F(FactoryBuildTest, ProtocolTableRowsMustFitTheirFormats) {
    ASSERT_EQ(engine::LoadProtocolLibrary(out_ / "sys02.lib", library_), engine::LibraryLoadResult::Ok);
    struct Case {
        const char* row;
        const char* fault;
    };
    const Case cases[] = {
        {"PID9999 a0:8", "has no PID9999"},
        {"PID0051 a0:8 ~a0:8", "PID0051 takes 3 values, not 2"},
        {"PID0003 c0:7 a0:6", "value 2 has 6 bits"}, // Sony12's device has 5
        {"PID0045 4:3 a0:5 c0:6", "value 1 has 3 bits"},
    };
    for (const Case& c : cases) {
        const FlipperProtocolMap map = ReadFlipperProtocolMap(
            std::string("[flipper X]\nPID0051 a0:8 ~a0:8 c0:8\n") + c.row + "\n", "p.txt");
        try {
            CheckFlipperProtocolMap(map, library_);
            ADD_FAILURE() << c.row;
        } catch (const DataSourceError& e) {
            // Every fault must carry the file name and the line of the offending row.
            EXPECT_NE(std::string(e.what()).find(std::string("p.txt:3: ")), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

TEST_F(FactoryBuildTest, FailsWithoutTheProtocolLibraryOrAnySetThatMaps) {
    // The only set uses a protocol with no row, so nothing maps.
    writeIr("TVs/Nobrand/Weird.ir", irSignal("Power", "Frob42", "04 00 00 00", "08 00 00 00"));
    EXPECT_EQ(run(), kExitInput);
    EXPECT_NE(errors_.str().find("no set maps"), std::string::npos) << errors_.str();
    // A build that fails writes no keysData.rif.
    EXPECT_FALSE(fs::exists(out_ / "keysData.rif"));

    // Without the library in the output folder the command fails before converting anything.
    fs::remove(out_ / "sys02.lib");
    EXPECT_EQ(run(), kExitInput);
    // errors_ keeps the first run's text too, but this message is new to the second run.
    EXPECT_NE(errors_.str().find("sys02.lib: does not load"), std::string::npos) << errors_.str();
}

// The shipped database as the appdata build makes it: every file of the collection numbered in
// codes.txt, and keys of known remotes as their makers send them.
TEST_F(FactoryBuildTest, TheShippedCollectionBuildsWithTheNumbersOfCodesTxt) {
    // Builds from the real data-src. The absence of "code numbers given here" in the report means
    // no file needed a number beyond those in codes.txt.
    ASSERT_EQ(RunFactoryCommand(kDataSrc, out_, report_, errors_), kExitOk) << errors_.str();
    EXPECT_EQ(report_.str().find("code numbers given here"), std::string::npos) << report_.str();

    core::FactoryDb db;
    ASSERT_EQ(db.LoadKeysDatabase(db.CodeNumbers, out_ / "keysData.rif"), core::FactoryDbResult::Ok);
    ASSERT_EQ(db.LoadRemoteDatabase(out_ / "remote.db", db.RemoteDb), core::FactoryDbResult::Ok);
    const FactorySources sources = ReadFactorySources(kDataSrc / "factory");
    // There is one model for each number in codes.txt.
    EXPECT_EQ(db.RemoteDb.Models.size(), sources.codeNumbers.size());
    // Returns the key with the given KeyID from the first model matching brand and name. If none
    // matches, it returns a default-constructed FactoryKey, which fails the comparisons below.
    const auto keyOf = [&](const char* brand, const char* model, std::uint8_t keyId) {
        for (const core::FactoryModel& m : db.RemoteDb.Models) {
            if (db.BrandName(m.BrandIndex) != brand || m.Name != model) continue;
            core::FactoryKeys items;
            db.FindKeysForCode(m.CodeNumber, items);
            for (const core::FactoryKey& item : items)
                if (item.KeyIndex == keyId) return item;
        }
        return core::FactoryKey{};
    };
    // Samsung32 address 07, command 02: NECx1 with D = S = 07.
    EXPECT_EQ(keyOf("Samsung", "AA59-00484A", 0),
              (core::FactoryKey{"PID0202", 0, {0x07, 0x07, 0x02, 0, 0, 0, 0, 0}}));
    // NECext address C7EA, command F00F: NEC1 with S = C7.
    EXPECT_EQ(keyOf("Philips", "40PFL6533 F7D", 27),
              (core::FactoryKey{"PID0051", 27, {0xEA, 0xC7, 0x0F, 0, 0, 0, 0, 0}}));
}

} // namespace
} // namespace ir::mkdata

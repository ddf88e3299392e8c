// The factory database's source readers: the collection's .ir files, the protocol table and the
// key-name rules.

#include "mkdata/DataSourceError.h"
#include "mkdata/FactoryKeyNames.h"
#include "mkdata/FlipperIrFile.h"
#include "mkdata/FlipperProtocolMap.h"
#include "mkdata/SourceDocument.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace ir::mkdata {
namespace {

namespace fs = std::filesystem;

const fs::path kDataSrc = IR_DATA_SRC_DIR;

TEST(FlipperIrFileReader, ReadsParsedSignalsAndSaysWhyOthersCarryNoCode) {
    const FlipperIrFile file = ReadFlipperIrFile("\xEF\xBB\xBF"
                                                 "Filetype: IR signals file\r\n"
                                                 "Version: 1\r\n"
                                                 "# \r\n"
                                                 "name: Power\r\n"
                                                 "type: parsed\r\n"
                                                 "protocol: NECext\r\n"
                                                 "address: 86 05 00 00\r\n"
                                                 "command: 02 fd 00 00\r\n"
                                                 "# \n"
                                                 "name: Raw one\n"
                                                 "type: raw\n"
                                                 "frequency: 38000\n"
                                                 "data: 9000 4500 560\n"
                                                 "name: Short\n"
                                                 "type: parsed\n"
                                                 "protocol: NEC\n"
                                                 "address: 07 00 00\n"
                                                 "command: 1A 00 00 00\n"
                                                 "name: Untyped\n"
                                                 "protocol: NEC\n");
    ASSERT_TRUE(file.header);
    ASSERT_EQ(file.signals.size(), 4u);
    EXPECT_EQ(file.signals[0].name, "Power");
    EXPECT_EQ(file.signals[0].line, 4);
    EXPECT_EQ(file.signals[0].protocol, "NECext");
    EXPECT_EQ(file.signals[0].address, 0x0586u);
    EXPECT_EQ(file.signals[0].command, 0xFD02u);
    EXPECT_TRUE(file.signals[0].fault.empty());
    EXPECT_EQ(file.signals[1].name, "Raw one");
    EXPECT_EQ(file.signals[1].fault, "raw signal (timings only)");
    EXPECT_EQ(file.signals[2].fault, "unreadable protocol, address or command"); // three bytes
    EXPECT_EQ(file.signals[3].fault, "no type");
}

TEST(FlipperIrFileReader, AFileWithoutTheHeaderHasNoSignals) {
    for (const char* text :
         {"", "Version: 1\nFiletype: IR signals file\nname: Power\n",
          "Filetype: IR signals file\nVersion: 2\nname: Power\n", "Filetype: IR library file\n"}) {
        const FlipperIrFile file = ReadFlipperIrFile(text);
        EXPECT_FALSE(file.header) << text;
        EXPECT_TRUE(file.signals.empty()) << text;
    }
}

// The shipped table against values worked out by hand from what Flipper Zero sends for each
// protocol and from our formats' parameter layouts.
TEST(ShippedProtocolTable, TurnsAddressAndCommandIntoOurParameters) {
    const std::string file = (kDataSrc / "factory" / "protocols.txt").string();
    const FlipperProtocolMap map = ReadFlipperProtocolMap(ReadSourceFile(file), file);
    struct Case {
        const char* protocol;
        std::uint32_t address;
        std::uint32_t command;
        const char* id; // of the first row that takes the signal; nullptr: none
        std::vector<std::uint32_t> values;
    };
    const Case cases[] = {
        {"NEC", 0x04, 0x08, "PID0051", {0x04, 0xFB, 0x08}},
        {"NEC", 0x104, 0x08, nullptr, {}}, // an address bit NEC does not send
        {"NECext", 0x0586, 0xFD02, "PID0051", {0x86, 0x05, 0x02}},
        {"NECext", 0x0586, 0x1202, "PID0295", {0x86, 0x05, 0x02, 0x12}},
        {"Samsung32", 0x07, 0x02, "PID0202", {0x07, 0x07, 0x02}},
        {"RC5", 0x05, 0x0D, "PID0045", {2, 0x05, 0x0D}},
        {"RC5", 0x05, 0x4D, nullptr, {}}, // RC5 commands above 63 are RC5X's
        {"RC5X", 0x14, 0x30, "PID0045", {0, 0x14, 0x30}},
        {"RC6", 0x00, 0x0C, "PID0176", {1, 0, 0x00, 0x0C}},
        {"SIRC", 0x01, 0x15, "PID0003", {0x15, 0x01}},
        {"SIRC15", 0x54, 0x2F, "PID0219", {0x2F, 0x54}},
        {"SIRC15", 0x0E9A, 0x2F, nullptr, {}}, // wider than the 8 address bits sent
        {"SIRC20", 0x1AFA, 0x12, "PID0220", {0x12, 0x1A, 0xD7}},
        // Panasonic: id 3, maker 2002, genres 8 and 9, command 1F3: bytes 80, 39, DF.
        {"Kaseikyo", 0x03200289, 0x1F3, "PID0224", {0x80, 0x39, 0xDF}},
        // Denon: maker 3254, genres 1 and 2, command 0A5: D 1, S 2, F A5.
        {"Kaseikyo", 0x00325412, 0x0A5, "PID0226", {0x1, 0x2, 0x0A5}},
        {"Kaseikyo", 0x00123489, 0x1F3, nullptr, {}}, // a maker code without a row
        {"NEC42", 0x1ABC, 0x35, "PID0216", {0xBC, 0x1A, 0x35}},
        {"NEC42ext", (~0x1ABCu & 0x1FFF) << 13 | 0x1ABC, 0xCA35, "PID0216", {0xBC, 0x1A, 0x35}},
        {"NEC42ext", 0x1ABC, 0xCA35, nullptr, {}}, // halves that are no inverted copies
        {"Pioneer", 0xA5, 0x12, "PID0214", {0xA5, 0x5A, 0x12}},
        {"RCA", 0x0F, 0x12, "PID0241", {0x0F, 0x12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(c.address) + " " +
                     std::to_string(c.command));
        const std::vector<ProtocolRow>* rows = map.find(c.protocol);
        ASSERT_NE(rows, nullptr);
        const ProtocolRow* taken = nullptr;
        std::optional<std::vector<std::uint32_t>> values;
        for (const ProtocolRow& row : *rows)
            if ((values = row.valuesFor(c.address, c.command))) {
                taken = &row;
                break;
            }
        if (!c.id) {
            EXPECT_EQ(taken, nullptr);
            continue;
        }
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->protocolId, c.id);
        EXPECT_EQ(*values, c.values);
    }
    EXPECT_EQ(map.find("Frob42"), nullptr);
}

TEST(ProtocolTableReader, RefusesMalformedRowsWithTheirLine) {
    struct Case {
        const char* text;
        std::int32_t line;
    };
    const Case cases[] = {
        {"[flipper NEC]\nPID0051 a0:8 b0:8\n", 2},      // no such source
        {"[flipper NEC]\nPID0051 a30:8\n", 2},          // past bit 31
        {"[flipper NEC]\nPID0051 a0:0\n", 2},           // no width
        {"[flipper NEC]\nPID0051 16:4\n", 2},           // the number does not fit
        {"[flipper NEC]\nPID0051 a0:20,c0:20\n", 2},    // wider than 32 bits
        {"[flipper NEC]\nPID0051 c8:8=c0:4 a0:8\n", 2}, // widths differ
        {"[flipper NEC]\nPID0051 a0:8 c8:8=~c0:8 c0:8\n", 2},
        {"[flipper NEC]\nPID0051\n", 2},
        {"[NEC]\nPID0051 a0:8\n", 1},
        {"[flipper NEC]\nPID0051 a0:8\n[flipper NEC]\n", 3},
    };
    for (const Case& c : cases) {
        try {
            ReadFlipperProtocolMap(c.text, "p.txt");
            ADD_FAILURE() << c.text;
        } catch (const DataSourceError& e) {
            EXPECT_NE(std::string(e.what()).find("p.txt:" + std::to_string(c.line) + ":"), std::string::npos)
                << c.text << " -> " << e.what();
        }
    }
}

// A small key-name design: TV keeps the generic meaning of each column, AUDIO gives the channel
// columns to its tuner and the DISPLAY column to its dimmer.
KeyNameSources smallNames() {
    KeyNameSources names;
    core::KeyNameGroup tv;
    tv.GroupName = "TV";
    tv.KeyNames[0] = "POWER";
    tv.KeyNames[1] = "AV";
    tv.KeyNames[3] = "DISPLAY";
    tv.KeyNames[27] = "VOL+";
    tv.KeyNames[30] = "CH+";
    core::KeyNameGroup audio = tv;
    audio.GroupName = "AUDIO";
    audio.KeyNames[1] = "INPUT";
    audio.KeyNames[3] = "DIMMER";
    audio.KeyNames[30] = "TUNE+";
    core::KeyNameGroup projector = tv;
    projector.GroupName = "PROJECTOR";
    names.groups = {tv, audio, projector};
    const auto record = [](std::uint8_t id, std::vector<std::string> list) {
        core::KeyCareEntry r;
        r.KeyId = id;
        std::copy(list.begin(), list.end(), r.Names.begin());
        return r;
    };
    names.aliases = {record(0, {"POWER", "STANDBY"}), record(1, {"AV", "INPUT", "SOURCE"}),
                     record(3, {"DISPLAY", "OSD"}), record(27, {"VOL+", "VOL UP"}),
                     record(30, {"CH+", "CH_UP"})};
    return names;
}

TEST(FactoryKeyNameRules, NameTheKeyOfTheDeviceTypesGroup) {
    const FactoryKeyNames keyNames(smallNames(),
                                   "[keys]\n"
                                   "Ch_next  CH+ TUNE+\n"
                                   "On       POWER\n"
                                   "\"Big Knob\" DIMMER\n",
                                   "k.txt");
    struct Case {
        const char* name;
        const char* device;
        std::optional<std::uint8_t> keyId;
    };
    const Case cases[] = {
        {"Power", "TV", 0},
        {"power", "AUDIO", 0},
        {"Standby", "TV", 0},       // an alias of a column the group keeps
        {"Vol_up", "TV", 27},       // "_" as a blank: the alias VOL UP
        {"VOL  UP", "TV", 27},      // runs of blanks as one
        {"Ch_up", "TV", 30},        // the alias CH_UP
        {"Ch_up", "AUDIO", {}},     // AUDIO's column 30 is another key
        {"Ch_next", "TV", 30},      // by the table, first name
        {"Ch_next", "AUDIO", 30},   // by the table, second name
        {"Source", "AUDIO", 1},     // AUDIO's INPUT is a name of the same alias record
        {"OSD", "TV", 3},           //
        {"OSD", "AUDIO", {}},       // column 3 is the dimmer there
        {"Big_Knob", "AUDIO", 3},   // the table's name, found in the group
        {"Big Knob", "TV", {}},     // DIMMER is no TV key
        {"On", "TV", 0},            //
        {"Frobnicate", "TV", {}},   //
        {"", "TV", {}},             //
        {"Power", "PROJ", 0},       // no group in the type's name: group 0 (TV)
        {"Ch_next", "AC/HEAT", 30}, // likewise
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyNames.keyIdOf(c.name, c.device), c.keyId) << c.name << " on " << c.device;
    EXPECT_EQ(keyNames.groupOf("AUDIO"), 1);
    EXPECT_EQ(keyNames.groupOf("PROJ"), 0);
}

TEST(FactoryKeyNameRules, RefuseATableNamingNoKeyOfOurs) {
    struct Case {
        const char* text;
        std::int32_t line;
    };
    const Case cases[] = {
        {"[keys]\nVol_up VOL+\nMode MODE\n", 3},       // MODE is in no group and no alias record
        {"[keys]\nVol_up VOL+\n\"VOL UP\" VOL+\n", 3}, // the same name twice once normalized
        {"[keys]\nVol_up\n", 2},
        {"[names]\nVol_up VOL+\n", 1},
    };
    for (const Case& c : cases) {
        try {
            const FactoryKeyNames keyNames(smallNames(), c.text, "k.txt");
            ADD_FAILURE() << c.text;
        } catch (const DataSourceError& e) {
            EXPECT_NE(std::string(e.what()).find("k.txt:" + std::to_string(c.line) + ":"), std::string::npos)
                << c.text << " -> " << e.what();
        }
    }
}

} // namespace
} // namespace ir::mkdata

// Device texts: the writer against hand-written texts, the readers against hand-written lines,
// loading into slots and whole project texts.

#include "DeviceTextFixture.h"
#include "base/TextCodec.h"
#include "core/DeviceTextLoader.h"
#include "core/DeviceTextReader.h"
#include "core/DeviceTextWriter.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ir::core::testing {
namespace {

const std::vector<std::string> kHeader = {"FileFormat=NUVASTO",
                                          "Remote control descripe=:  ",
                                          "keymap=universal",
                                          "  Device=TV",
                                          "  Brand=Sony",
                                          "  Model=X1",
                                          ""};

// The count line is the number of key lines passed, including lines that are no keys, such as
// "junk". The text ends with an empty line, the end marker and another empty line.
std::string TextOf(std::vector<std::string> keyLines, const std::string& keymap = "universal") {
    std::vector<std::string> lines = kHeader;
    lines[2] = "keymap=" + keymap;
    lines.push_back("Button's counts=" + std::to_string(keyLines.size()));
    lines.insert(lines.end(), keyLines.begin(), keyLines.end());
    lines.insert(lines.end(), {"", "********device file end********", ""});
    return CrLf(lines);
}

// SetUp fills the library that protocol ids are resolved against; the texts show "0051" as kThree
// and "0200" as kNec.
class DeviceTextTest : public ::testing::Test {
  protected:
    void SetUp() override { FillTextLibrary(library); }

    // Parse checks the reader's result as well as returning its keys.
    CodeKeys Parse(const std::string& text, DeviceTextResult expected = DeviceTextResult::Ok) {
        CodeKeys keys;
        EXPECT_EQ(ParseDeviceText(Bytes(text), keys, library), expected);
        return keys;
    }

    engine::ProtocolList library;
};

// The writer emits one line per key with a code or wave, but the count line still gives all five
// keys passed.
TEST_F(DeviceTextTest, WritesTheTextLineByLine) {
    CodeKeys keys;
    keys.push_back(ProtocolKey("Power", 12, kThree, 1));
    keys.back().Params[1] = 2;
    keys.back().Params[2] = 12;
    keys.push_back(WaveKey("Learned", 13, {9000, -4505, 5609}));
    keys.push_back(WaveKey("Nothing", 14, {})); // neither code nor wave: no line
    // The same name part in other case: its value takes the first line's place.
    keys.push_back(ProtocolKey("POWER", 12, kNec, 0x1F));
    keys.back().Params[1] = -1;
    // This name holds '=' and a line break followed by the end marker.
    keys.push_back(ProtocolKey("Vol=Up\r\n********device file end********", 15, kThree));

    // kNec's two parameters are written as hex, with -1 in its 32-bit form. The raw wave is
    // written in microseconds, each 0.1 us value divided by 10 toward zero, so 9000, -4505 and
    // 5609 become 900, -450 and 560, each followed by a comma.
    const std::string expected = CrLf({
        "FileFormat=NUVASTO",
        "Remote control descripe=:  ",
        "keymap=universal",
        "  Brand=Sony",
        "  Model=X1",
        "",
        "Button's counts=5",
        "12,Power=0200 1F FFFFFFFF",
        "13,Learned=38000 900,-450,560,",
        "15,Vol Up" + std::string(2 + 31, ' ') + "=0051 0 0 0",
        "",
        "********device file end********",
        "",
    });
    // An empty device gives no Device line. The unsafe name keeps its 39-byte length: '=' and
    // everything from the line break on become blanks, so it neither splits the line nor ends the
    // text.
    EXPECT_EQ(BuildDeviceText(keys, "", "Sony", "X1", library), expected);
}

// WriteDeviceText appends to the stream it is given, writes names in GB18030 and drops the Model
// line for an empty model.
TEST_F(DeviceTextTest, WritesGb18030BytesAndReadsThemBack) {
    CodeKeys keys{ProtocolKey("电源", 12, kThree, 0xABCDEF01), ProtocolKey("s", 7, kNec, 0)};
    keys[0].Params[2] = 0xFFFFFFFF;
    std::vector<std::uint8_t> stream{'x'};
    WriteDeviceText(stream, keys, "电视", "Sony", "", library);

    EXPECT_EQ(stream.front(), 'x'); // appended
    const std::string bytes(stream.begin() + 1, stream.end());
    // Parameters are written as uppercase hex without leading zeros, and a zero as a single 0.
    EXPECT_NE(bytes.find("\r\n12,\xB5\xE7\xD4\xB4=0051 ABCDEF01 0 FFFFFFFF\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("  Device=\xB5\xE7\xCA\xD3\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("Model"), std::string::npos);

    const CodeKeys read = Parse(bytes);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Name, "电源");
    EXPECT_EQ(read[0].KeyIndex, 12);
    EXPECT_EQ(read[0].LibIndex, kThree);
    // Eight hex digits read back unsigned, so FFFFFFFF becomes 0xFFFFFFFF, not -1.
    EXPECT_EQ(read[0].Params[0], 0xABCDEF01LL);
    EXPECT_EQ(read[0].Params[2], 0xFFFFFFFFLL);
    EXPECT_EQ(read[1].Name, "s");
    EXPECT_EQ(read[1].LibIndex, kNec);
    // A protocol line leaves the key's wave empty.
    EXPECT_TRUE(read[1].Wave.durations01us.empty());

    std::string brand, model, device;
    bool universal = false;
    CodeKeys fileKeys;
    TempDir dir;
    const auto file = dir.put("codes.txt", bytes);
    // ReadDeviceFile also reports the header: keymap=universal sets the universal flag, and device
    // and brand come back decoded.
    EXPECT_EQ(ReadDeviceFile(file, brand, model, universal, fileKeys, device, library), DeviceTextResult::Ok);
    EXPECT_EQ(device, "电视");
    EXPECT_EQ(brand, "Sony");
    EXPECT_EQ(model, "");
    EXPECT_TRUE(universal);
    EXPECT_EQ(fileKeys.size(), 2u);
    EXPECT_EQ(ReadDeviceFileFormat(file), "NUVASTO");
    // A missing file gives Missing, and its format reads as empty.
    EXPECT_EQ(ReadDeviceFile(dir / "none.txt", brand, model, universal, fileKeys, device, library),
              DeviceTextResult::Missing);
    EXPECT_EQ(ReadDeviceFileFormat(dir / "none.txt"), "");
}

// Key lines are read only after "Button's counts". The key number may start with s or S, and
// blanks around the pieces are dropped. The value must be a known protocol id followed by at least
// as many hex parameters as the protocol takes, and the 17-digit parameter is refused.
TEST_F(DeviceTextTest, ReadsOnlyProtocolKeyLinesThatFitTheirForm) {
    const std::string text = CrLf({
        "1,Before=0051 1 2 3", // before "Button's counts": not a key
        "Button's counts=9",
        "s12,Power=0051 1 2 C",
        "S5 , Extra = 0051 a b c d e", // blanks around the pieces, extra values ignored
        "7,Short=0051 1 2",            // a parameter missing
        "8,NotHex=0051 1 G 3",
        "x9,BadNumber=0051 1 2 3",
        "s,SingleS=0051 1 2 3", // a lone "s" is no number
        "10,Unknown=9999 1 2 3",
        "11,Two=Equals=0051 1 2 3",
        "12,Raw=38000 900,-450,560,", // raw waves are not read here
        "-3=0051 4 5 6",              // no name
        "13,TooLong=0051 11112222333344445 1 2",
    });
    // Only Power, Extra and the nameless -3 line survive.
    const CodeKeys keys = Parse(text);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].KeyIndex, 12);
    EXPECT_EQ(keys[0].Name, "Power");
    EXPECT_EQ(keys[0].LibIndex, kThree);
    // C is hex, so it reads as 12.
    EXPECT_EQ(keys[0].Params, (std::array<std::int64_t, 8>{1, 2, 12, 0, 0, 0, 0, 0}));
    EXPECT_EQ(keys[1].KeyIndex, 5);
    EXPECT_EQ(keys[1].Name, "Extra");
    EXPECT_EQ(keys[1].Params, (std::array<std::int64_t, 8>{0xA, 0xB, 0xC, 0, 0, 0, 0, 0}));
    EXPECT_EQ(keys[2].KeyIndex, -3);
    EXPECT_EQ(keys[2].Name, "");

    // When no line survives, the result is NoKeys.
    Parse(CrLf({"Button's counts=1", "1,A=0051 1 2"}), DeviceTextResult::NoKeys);
    // A protocol of more parameters than a key holds is not read.
    Parse(CrLf({"Button's counts=1", "1,A=0099 1 2 3 4 5 6 7 8 9"}), DeviceTextResult::NoKeys);
}

// Up to 1000 lines are read. One more line fails the whole parse before any key is taken, so the
// caller's list keeps "Untouched".
TEST_F(DeviceTextTest, MoreThanAThousandLinesIsAnError) {
    for (const std::size_t lineCount : {std::size_t{1000}, std::size_t{1001}}) {
        std::vector<std::string> lines{"Button's counts=1", "1,Power=0051 1 2 3"};
        lines.resize(lineCount, "");
        CodeKeys keys{ProtocolKey("Untouched", 99)};
        const DeviceTextResult result = ParseDeviceText(Bytes(CrLf(lines)), keys, library);
        // A successful parse replaces the list, so "Untouched" is gone.
        if (lineCount == 1000) {
            EXPECT_EQ(result, DeviceTextResult::Ok);
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0].Name, "Power");
        } else {
            EXPECT_EQ(result, DeviceTextResult::TooManyLines);
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0].Name, "Untouched");
        }
    }
}

// CR LF, LF and CR each end a line. A final line end adds no empty line, and an empty text gives
// no lines.
TEST_F(DeviceTextTest, LineEndsOfEveryKindSplitTheText) {
    EXPECT_EQ(SplitDeviceTextLines("a\r\nb\nc\rd\r\n"), (DeviceTextLines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitDeviceTextLines("a\r\n\r\n"), (DeviceTextLines{"a", ""}));
    EXPECT_EQ(SplitDeviceTextLines("a"), (DeviceTextLines{"a"}));
    EXPECT_TRUE(SplitDeviceTextLines("").empty());
}

// "GDn=" starts default set n, and the next group line, another GD line or "Pic=", ends it.
TEST_F(DeviceTextTest, GroupsOfDefaultKeySets) {
    const std::string grouped = CrLf({
        "Button's counts=4",
        "GD0=",
        "1,A=0051 1 2 3",
        "GD1=",
        "2,B=0051 4 5 6",
        "Pic=",
        "3,C=0051 7 8 9",
    });
    const auto names = [&](const std::string& text, std::int64_t group) {
        CodeKeys keys;
        const DeviceTextResult result = ParseDeviceTextGroup(Bytes(text), group, keys, library);
        std::string out;
        for (const CodeKey& key : keys)
            out += key.Name;
        // Ok is expected exactly when keys were found, and NoKeys otherwise.
        EXPECT_EQ(result, keys.empty() ? DeviceTextResult::NoKeys : DeviceTextResult::Ok);
        return out;
    };
    EXPECT_EQ(names(grouped, 0), "A");
    EXPECT_EQ(names(grouped, 1), "B");
    // Without its group line a set starts at the first line.
    const std::string ungrouped = CrLf({"Button's counts=2", "1,A=0051 1 2 3", "2,B=0051 4 5 6"});
    EXPECT_EQ(names(ungrouped, 0), "AB");
    // In an ungrouped text any group number, 3 included, reads all of it.
    EXPECT_EQ(names(ungrouped, 3), "AB");
    EXPECT_EQ(names(CrLf({"GD1=", "2,B=0051 4 5 6"}), 0), "");
}

// ParseRawKeyValue reads a carrier, a blank and at least three comma-separated microsecond
// durations, multiplying each by 10 into 0.1 us. A trailing comma and blanks around the pieces are
// allowed.
TEST_F(DeviceTextTest, RawValues) {
    engine::FormatDecoder decoder;
    const KeyNameStore names;
    const CoreState core;
    const MessageReporter reporter;
    const DeviceTextLoader loader(library, decoder, names, core, reporter);
    struct Case {
        std::string value;
        RawValueResult result;
        engine::Int32List durations01us;
    };
    // Anything after the durations, or no durations at all, means NotAKey. A non-digit in a
    // number, or a duration past Int32 once multiplied (300000000 x 10 = 3000000000 > 2147483647),
    // means BadNumber.
    const std::vector<Case> cases = {
        {"38000 900,-450,", RawValueResult::NotAKey, {}}, // two durations are too few
        {"38000 900,-450,560,", RawValueResult::Taken, {9000, -4500, 5600}},
        {" 0  -1,2,+3, ", RawValueResult::Taken, {-10, 20, 30}},
        {"38000 900,-450,560 7", RawValueResult::NotAKey, {}},
        {"38000", RawValueResult::NotAKey, {}},
        {"38000 900,-4x0,560", RawValueResult::BadNumber, {}},
        {"3800x 900,-450,560", RawValueResult::BadNumber, {}},
        {"38000 300000000,1,2", RawValueResult::BadNumber, {}}, // past Int32 in 0.1 us
    };
    for (const Case& c : cases) {
        CodeKey key;
        key.Name = "kept";
        key.KeyIndex = 4;
        EXPECT_EQ(loader.ParseRawKeyValue(c.value, key), c.result) << c.value;
        // A taken value sets only the code fields; the name and key index stay.
        if (c.result != RawValueResult::Taken) continue;
        EXPECT_EQ(key.LibIndex, -1) << c.value;
        EXPECT_EQ(key.Wave.durations01us, c.durations01us) << c.value;
        EXPECT_EQ(key.Name, "kept");
        EXPECT_EQ(key.KeyIndex, 4);
    }

    // A wave the library knows becomes its protocol code.
    CodeKey key;
    // The raw value is run through recognition against the library, and a match replaces the wave
    // with the protocol and its parameters.
    ASSERT_EQ(loader.ParseRawKeyValue(RawValue(38000, NecWaveUs(0x12, 0x56)), key), RawValueResult::Taken);
    EXPECT_EQ(key.LibIndex, kNec);
    EXPECT_EQ(key.Params, (std::array<std::int64_t, 8>{0x12, 0x56, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(key.Wave.durations01us.empty());
}

// Loading into slots ------------------------------------------------------------------------

TEST_F(DeviceTextProjectTest, UniversalTextIsPlacedByKeyIdAndName) {
    // In a universal text each key line finds its slot key by KeyID: 11 is kPower, 22 kMute and 20
    // kVolUp.
    const std::string text = TextOf({
        "11,Power=0051 1 2 3",
        "22,Mute=" + RawValue(38000, NecWaveUs(0x12, 0x56)),
        "20,Volume Up=38000 900,-450,560,",
        "30,Learn B=0051 4 5 6",
    });
    std::vector<std::string> lines = SplitDeviceTextLines(text);
    lines[4] = "  Brand=A brand name longer than sixteen";
    lines[3] = "  Device=Television";
    info.HistoryMark = 0;
    info.CodeSetId[0] = 7;

    // Loading sets the code number to "File", cuts the brand to 16 bytes and the device to 8, and
    // resets the code set and history mark. It also marks the slot as loaded from a file.
    ASSERT_EQ(loader().LoadDeviceTextIntoSlot(info, lines, 0), DeviceTextResult::Ok);
    EXPECT_EQ(info.CodeNumber[0], "File");
    EXPECT_EQ(info.Brand[0], "A brand name lon");
    EXPECT_EQ(info.Model[0], "X1");
    EXPECT_EQ(info.Device[0], "Televisi");
    EXPECT_EQ(info.CodeSetId[0], -1);
    EXPECT_EQ(info.SlotState[0], kSlotFromFile);
    EXPECT_EQ(info.HistoryMark, -1);

    const SlotKey& power = info.SlotKeys[0][kPower];
    EXPECT_EQ(power.LibIndex, kThree);
    EXPECT_EQ(power.Source, "Power");
    EXPECT_EQ(power.Params[2], 3);
    const SlotKey& mute = info.SlotKeys[0][kMute];
    // The raw Mute value matches the kNec entry and is stored as its code.
    EXPECT_EQ(mute.LibIndex, kNec);
    EXPECT_EQ(mute.Params[0], 0x12);
    EXPECT_EQ(mute.Params[1], 0x56);
    // The wave list is sized to the slot's keys when a wave is loaded.
    ASSERT_EQ(info.SlotWaves[0].size(), info.SlotKeys[0].size());
    EXPECT_EQ(info.SlotWaves[0][kVolUp].durations01us, (engine::Int32List{9000, -4500, 5600}));
    EXPECT_EQ(info.SlotWaves[0][kVolUp].carrierHz, 38000);
    // Learn B is the learning grid's key: a code slot leaves it alone.
    EXPECT_FALSE(IsKeyAssigned(info, 0, kLearnB));
}

// With any other keymap the key number is the key position: 3 is kMute here, and the "junk" line
// is skipped without failing the load.
TEST_F(DeviceTextProjectTest, OtherKeymapsArePlacedByKeyNumber) {
    const DeviceTextLines lines = SplitDeviceTextLines(TextOf({"3,Anything=0051 7 8 9", "junk"}, "fixed"));
    ASSERT_EQ(loader().LoadDeviceTextIntoSlot(info, lines, 1), DeviceTextResult::Ok);
    EXPECT_EQ(info.SlotKeys[1][kMute].LibIndex, kThree);
    EXPECT_EQ(info.SlotKeys[1][kMute].Source, "Anything");
    EXPECT_EQ(info.SlotKeys[1][kMute].Params[0], 7);
}

// Loading is all or nothing: the slot changes only when every line passes.
TEST_F(DeviceTextProjectTest, AFailedLoadLeavesTheProjectAsItWas) {
    ASSERT_EQ(loader().LoadDeviceTextIntoSlot(info, SplitDeviceTextLines(TextOf({"22,Mute=0051 5 5 5"})), 0),
              DeviceTextResult::Ok);
    struct Case {
        std::string badLine;
        DeviceTextResult result;
    };
    // Where ParseDeviceText skips a nine-parameter 0099 line, the slot loader reports
    // TooManyParams. A bad raw digit gives BadNumber, and a raw value too short to be a key leaves
    // NoKeys.
    for (const Case& c : {Case{"1,Wide=0099 1 2 3 4 5 6 7 8 9", DeviceTextResult::TooManyParams},
                          Case{"1,Raw=38000 1,2,x", DeviceTextResult::BadNumber},
                          Case{"1,Raw=38000 1,2", DeviceTextResult::NoKeys}}) {
        const Project before = info;
        // A good key before the bad line must not reach the slot either.
        const std::vector<std::string> keyLines =
            c.result == DeviceTextResult::NoKeys ? std::vector<std::string>{c.badLine}
                                                 : std::vector<std::string>{"11,Power=0051 1 2 3", c.badLine};
        EXPECT_EQ(loader().LoadDeviceTextIntoSlot(info, SplitDeviceTextLines(TextOf(keyLines)), 0), c.result)
            << c.badLine;
        EXPECT_TRUE(info == before) << c.badLine;
    }
}

// The format name is trimmed, and each value goes through the Pronto import. A value it cannot use
// leaves that key without a code rather than failing the load.
TEST_F(DeviceTextProjectTest, ProntoFilesImportEachValue) {
    TempDir dir;
    const auto file = dir.put("pronto.txt", CrLf({
                                                "FileFormat= Pronto ",
                                                "keymap=universal",
                                                "Button's counts=3",
                                                "11,Power=900A 006D 0000 0001 04FB 08F7",
                                                "22,Mute=9999 0000",
                                                "20,Volume Up=not a code",
                                            }));
    EXPECT_EQ(ReadDeviceFileFormat(file), "Pronto");
    ASSERT_EQ(loader().LoadDeviceFileIntoSlot(info, file, 0), DeviceTextResult::Ok);
    EXPECT_EQ(info.SlotKeys[0][kPower].LibIndex, kProntoNec);
    EXPECT_EQ(info.SlotKeys[0][kPower].Params[1], 0xFB);
    EXPECT_EQ(info.SlotKeys[0][kPower].Params[3], 0xF7);
    EXPECT_EQ(info.SlotKeys[0][kMute].LibIndex, -1);
    EXPECT_EQ(info.CodeNumber[0], "File");
    EXPECT_EQ(loader().LoadDeviceFileIntoSlot(info, dir / "none.txt", 0), DeviceTextResult::Missing);
}

// Project texts ----------------------------------------------------------------------------

TEST_F(DeviceTextProjectTest, AProjectTextRoundTrips) {
    StoreKeyInSlot(info, 0, kPower, ProtocolKey("On", 11, kThree, 5), library);
    StoreKeyInSlot(info, 0, kVolUp, WaveKey("Wave", 20, {9000, -4500, 5600}), library);
    StoreKeyInSlot(info, 2, kMute, ProtocolKey("Quiet", 22, kNec, 0x34), library);
    info.Brand[2] = "Sony";
    info.Model[2] = "X1";
    info.Device[0] = "TV";

    const std::vector<std::uint8_t> text = BuildProjectText(info, "\r\n\r\n", library);
    Project loaded = info;
    ResetSlotDefault(loaded, 1, "ZUVR", library);
    ResetSlotDefault(loaded, 3, "ZUVR", library);
    ASSERT_EQ(loader().LoadProjectText(loaded, text), DeviceTextResult::Ok);

    // Every key of all four slots must match in library index and source after the round trip.
    for (std::size_t s = 0; s < 4; ++s)
        for (std::size_t k = 0; k < info.SlotKeys[s].size(); ++k) {
            EXPECT_EQ(loaded.SlotKeys[s][k].LibIndex, info.SlotKeys[s][k].LibIndex) << s << "/" << k;
            EXPECT_EQ(loaded.SlotKeys[s][k].Source, info.SlotKeys[s][k].Source) << s << "/" << k;
        }
    EXPECT_EQ(loaded.SlotKeys[2][kMute].Params[0], 0x34);
    EXPECT_EQ(loaded.SlotWaves[0][kVolUp].durations01us, (engine::Int32List{9000, -4500, 5600}));
    EXPECT_EQ(loaded.Brand[2], "Sony");
    EXPECT_EQ(loaded.Device[0], "TV");
    EXPECT_EQ(loaded.CodeNumber[1], ""); // a text without keys leaves its slot empty
    EXPECT_EQ(loaded.HistoryMark, -1);
}

// Three texts meet two slots: the third is not loaded, yet slot 2 is still cleared with the
// others.
TEST_F(DeviceTextProjectTest, TextsPastTheSlotCountAreIgnored) {
    std::string text;
    for (int s = 0; s < 3; ++s)
        text += TextOf({"11,Power=0051 " + std::to_string(s + 1) + " 0 0"});
    info.SlotCount = 2;
    ResetSlotDefault(info, 2, "ZUVR", library);
    ASSERT_EQ(loader().LoadProjectText(info, Bytes(text)), DeviceTextResult::Ok);
    EXPECT_EQ(info.SlotKeys[0][kPower].Params[0], 1);
    // KeyID 11 on an odd slot is the learnable key that sends it.
    EXPECT_EQ(info.SlotKeys[1][kLearnA].Params[0], 2);
    // Cleared with the others, but not loaded.
    EXPECT_EQ(info.SlotKeys[2][kPower].LibIndex, -1);
    EXPECT_EQ(info.CodeNumber[2], "");
}

// A failure in any text rolls back every slot, including those whose texts were already read, and
// the history mark too.
TEST_F(DeviceTextProjectTest, ABrokenThirdTextLeavesEverySlotAsItWas) {
    for (std::int64_t s = 0; s < 4; ++s)
        ResetSlotDefault(info, s, "1234", library);
    info.HistoryMark = 0;
    const Project before = info;
    const std::string text = TextOf({"11,Power=0051 1 0 0"}) + TextOf({"11,Power=0051 2 0 0"}) +
                             TextOf({"11,Power=0051 3 0 0", "22,Mute=0099 1 2 3 4 5 6 7 8 9"}) +
                             TextOf({"11,Power=0051 4 0 0"});
    EXPECT_EQ(loader().LoadProjectText(info, Bytes(text)), DeviceTextResult::TooManyParams);
    EXPECT_TRUE(info == before);

    // A bad raw duration in the second text also rolls everything back.
    const std::string badRaw = TextOf({"11,Power=0051 1 0 0"}) + TextOf({"22,Mute=38000 1,2,3,4x"});
    EXPECT_EQ(loader().LoadProjectText(info, Bytes(badRaw)), DeviceTextResult::BadNumber);
    EXPECT_TRUE(info == before);
}

} // namespace
} // namespace ir::core::testing

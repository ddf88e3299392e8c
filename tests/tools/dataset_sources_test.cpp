// The data-set builder's source readers and its checks against the program's sources.

#include "base/IniFile.h"
#include "core/HotSpotMap.h"
#include "mkdata/DataSetCommands.h"
#include "mkdata/DataSourceError.h"
#include "mkdata/LanguageSources.h"
#include "mkdata/MkdataCommands.h"
#include "mkdata/ModelSource.h"
#include "mkdata/RemoteLayout.h"
#include "mkdata/SourceScan.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace ir::mkdata {

using ir::core::HotSpotPoint;
using ir::core::HotSpotRegion;
using ir::core::kSpotEllipse;
using ir::core::kSpotKindKey;
using ir::core::kSpotKindLower;
using ir::core::kSpotKindMark;
using ir::core::kSpotKindShift;
using ir::core::kSpotPolygon;
using ir::core::kSpotRectangle;
namespace {

namespace fs = std::filesystem;

// Root of the shipped data sources, a path that IR_DATA_SRC_DIR supplies at build time.
const fs::path kDataSrc = IR_DATA_SRC_DIR;

using ir::testsupport::TempFolder;

const char* const kHead = "[model]\nid = 0A0B\nname = T\npages = TV\ngrid = 4 x 4\n";

// Appends the keys under a [keys] section. The name t.model is the one every error message must
// begin with.
ModelDesign design(const std::string& model, const std::string& keys) {
    return ReadModelSource(model + "[keys]\n" + keys, "t.model");
}

TEST(ModelSourceReader, RefusesWhatTheProgramCouldNotHoldWithItsLine) {
    struct Case {
        const char* what;
        std::string model;
        std::string keys;
        std::int32_t line; // of the fault; 0 = the file as a whole
    };
    const std::string head = kHead;
    const Case cases[] = {
        {"overlapping buttons", head, "A 1 - 0,0 rect\nB 2 - 0.5,0 rect\n", 8},
        {"outside the grid", head, "A 1 - 3.5,0 rect\n", 7},
        {"key id twice", head, "A 1 - 0,0 rect\nB 1 - 1,0 rect\n", 8},
        {"key id 255", head, "A 255 - 0,0 rect\n", 7},
        {"name of 16 bytes", head, "ABCDEFGHIJKLMNOP 1 - 0,0 rect\n", 7},
        {"unknown flag", head, "A 1 - 0,0 rect blink\n", 7},
        {"shown key without place", head, "A 1 - - -\n", 7},
        {"hidden key with a place", head, "A 1 - 0,0 rect hidden\n", 7},
        {"shift button with a key id", head, "S 1 - 0,0 round shift\n", 7},
        {"split model of odd size", head + "splitModel = yes\n",
         "A 1 - 0,0 rect\nB 2 - 1,0 rect\nC 3 - - -\n", 0},
        {"split model, placed shift half", head + "splitModel = yes\n", "A 1 - 0,0 rect\nB 2 - 1,0 rect\n",
         9},
        {"tables on model type 0", head + "table1 = 1 2\n", "A 1 - 0,0 rect\n", 6},
        {"six pages", "[model]\nid = 0A0B\nname = T\npages = 1,2,3,4,5,6\ngrid = 4 x 4\n", "A 1 - 0,0 rect\n",
         4},
        {"learn flag before splitCount", head + "splitCount = 1\n", "A 1 - 0,0 rect learn\nB 2 - 1,0 rect\n",
         8},
        {"key set of an unknown key", head, "A 1 - 0,0 rect\n[keyset 0]\n9 X PID0051 1 2 3\n", 9},
    };
    for (const Case& c : cases) {
        try {
            design(c.model, c.keys);
            // Reaching this line means the reader accepted a design that each case makes invalid.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const DataSourceError& e) {
            const std::string expected = c.line > 0 ? "t.model:" + std::to_string(c.line) + ":" : "t.model: ";
            // rfind with a start position of 0 is a starts-with test, so the location must open
            // the message.
            EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << c.what << ": " << e.what();
        }
    }
}

TEST(ModelSourceReader, ReadsEveryColumnAndFlag) {
    // Columns are name, key id, default key id, place (col,row or col,row,width,height), shape,
    // then flags. A dash leaves a column empty, and quotes let a name hold spaces.
    const ModelDesign d = design(std::string(kHead) + "modelType = 1\ndeviceType = 2\nsplitCount = 2\n",
                                 "\"ALL OFF\" 64 - 0,0,2,1 pill macro label=OFF color=blue\n"
                                 "MUTE 9 9 2.5,1 round special\n"
                                 "- none - - -\n"
                                 "X 10 85 - - hidden\n"
                                 "S - - 0,3 round shift\n");
    ASSERT_EQ(d.keys.size(), 5u);
    EXPECT_EQ(d.modelId, 0x0A0B);
    EXPECT_EQ(d.modelType, 1);
    EXPECT_EQ(d.deviceType, 2);
    const KeyDesign& off = d.keys[0];
    EXPECT_EQ(off.name, "ALL OFF");
    EXPECT_EQ(off.label, "OFF");
    EXPECT_EQ(off.keyId, 64);
    EXPECT_EQ(off.defaultKeyId, -1);
    // The macro flag gives kind -2; the special flag on MUTE gives -3.
    EXPECT_EQ(off.kind, -2);
    EXPECT_EQ(off.shape, ButtonShape::Pill);
    EXPECT_EQ(off.color, "blue");
    ASSERT_TRUE(off.place);
    EXPECT_DOUBLE_EQ(off.place->width, 2);
    EXPECT_EQ(d.keys[1].kind, -3);
    EXPECT_DOUBLE_EQ(d.keys[1].place->col, 2.5);
    // "- none - - -" is a placeholder entry with no key.
    EXPECT_TRUE(d.keys[2].emptyEntry);
    EXPECT_TRUE(d.keys[3].hidden);
    EXPECT_EQ(d.keys[3].defaultKeyId, 85);
    EXPECT_EQ(d.keys[4].role, ButtonRole::Shift);
    // Five key lines give four entries, because the shift button S is not an entry.
    EXPECT_EQ(d.entries().size(), 4u);
    // splitCount 2: the entries from index 2 on are the learnable ones.
    EXPECT_FALSE(d.isLearnable(1));
    EXPECT_TRUE(d.isLearnable(2));
    EXPECT_TRUE(d.isLearnable(3));
}

TEST(RemoteLayoutRegions, NumberKeysByTheirGridRows) {
    // Mixes plain, hidden, empty, learn, round, arrow and mark lines to show which of them get a
    // hot-spot region.
    const ModelDesign d = design(kHead, "A 1 0 0,0 rect\n"
                                        "H 2 - - - hidden\n"
                                        "- none - - -\n"
                                        "L1 56 - 1,0 rect learn\n"
                                        "B 3 - 2,0 round\n"
                                        "L2 13 - 3,0 up learn\n"
                                        "M - - 0,1,4,0.5 rect mark\n");
    const RemoteLayout layout = LayOutRemote(d);
    std::vector<std::tuple<std::string, std::int32_t, std::int32_t, std::uint8_t>> got;
    // Each region is reduced to its hint, kind, index and shape so the whole list can be compared
    // at once.
    for (const HotSpotRegion& r : layout.regions)
        got.emplace_back(r.hint, r.kind, r.keyIdx, r.shape);
    // A leading "IR" mark region comes first even though no key line names it. The hidden key and
    // the empty entry get no region. Plain keys and learn keys are counted separately: A and B are
    // keys 1 and 2, L1 and L2 are lower keys 1 and 2, and marks carry index 0. The shapes follow
    // the shape column: rect gives a rectangle, round an ellipse, up a polygon.
    const std::vector<std::tuple<std::string, std::int32_t, std::int32_t, std::uint8_t>> expected{
        {"IR", kSpotKindMark, 0, kSpotRectangle},  {"A", kSpotKindKey, 1, kSpotRectangle},
        {"L1", kSpotKindLower, 1, kSpotRectangle}, {"B", kSpotKindKey, 2, kSpotEllipse},
        {"L2", kSpotKindLower, 2, kSpotPolygon},   {"M", kSpotKindMark, 0, kSpotRectangle}};
    EXPECT_EQ(got, expected);
    // A round key is a circle inside its cell; an arrow's points lie in its box.
    const HotSpotRegion& b = layout.regions[3];
    EXPECT_EQ(b.right - b.left, b.bottom - b.top);
    // regions[4] is L2, the arrow. Each of its points must fall in the half-open span from left to
    // right of the box checked here.
    for (const HotSpotPoint& p : layout.regions[4].points) {
        EXPECT_GE(p.x, layout.buttons[3].box.left);
        EXPECT_LT(p.x, layout.buttons[3].box.right);
    }
}

TEST(RemoteLayoutRegions, ASplitModelHasRegionsForTheFirstHalfAndTheShiftButton) {
    // In a split model the keys after the shift button, which have no place, form the shift half.
    // A2 and B2 pair with A and B in order.
    const ModelDesign d = design(std::string(kHead) + "splitModel = yes\n", "A 1 - 0,0 rect\n"
                                                                            "B 2 - 1,0 rect\n"
                                                                            "S - - 3,0 round shift\n"
                                                                            "A2 3 - - -\n"
                                                                            "B2 4 - - -\n");
    const RemoteLayout layout = LayOutRemote(d);
    // The four regions are the leading mark, A, B and the shift button. The unplaced second half
    // gets none.
    ASSERT_EQ(layout.regions.size(), 4u);
    EXPECT_EQ(layout.regions[1].keyIdx, 1);
    EXPECT_EQ(layout.regions[2].keyIdx, 2);
    EXPECT_EQ(layout.regions[3].kind, kSpotKindShift);
    // The shift half shows up only as labels on the first-half buttons.
    EXPECT_EQ(layout.buttons[0].shiftLabel, "A2");
    EXPECT_EQ(layout.buttons[1].shiftLabel, "B2");
}

TEST(LanguageTextCheck, NamesEveryNumberTheCodeUsesThatAFileLacks) {
    // Sections "1" and "2" are the two languages. Texts are keyed con_str plus the number padded
    // to three digits, so text 10 is con_str010.
    base::IniFile ini;
    ini.writeString("1", "con_str010", "Notice");
    ini.writeString("2", "con_str010", "提示");
    ini.writeString("1", "con_str011", "English only");
    // Text 10 is present in both languages, so checking it alone gives an empty string.
    EXPECT_EQ(CheckTextsUsed(ini, {{10, "a.cpp:1"}}), "");
    // Text 11 exists only in language 1, and 999 exists in neither. Each gap is named with the
    // language and the place that uses it.
    const std::string fault = CheckTextsUsed(ini, {{10, "a.cpp:1"}, {11, "b.cpp:2"}, {999, "c.cpp:3"}});
    EXPECT_NE(fault.find("text 11 (language 2), used at b.cpp:2"), std::string::npos) << fault;
    EXPECT_NE(fault.find("text 999 (language 1), used at c.cpp:3"), std::string::npos) << fault;
    EXPECT_EQ(fault.find("text 10 "), std::string::npos) << fault;
}

TEST(SourceScanning, FindsTextNumbersInCallsAndTextConstantsOnly) {
    TempFolder src;
    // Only integer literals passed to GetLangMessage count. A call with a variable (n) and calls
    // inside comments or strings give nothing.
    src.write("core/A.cpp", "void f() {\n"
                            "    show(GetLangMessage( 12 ));\n"
                            "    show(GetLangMessage(26, {name}));\n"
                            "    // GetLangMessage(901) in a comment\n"
                            "    log(\"GetLangMessage(902) in a string\");\n"
                            "    /* GetLangMessage(903) */ GetLangMessage(n);\n"
                            "}\n");
    // Only the constexpr int kCaptionText counts. kFieldTextBytes does not end in Text, and
    // kNoText is not constexpr.
    src.write("core/B.h", "inline constexpr int kCaptionText = 44;\nconstexpr int kFieldTextBytes = 30;\n"
                          "int kNoText = 5 + 1;\n");
    // A .txt file is not scanned even though it holds a call.
    src.write("core/C.txt", "GetLangMessage(904)\n");
    const auto numbers = ScanTextNumbers(src.path());
    std::vector<std::int32_t> found;
    for (const auto& [number, where] : numbers)
        found.push_back(number);
    // The result is ordered by number, and each number maps to the file and line where it is first
    // used.
    EXPECT_EQ(found, (std::vector<std::int32_t>{12, 26, 44}));
    EXPECT_EQ(numbers.at(12), (src.path() / "core/A.cpp").string() + ":2");
    EXPECT_EQ(numbers.at(44), (src.path() / "core/B.h").string() + ":1");
}

TEST(SourceScanning, CollectsStringLiteralsButNotCommentsOrRawStrings) {
    TempFolder src;
    // Escaped quotes inside a literal, a quote character literal and a raw string must not throw
    // off where the next literal starts.
    src.write("forms/F.cpp", "setObjectName(QStringLiteral(\"FrmX\"));\n"
                             "make<QLabel>(this, \"Label1\", \"a \\\"quoted\\\" text\");\n"
                             "// \"InComment\"\n"
                             "auto s = R\"(\"InRaw\")\";\n"
                             "char q = '\"'; auto t = \"After\";\n");
    const auto literals = ScanStringLiterals(src.path());
    EXPECT_TRUE(literals.count("FrmX"));
    EXPECT_TRUE(literals.count("Label1"));
    EXPECT_TRUE(literals.count("After"));
    EXPECT_FALSE(literals.count("InComment"));
    EXPECT_FALSE(literals.count("InRaw"));
}

TEST(TextsCommand, FailsTheBuildWhenTheCodeAsksForAMissingText) {
    TempFolder app;
    TempFolder src;
    // Text 15 exists in the shipped texts and 9998 does not. Only the missing one may be named.
    src.write("core/Uses.cpp", "auto a = GetLangMessage(15);\nauto b = GetLangMessage(9998);\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunTextsCommand(kDataSrc, app.path(), src.path(), out, err), kExitInput);
    EXPECT_NE(err.str().find("text 9998"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("text 15 "), std::string::npos) << err.str();
    // A failed check writes no Language.ini at all.
    EXPECT_FALSE(fs::exists(app.path() / "data" / "Language.ini"));
}

TEST(TextsCommand, FailsWhenTheFormTextsNameAComponentNoFormHas) {
    TempFolder app;
    TempFolder src;
    // The sources hold only the string FrmConfigure, so components that the shipped form texts
    // refer to cannot be found.
    src.write("core/forms/Only.cpp", "auto n = \"FrmConfigure\";\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunTextsCommand(kDataSrc, app.path(), src.path(), out, err), kExitInput);
    EXPECT_NE(err.str().find("no component is named"), std::string::npos) << err.str();
}

TEST(TextsCommand, TheShippedTextsCoverTheProgramsSources) {
    TempFolder app;
    std::ostringstream out;
    std::ostringstream err;
    // Scans the program's real sources under IR_SOURCE_DIR/src, so any text number the code uses
    // without a shipped text fails this test.
    ASSERT_EQ(RunTextsCommand(kDataSrc, app.path(), fs::path(IR_SOURCE_DIR) / "src", out, err), kExitOk)
        << err.str();
    base::IniFile ini;
    ASSERT_TRUE(ini.load(app.path() / "data" / "Language.ini"));
    EXPECT_EQ(ini.readString("1", "con_str044"), "Information");
    EXPECT_EQ(ini.readString("2", "con_str010"), "提示");
}

TEST(LanguageTextsReader, RefusesTextsThatDoNotHoldTogether) {
    TempFolder dir;
    // Each source section needs a numeric header used once, an en and a zh text with matching
    // placeholders, and a use line, with no other keys.
    const std::pair<const char*, const char*> cases[] = {
        {"missing Chinese", "[5]\nen = A\nuse = x\n"},
        {"placeholders differ", "[5]\nen = A %s\nzh = B\nuse = x\n"},
        {"no use", "[5]\nen = A\nzh = B\n"},
        {"not a number", "[five]\nen = A\nzh = B\nuse = x\n"},
        {"twice", "[5]\nen = A\nzh = B\nuse = x\n[5]\nen = A\nzh = B\nuse = x\n"},
        {"unknown key", "[5]\nen = A\nzh = B\nuse = x\nfr = C\n"},
    };
    for (const auto& [what, text] : cases) {
        // The same file name is rewritten for each case, so every read sees one case only.
        dir.write("m.txt", text);
        EXPECT_THROW(ReadLanguageTexts((dir.path() / "m.txt").string()), DataSourceError) << what;
    }
}

} // namespace
} // namespace ir::mkdata

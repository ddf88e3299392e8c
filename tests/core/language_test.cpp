/*
 * Tests the language texts read from data/Language.ini, the language names and per-form entries
 * read from data/Language.sil, and the parsing of translation entry names. The fixture tests write
 * files into a temporary application folder with put and steer the core through core_.LangIndex,
 * while the free functions are checked against tables of cases. Ini texts fall back to language 1
 * when they are blank or absent. Sil form entries fall back to language 0, and a parsed sil is
 * shared until the file on disk changes.
 */
#include "CoreTempFolder.h"
#include "core/ConfigFile.h"
#include "core/LanguageSil.h"
#include "core/LanguageTexts.h"
#include "core/TranslationEntry.h"

using namespace ir::core;

namespace {

using LanguageTest = ir::core::testing::CoreTempFolder;

// GB18030 on disk: "请稍候" is C7 EB C9 D4 BA F2.
const std::string kLanguageIni = "[1]\r\n"
                                 "con_str007=Seven\r\n"
                                 "con_str010=Info\r\n"
                                 "con_str056=Fifty-six\r\n"
                                 "con_str077=\r\n"
                                 "con_str1000=Thousand\r\n"
                                 "con_str120=Found %s codes for %s\r\n"
                                 "[2]\r\n"
                                 "con_str007=\xC7\xEB\xC9\xD4\xBA\xF2\r\n"
                                 "[3]\r\n"
                                 "con_str056=\r\n"
                                 "con_str007=  \r\n";

// Numbers are padded to at least three digits, and longer numbers keep all their digits. A
// negative number keeps its sign in front of three padded digits, so -5 gives con_str-005 and not
// a two-digit form.
TEST(LanguageTexts, KeysHaveAtLeastThreeDigits) {
    EXPECT_EQ(LangTextKey(7), "con_str007");
    EXPECT_EQ(LangTextKey(56), "con_str056");
    EXPECT_EQ(LangTextKey(205), "con_str205");
    EXPECT_EQ(LangTextKey(1000), "con_str1000");
    EXPECT_EQ(LangTextKey(0), "con_str000");
    EXPECT_EQ(LangTextKey(-5), "con_str-005");
}

// In section [3] the texts for 56 and 7 are blank, and a value of two spaces counts as blank too,
// so both fall back to language 1. Language 9 has no section at all, so key 10 comes from [1]. Key
// 77 is empty in [1] itself, so no fallback is left and the result is empty; key 999 exists
// nowhere and also gives an empty text.
TEST_F(LanguageTest, TextsOfTheCurrentLanguageWithFallbackToOne) {
    // The file is written here with an upper-case name, and the lookup is expected to find it
    // under this spelling as well.
    put("data/LANGUAGE.ini", kLanguageIni);
    struct Case {
        std::uint8_t lang;
        std::int32_t n;
        const char* text;
    };
    const Case cases[] = {
        {1, 7, "Seven"},      {2, 7, "请稍候"},      {3, 7, "Seven"},      // blank text falls back
        {3, 56, "Fifty-six"}, {1, 1000, "Thousand"}, {2, 56, "Fifty-six"}, // missing in 2
        {1, 77, ""},          {3, 77, ""},           {1, 999, ""},         {9, 10, "Info"},
    };
    for (const Case& c : cases) {
        // LangIndex is set directly and not through ClampLangIndex, so the out-of-range 9 reaches
        // the lookup unchanged.
        core_.LangIndex = c.lang;
        EXPECT_EQ(GetLangMessage(core_, c.n), c.text) << int(c.lang) << " " << c.n;
    }
}

// A failed open is not remembered. While the file is missing, the lookup returns a fixed error
// text, and the first call after the file appears opens and reads it.
TEST_F(LanguageTest, MissingFileIsLookedForAgain) {
    core_.LangIndex = 1;
    EXPECT_EQ(GetLangMessage(core_, 7), "error in language.ini");
    put("data/Language.ini", kLanguageIni);
    EXPECT_EQ(GetLangMessage(core_, 7), "Seven");
    // Once open, the texts stay for the run.
    std::filesystem::remove(app() / "data/Language.ini");
    // Key 56 was never asked for before the file was removed, so the first successful open must
    // have kept every text of the file, not only key 7.
    EXPECT_EQ(GetLangMessage(core_, 56), "Fifty-six");
}

// Each %s in the stored text takes the next argument in order. The inserted text is not scanned
// again, so directives inside an argument stay literal.
TEST_F(LanguageTest, ArgumentsAreNeverFormatted) {
    put("data/Language.ini", kLanguageIni);
    core_.LangIndex = 1;
    EXPECT_EQ(GetLangMessage(core_, 120, {"3", "TV"}), "Found 3 codes for TV");
    // Arguments holding printf directives are put in as they are and not looked at again.
    EXPECT_EQ(GetLangMessage(core_, 120, {"%s%d%n", "%s"}), "Found %s%d%n codes for %s");
    // Only one argument is given, so the second %s is left in the result as written.
    EXPECT_EQ(GetLangMessage(core_, 120, {"1"}), "Found 1 codes for %s");
}

// %s and %d each take the next argument, %% gives a single %, and any other directive or a lone
// trailing % is copied unchanged. For example, "%s-%d-%s" gives "A", then "-", then %d takes "%s"
// literally; the last %s finds no argument left and stays as it is, which yields "A-%s-%s".
TEST(LanguageTexts, FormatLangText) {
    const std::string_view args[] = {"A", "%s"};
    EXPECT_EQ(FormatLangText("%s-%d-%s", args), "A-%s-%s");
    EXPECT_EQ(FormatLangText("100%% %x %", args), "100% %x %");
    EXPECT_EQ(FormatLangText("%n%p", args), "%n%p");
    EXPECT_EQ(FormatLangText("", args), "");
}

// The configured index is kept only when it lies from 1 to the language count; every other value
// gives 1. With a count of 0, even 2 falls back to 1. The value 256 gives 1 although 300 languages
// exist, so a value that does not fit the one-byte index also falls back.
TEST(LanguageTexts, LangIndexRule) {
    struct Case {
        std::int32_t config;
        std::int32_t count;
        std::uint8_t lang;
    };
    const Case cases[] = {{0, 3, 1}, {1, 3, 1}, {3, 3, 3}, {4, 3, 1}, {-1, 3, 1}, {2, 0, 1}, {256, 300, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampLangIndex(c.config, c.count), c.lang) << c.config << "/" << c.count;
}

const std::string kLanguageSil = "[Language names]\r\n"
                                 "Language_1=English\r\n"
                                 "Language_2=Chinese\r\n"
                                 "Language_3=German\r\n"
                                 "Language_5=Gap\r\n"
                                 "[Language names_1]\r\n"          // language 2 is 1 counted from 0
                                 "Language_1=\xD3\xA2\xCE\xC4\r\n" // 英文
                                 "Language_2=\xD6\xD0\xCE\xC4\r\n" // 中文
                                 "[Language names_2]\r\n"
                                 "Language_1=\r\n"
                                 "[0_frmInputBrand]\r\n"
                                 "Caption=Remote control Info.\r\n"
                                 "btnOk.Caption=&Ok\r\n"
                                 "[1_frmInputBrand]\r\n"
                                 "Caption=Fernbedienung\r\n"
                                 "[2_frmInputBrand]\r\n"
                                 "; a section without entries\r\n";

// Without Language.sil there are no languages and the name list is empty. The count stops at the
// first missing Language_n, so Language_5 after the gap is not counted. Names for LangIndex n come
// from [Language names_(n-1)].
TEST_F(LanguageTest, LanguageNamesAndStartLanguage) {
    EXPECT_EQ(LanguageCount(core_), 0) << "no Language.sil";
    core_.LangIndex = 1;
    EXPECT_TRUE(FillLanguageList(core_).empty());

    put("data/Language.sil", kLanguageSil);
    EXPECT_EQ(LanguageCount(core_), 3) << "the list ends at the first gap";
    core_.LangIndex = 2;
    // Only as many names are returned as the language's own section lists, here two of the three.
    EXPECT_EQ(FillLanguageList(core_), (std::vector<std::string>{"英文", "中文"}));
    core_.LangIndex = 3;
    // Section [Language names_2] holds only an empty Language_1, and that is treated as having no
    // names.
    EXPECT_EQ(FillLanguageList(core_), (std::vector<std::string>{"English", "Chinese", "German"}))
        << "a language without names of its own shows the base names";

    // InitLangIndex reads lang from [Config] in config.ini and clamps it against the three
    // languages, so 3 is kept and 4 becomes 1.
    put("config.ini", "[Config]\r\nlang=3\r\n");
    InitLangIndex(core_);
    EXPECT_EQ(core_.LangIndex, 3);
    put("config.ini", "[Config]\r\nlang=4\r\n");
    InitLangIndex(core_);
    EXPECT_EQ(core_.LangIndex, 1);
}

// Entries come from the section "<language>_<form>". The form name matches regardless of case, and
// entries keep their file order. A language's own section is returned as it stands, without
// merging in entries from language 0.
TEST_F(LanguageTest, FormEntriesFallBackToLanguageZero) {
    put("data/Language.sil", kLanguageSil);
    const LanguageSil sil(app());
    ASSERT_TRUE(sil.exists());
    using Entries = std::vector<LanguageSil::Entry>;
    EXPECT_EQ(sil.FormEntries(1, "FRMINPUTBRAND"), (Entries{{"Caption", "Fernbedienung"}}));
    const Entries zero{{"Caption", "Remote control Info."}, {"btnOk.Caption", "&Ok"}};
    // Section [2_frmInputBrand] exists but holds only a comment line, which counts as empty.
    EXPECT_EQ(sil.FormEntries(2, "frmInputBrand"), zero) << "an empty section shows language 0";
    EXPECT_EQ(sil.FormEntries(7, "frmInputBrand"), zero);
    // When language 0 has no section for the form either, nothing is left to fall back to.
    EXPECT_TRUE(sil.FormEntries(0, "frmOther").empty());
    // dir_ is expected not to hold data/Language.sil, so an object built on it reports that the
    // file does not exist.
    EXPECT_FALSE(LanguageSil(dir_).exists());
}

TEST_F(LanguageTest, FormsShareOneParseUntilTheFileChanges) {
    // A missing file still yields an object. That state is not cached, so the file is read once it
    // appears.
    EXPECT_FALSE(LanguageSilOf(core_)->exists());
    put("data/Language.sil", kLanguageSil);
    const auto first = LanguageSilOf(core_);
    ASSERT_TRUE(first->exists()) << "a file that appears is read";
    // Handles are compared directly, so an unchanged file must give back the very same parse.
    EXPECT_EQ(LanguageSilOf(core_), first) << "an unchanged file is not parsed again";

    put("data/Language.sil", "[Language names]\r\nLanguage_1=Only\r\n");
    const auto replaced = LanguageSilOf(core_);
    EXPECT_NE(replaced, first);
    EXPECT_EQ(replaced->LoadLanguageNames(), (std::vector<std::string>{"Only"}));
    // The old handle still holds its three names after the file was replaced, so a replacement
    // never changes a parse that is already in use.
    EXPECT_EQ(first->LoadLanguageNames().size(), 3U) << "a form holding the old parse keeps it";
}

// Names are split at dots. One part gives a form property, and Font.Name and Font.Size are
// recognised in any case. Two parts give a component property, and a bracketed number goes into
// column. Three parts count only when the middle part is Col[n]; the third part is then ignored.
// An empty value, an empty name or an empty component gives None. "Button1." loses its trailing
// empty piece and becomes a one-part form property.
TEST(TranslationEntries, Parse) {
    using K = TranslationEntry::Kind;
    struct Case {
        const char* name;
        const char* value;
        K kind;
        const char* component;
        const char* property;
        std::int32_t column;
    };
    const Case cases[] = {
        {"Caption", "x", K::FormProperty, "", "Caption", -1},
        {"Font.Name", "x", K::FontName, "", "", -1},
        {"FONT.SIZE", "9", K::FontSize, "", "", -1},
        {"Button1.Caption", "x", K::ComponentProperty, "Button1", "Caption", -1},
        {"Grid.ColWidths[2]", "40", K::ComponentProperty, "Grid", "ColWidths[2]", 2},
        {"Grid.Col[3].Heading", "x", K::ColumnHeading, "Grid", "", 3},
        {"Grid.Col[3].Anything", "x", K::ColumnHeading, "Grid", "", 3},
        {"Grid.Col.Heading", "x", K::None, "", "", -1},
        {"LabeledEdit3.EditLabel.Caption", "x", K::None, "", "", -1},
        {"a.b.c.d", "x", K::None, "", "", -1},
        {"Caption", "", K::None, "", "", -1},
        {"", "x", K::None, "", "", -1},
        {".Caption", "x", K::None, "", "", -1},
        {"Button1.", "x", K::FormProperty, "", "Button1", -1},
    };
    for (const Case& c : cases) {
        const TranslationEntry e = ParseTranslationEntry(c.name, c.value);
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.component, c.component) << c.name;
        EXPECT_EQ(e.property, c.property) << c.name;
        EXPECT_EQ(e.column, c.column) << c.name;
    }
}

// SplitAtChar trims blanks from the whole text but not from the pieces, so " b " keeps its spaces.
// A trailing empty piece is dropped but a leading one is kept, and a text of blanks gives no
// pieces.
TEST(TranslationEntries, Helpers) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitAtChar("  a. b .c  ", '.'), (V{"a", " b ", "c"}));
    EXPECT_EQ(SplitAtChar("a..b", '.'), (V{"a", "", "b"}));
    EXPECT_EQ(SplitAtChar("a.", '.'), (V{"a"}));
    EXPECT_EQ(SplitAtChar(".a", '.'), (V{"", "a"}));
    EXPECT_EQ(SplitAtChar("   ", '.'), V{});
    // SplitAtText drops every empty piece, both at the start and between two markers.
    EXPECT_EQ(SplitAtText("#$D#$Aa#$D#$A#$D#$Ab", "#$D#$A"), (V{"a", "b"}));
    EXPECT_EQ(SplitAtText("", "#$D#$A"), V{});

    // The number between the first [ and the ] after it is returned. An empty or non-digit
    // content, a missing [, or a ] before the [ gives -1.
    EXPECT_EQ(BracketNumber("COL[12]"), 12);
    EXPECT_EQ(BracketNumber("COL[]"), -1);
    EXPECT_EQ(BracketNumber("COL[x]"), -1);
    EXPECT_EQ(BracketNumber("COL12]"), -1);
    EXPECT_EQ(BracketNumber("COL]1["), -1);
    EXPECT_EQ(BracketNumber("[1][2]"), 1);

    // The text is split at the marker and every piece ends in CRLF. A split that yields a single
    // piece returns the input untouched, so a lone trailing marker survives.
    EXPECT_EQ(ExpandLineBreaks("one#$D#$Atwo"), "one\r\ntwo\r\n");
    EXPECT_EQ(ExpandLineBreaks("one#$D#$A"), "one#$D#$A") << "one piece: kept as it is";
    EXPECT_EQ(ExpandLineBreaks("a, b"), "a, b");

    EXPECT_EQ(SplitListValue("a,b,c"), (V{"a", "b", "c"}));
    std::string many;
    for (int i = 0; i < 1100; ++i)
        many += "x,";
    // 1100 comma-separated items are cut down to kMaxListItems.
    EXPECT_EQ(SplitListValue(many).size(), kMaxListItems);
}

} // namespace

/*
 * Tests the INI reader and writer against temporary files and in-memory text. The file cases cover
 * hand-written files with mixed line ends, GB18030 and UTF-8 text, typed reads, saving back as CR
 * LF text that keeps the existing lines, and saves that fail or go through links. Names match
 * regardless of case, and the last entry of a name gives its value. Each fixture test gets its own
 * directory from mkdtemp and has it removed afterwards. tryParseInt32 and iniBytesLookDamaged are
 * checked by tables, and several tests reload toText output to prove that what is written reads
 * back the same.
 */
#include "base/IniFile.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using ir::base::IniFile;
namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's own writable
        // buffer rather than a copy.
        std::string tmpl = (fs::temp_directory_path() / "irbase-ini-XXXXXX").string();
        // Asserting here stops the test before dir_ could be left empty, so no test writes into
        // whatever an empty path would mean.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }
    static void put(const fs::path& p, const std::string& bytes) {
        // Binary mode keeps CR, LF and non-ASCII bytes exactly as given, and the temporary stream
        // is closed at the end of the statement, so the file is complete before the next line
        // opens it.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        // istreambuf_iterator copies every byte, including CR and blanks that formatted reads
        // would skip.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir_;
};

// A file as people and the old program wrote them: GB18030 text ("中文" is D6 D0 CE C4), mixed
// line ends, odd spacing and case, values with commas, quotes and semicolons.
const std::string kHandWritten = "; settings\r\n"
                                 "stray=before any section\r\n"
                                 "[Config]\r\n"
                                 "direct=1\n"
                                 "  Lang = 2  \r\n"
                                 "Items=one, two ,three\r"
                                 "quoted=\"a, b\" ;not a comment\r\n"
                                 "empty=\r\n"
                                 "lang=9\r\n"
                                 "no equals sign here\r\n"
                                 "\r\n"
                                 "[print]\r\n"
                                 "company=\xD6\xD0\xCE\xC4 Ltd\r\n"
                                 "[ CONFIG ]\r\n"
                                 "late=yes\r\n";

TEST_F(IniFileTest, ReadsAHandWrittenFile) {
    put(dir_ / "config.ini", kHandWritten);
    IniFile ini(dir_ / "config.ini");

    // "config"/"DIRECT" finds "direct" under "[Config]", so neither section nor key names depend
    // on case.
    EXPECT_EQ(ini.readString("config", "DIRECT"), "1");
    EXPECT_EQ(ini.readString("CONFIG", "lang"), "9")
        << "blanks around name and value go, the last entry wins";
    // Commas are not separators: the value is everything after '=', with only its outer blanks
    // trimmed.
    EXPECT_EQ(ini.readString("Config", "items"), "one, two ,three");
    // A quote or ';' after '=' is part of the value; only a line starting with ';' is a comment.
    EXPECT_EQ(ini.readString("Config", "quoted"), "\"a, b\" ;not a comment");
    EXPECT_TRUE(ini.valueExists("Config", "empty"));
    // A present but empty entry reads as "", and the default is used only when the key is absent.
    EXPECT_EQ(ini.readString("Config", "empty", "dflt"), "");
    EXPECT_EQ(ini.readString("Config", "missing", "dflt"), "dflt");
    // The GB18030 bytes in the file are returned as UTF-8 text.
    EXPECT_EQ(ini.readString("Print", "Company"), "中文 Ltd");
    EXPECT_EQ(ini.readString("config", "late"), "yes") << "a repeated section header adds to the first";
    // Entries before the first header belong to no section, not even one named "".
    EXPECT_FALSE(ini.valueExists("", "stray"));
    EXPECT_FALSE(ini.valueExists("Config", "no equals sign here"));
    // "[ CONFIG ]" is trimmed and merged into "Config", so each section is listed once, spelled as
    // first seen.
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"Config", "print"}));
    // keyNames lists every entry in file order with its own spelling, so "Lang" and "lang" both
    // appear although reads treat them as one name.
    EXPECT_EQ(ini.keyNames("config"),
              (std::vector<std::string>{"direct", "Lang", "Items", "quoted", "empty", "lang", "late"}));
}

TEST_F(IniFileTest, TypedReads) {
    IniFile ini;
    ini.loadFromText("[s]\nd= -12\nh=$1F\nx=0x10\nbad=12a\nbig=2147483648\nneg=-2147483648\n"
                     "t=true\nf=FALSE\nzero=0\nword=yes\n");
    // A leading blank is allowed, so " -12" parses.
    EXPECT_EQ(ini.readInteger("s", "d", 7), -12);
    // '$' and "0x" both mark hex: $1F is 16 + 15 = 31 and 0x10 is 16.
    EXPECT_EQ(ini.readInteger("s", "h", 7), 31);
    EXPECT_EQ(ini.readInteger("s", "x", 7), 16);
    // Text that does not parse, or does not fit (2147483648 is INT32_MAX + 1), gives the default,
    // while -2147483648 fits exactly.
    EXPECT_EQ(ini.readInteger("s", "bad", 7), 7);
    EXPECT_EQ(ini.readInteger("s", "big", 7), 7);
    EXPECT_EQ(ini.readInteger("s", "neg", 7), INT32_MIN);
    EXPECT_EQ(ini.readInteger("s", "absent", 7), 7);
    // Any nonzero integer is true, "true" and "FALSE" match regardless of case, and other text
    // such as "yes" returns whichever default is passed.
    EXPECT_TRUE(ini.readBool("s", "d", false));
    EXPECT_TRUE(ini.readBool("s", "t", false));
    EXPECT_FALSE(ini.readBool("s", "f", true));
    EXPECT_FALSE(ini.readBool("s", "zero", true));
    EXPECT_TRUE(ini.readBool("s", "word", true));
    EXPECT_FALSE(ini.readBool("s", "word", false));
}

TEST_F(IniFileTest, SaveKeepsTheFileAndWritesGb18030WithCrLf) {
    put(dir_ / "config.ini", kHandWritten);
    IniFile ini(dir_ / "config.ini");
    // The name already exists twice, as "Lang" and "lang", so this write must leave exactly one
    // entry.
    ASSERT_TRUE(ini.writeString("CONFIG", "LANG", "3"));
    ASSERT_TRUE(ini.writeString("config", "proxySvr", "中"));
    ASSERT_TRUE(ini.writeBool("UI", "page1Admin", true));
    ASSERT_TRUE(ini.save());

    // The expected text shows the save rules. Every line ends CR LF, including the lone CR after
    // Items. The line without '=' and the earlier "Lang" copy are gone, and "lang" keeps its place
    // with the new value. The repeated "[ CONFIG ]" header is folded, so "late" follows the first
    // Config block and the new key comes last in it. "中" is stored as D6 D0, and the new [UI]
    // section follows a blank line with true written as 1.
    EXPECT_EQ(get(dir_ / "config.ini"), "; settings\r\n"
                                        "stray=before any section\r\n"
                                        "[Config]\r\n"
                                        "direct=1\r\n"
                                        "Items=one, two ,three\r\n"
                                        "quoted=\"a, b\" ;not a comment\r\n"
                                        "empty=\r\n"
                                        "lang=3\r\n"
                                        "\r\n"
                                        "late=yes\r\n"
                                        "proxySvr=\xD6\xD0\r\n"
                                        "[print]\r\n"
                                        "company=\xD6\xD0\xCE\xC4 Ltd\r\n"
                                        "\r\n"
                                        "[UI]\r\n"
                                        "page1Admin=1\r\n");
}

TEST_F(IniFileTest, NewFileLayout) {
    IniFile ini;
    ini.writeString("Config", "ignore", "202D2E");
    ini.writeInteger("Config", "Model", -1);
    ini.writeString("mimi", "igxh", "0");
    ini.writeString("Config", "lang", "1");
    // A new file gets sections in creation order, entries in write order, and one blank line
    // between sections.
    EXPECT_EQ(ini.toText(), "[Config]\r\nignore=202D2E\r\nModel=-1\r\nlang=1\r\n\r\n[mimi]\r\nigxh=0\r\n");
}

TEST_F(IniFileTest, WritesThatCannotBeOneLine) {
    IniFile ini;
    // Each rejected name would change how the line parses: an empty key, '=' or a line break in a
    // key, a key starting with '[' or ';', or ']' in a section name.
    EXPECT_FALSE(ini.writeString("s", "", "v"));
    EXPECT_FALSE(ini.writeString("s", "a=b", "v"));
    EXPECT_FALSE(ini.writeString("s", "a\nb", "v"));
    EXPECT_FALSE(ini.writeString("s", "[x", "v"));
    EXPECT_FALSE(ini.writeString("s", ";x", "v"));
    EXPECT_FALSE(ini.writeString("a]b", "k", "v"));
    // A rejected write creates no section.
    EXPECT_TRUE(ini.sectionNames().empty());

    // A line break in a value must not smuggle in a second entry.
    ASSERT_TRUE(ini.writeString("s", "k", "1\r\nevil=2"));
    IniFile back;
    back.loadFromText(ini.toText());
    // CR and LF in a value each become a space, so "1\r\nevil=2" stays one line, "1  evil=2".
    EXPECT_EQ(back.readString("s", "k"), "1  evil=2");
    EXPECT_FALSE(back.valueExists("s", "evil"));
}

TEST_F(IniFileTest, EntriesInFileOrderAndDeletes) {
    IniFile ini;
    ini.loadFromText("[0_Form]\nCaption=A\nButton1.Caption=B\ncaption=C\n[other]\nx=1\n");
    const auto entries = ini.sectionEntries("0_FORM");
    ASSERT_EQ(entries.size(), 3u);
    // sectionEntries returns every entry in file order with its own spelling, duplicates included,
    // and dotted names are ordinary keys.
    EXPECT_EQ(entries[1], (IniFile::Entry{"Button1.Caption", "B"}));
    EXPECT_EQ(entries[2], (IniFile::Entry{"caption", "C"}));

    // deleteKey removes every entry whose name matches regardless of case, here both "Caption" and
    // "caption".
    ini.deleteKey("0_form", "CAPTION");
    EXPECT_EQ(ini.keyNames("0_Form"), (std::vector<std::string>{"Button1.Caption"}));
    ini.eraseSection("OTHER");
    EXPECT_FALSE(ini.sectionExists("other"));
}

// A file that had blocks appended to it, as a script that missed the CR LF header once did: the
// later value is the one read, and writing a name leaves one entry of it wherever its copies were.
TEST_F(IniFileTest, RepeatedNamesReadTheirLastValueAndAWriteLeavesOne) {
    const std::string appended = "[Config]\r\nlang=1\r\nWebServiceRoot=http://a/\r\nModel=7\r\n"
                                 "[Config]\nWebServiceRoot=http://b/\n"
                                 "[Other]\r\nk=1\r\n"
                                 "[config]\r\nwebserviceroot=http://c/\r\nModel=8\r\n";
    IniFile ini;
    ini.loadFromText(appended);
    // The blocks are read as one section, and the last value across them wins: c over b over a.
    // "lang" appears only in the first block.
    EXPECT_EQ(ini.readString("Config", "WebServiceRoot"), "http://c/");
    EXPECT_EQ(ini.readInteger("Config", "Model", -1), 8);
    EXPECT_EQ(ini.readString("Config", "lang"), "1");

    struct Case {
        const char* what;
        std::function<void(IniFile&)> act;
        std::vector<std::string> keys;
        const char* root;
    };
    // A write keeps the last copy ("webserviceroot", in its own spelling) and drops the earlier
    // ones. A delete drops all copies, and the two "Model" entries are untouched either way.
    const Case cases[] = {
        {"write",
         [](IniFile& f) { f.writeString("CONFIG", "WebServiceRoot", "http://d/"); },
         {"lang", "Model", "webserviceroot", "Model"},
         "http://d/"},
        {"delete",
         [](IniFile& f) { f.deleteKey("Config", "WEBSERVICEROOT"); },
         {"lang", "Model", "Model"},
         "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh load so the first action cannot affect the second.
        IniFile copy;
        copy.loadFromText(appended);
        c.act(copy);
        EXPECT_EQ(copy.keyNames("Config"), c.keys);
        IniFile reloaded;
        // Reloading toText output checks the written text, not just the in-memory state.
        reloaded.loadFromText(copy.toText());
        EXPECT_EQ(reloaded.readString("Config", "WebServiceRoot", "none"), c.root);
        EXPECT_EQ(reloaded.readInteger("Config", "Model", -1), 8) << "other copies stay as they were";
        // The lowercase "[config]" header merges into "Config", so only two sections are listed.
        EXPECT_EQ(reloaded.sectionNames(), (std::vector<std::string>{"Config", "Other"}));
    }
}

TEST_F(IniFileTest, Utf8FileWithByteOrderMark) {
    put(dir_ / "a.ini", "\xEF\xBB\xBF[s]\r\nk=中文\r\n");
    // With the UTF-8 byte-order mark the bytes are read as UTF-8 rather than GB18030, and the mark
    // does not become part of the first header.
    EXPECT_EQ(IniFile(dir_ / "a.ini").readString("s", "k"), "中文");
}

TEST_F(IniFileTest, MissingFileLoadsEmptyAndSavesToItsPath) {
    IniFile ini;
    // A failed load still records the path, so the later save creates the file there.
    EXPECT_FALSE(ini.load(dir_ / "none.ini"));
    EXPECT_TRUE(ini.sectionNames().empty());
    ini.writeString("a", "b", "c");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(get(dir_ / "none.ini"), "[a]\r\nb=c\r\n");
    // A default-constructed IniFile has no path, so save fails.
    EXPECT_FALSE(IniFile().save()) << "no path to save to";
}

TEST_F(IniFileTest, FailedSaveLeavesTheOldFile) {
    const fs::path file = dir_ / "config.ini";
    put(file, kHandWritten);
    IniFile ini(file);
    // A 20000-byte value makes the new text larger than the 4096-byte limit set below, while the
    // original file is far smaller.
    ini.writeString("Config", "big", std::string(20000, 'x'));

    // Writing past the file-size limit fails even for root.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes RLIMIT_FSIZE; ignoring it makes the
    // write fail instead, so save can report false.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = ini.save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(get(file), kHandWritten);
    // The directory must hold only config.ini, so nothing written during the failed save stays
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary file left";
}

TEST_F(IniFileTest, LinkedConfigIsSavedToItsTargetUnlessReadOnly) {
    fs::create_directories(dir_ / "shared");
    const fs::path target = dir_ / "shared" / "config.ini";
    const fs::path link = dir_ / "config.ini";
    put(target, "[Config]\r\nLang=1\r\n");
    // The link target is relative, so it is resolved from the link's directory.
    fs::create_symlink("shared/config.ini", link);
    IniFile ini(link);
    ini.writeInteger("Config", "Lang", 2);
    ASSERT_TRUE(ini.save());
    // Saving writes through the link to its target and leaves the link a link.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(get(target), "[Config]\r\nLang=2\r\n");

    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    ini.writeInteger("Config", "Lang", 3);
    // With the target read-only, save reports false and the target keeps Lang=2.
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(get(target), "[Config]\r\nLang=2\r\n");
}

// A file made to be slow: every line a new section, and a section of many entries. Lookups
// that scanned the document would make this run for hours.
TEST_F(IniFileTest, ManySectionsAndEntriesStayCheap) {
    // 100000 headers without entries, then one section holding 100000 entries in descending order.
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "[s" + std::to_string(i) + "]\n";
    text += "[Language names]\n";
    for (int i = 100000; i > 0; --i)
        text += "Language_" + std::to_string(i) + "=n\n";
    IniFile ini;
    ini.loadFromText(text);
    for (int i = 0; i < 100000; i += 7)
        EXPECT_FALSE(ini.valueExists("S" + std::to_string(i), "k"));
    int found = 0;
    for (int i = 1; i <= 100000; i += 3)
        found += ini.valueExists("language names", "LANGUAGE_" + std::to_string(i));
    // i runs 1, 4, …, 100000, which is (100000 − 1) / 3 + 1 = 33334 names, and every one exists.
    EXPECT_EQ(found, 33334);
    // The write and read go to the last of the many sections, with the name in another case.
    ASSERT_TRUE(ini.writeString("s99999", "k", "v"));
    EXPECT_EQ(ini.readString("S99999", "K"), "v");
}

TEST(IniParseInt, Table) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // Leading blanks are accepted but trailing ones are not. "$FFFFFFFF" gives -1, so hex fills
    // the 32-bit pattern, while "$100000000" needs 33 bits and fails. Prefixes and signs alone
    // fail.
    const Case cases[] = {{"0", true, 0},
                          {" 42", true, 42},
                          {"42 ", false, 0},
                          {"+7", true, 7},
                          {"-0", true, 0},
                          {"$FFFFFFFF", true, -1},
                          {"0x7fffffff", true, INT32_MAX},
                          {"$100000000", false, 0},
                          {"", false, 0},
                          {"-", false, 0},
                          {"$", false, 0},
                          {"0x", false, 0},
                          {"2147483647", true, INT32_MAX},
                          {"99999999999999999999", false, 0}};
    for (const Case& c : cases) {
        // v starts at a value no case expects, so a success that stored nothing would show; after
        // a failure v is not checked.
        std::int32_t v = 12345;
        EXPECT_EQ(ir::base::tryParseInt32(c.text, v), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(IniBytes, DamageIsWhatNoIniFileHolds) {
    struct Case {
        const char* what;
        std::string bytes;
        bool damaged;
    };
    // Damage means something no writer of these files produces: a last line that is neither
    // complete nor valid, a cut multibyte character, a NUL byte, a line that is not a comment,
    // blank, header or entry, or an entry without a name. Text after a header's ']' is not damage.
    // The NUL cases give their length explicitly, since a const char* string would stop at the
    // first NUL.
    const Case cases[] = {
        {"empty", "", false},
        {"sections, entries, comments, blanks", "; c\r\n# c\r\n\r\n[A]\r\nx=1\r\n  y = \r\n[B] tail\r\n",
         false},
        {"GB18030 text", "[A]\r\nname=\xD6\xD0\xCE\xC4\r\n", false},
        {"UTF-8 after a byte-order mark", "\xEF\xBB\xBF[A]\r\nname=\xE4\xB8\xAD\r\n", false},
        {"no line end at the end", "[A]\r\nx=1", false},
        {"cut in a name", "[A]\r\nx=1\r\nMod", true},
        {"cut in a header", "[A]\r\nx=1\r\n[Con", true},
        {"cut in a character", "[A]\r\nname=\xD6\xD0\xCE", true},
        {"broken UTF-8 after a byte-order mark", "\xEF\xBB\xBF[A]\r\nname=\xE4\xB8\r\n", true},
        {"a NUL byte", std::string("[A]\r\nx=1\0\r\n", 10), true},
        {"a foreign line", "[A]\r\nx=1\r\nnot an entry\r\n", true},
        {"an entry without a name", "[A]\r\n=1\r\n", true},
        {"binary", "\x8F\xFF\x01\x02", true},
    };
    for (const Case& c : cases) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(ir::base::iniBytesLookDamaged({data, c.bytes.size()}), c.damaged) << c.what;
    }
}

// What makes a file damaged is not written back: after one save the file is sound, and what could
// be read of it is still there.
TEST_F(IniFileTest, ASaveOfADamagedFileWritesASoundOne) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The 34-byte length keeps the four NUL bytes inside the value.
    const Case cases[] = {
        {"cut in a name", "[Config]\r\nlang=2\r\nMod"},
        {"a foreign line", "; c\r\nbefore\r\n[Config]\r\nlang=2\r\nnot an entry\r\n"},
        {"NUL bytes in a line", std::string("[Config]\r\nlang=2\r\nproxy=ab\0\0\0\0cd\r\n", 34)},
        {"an entry without a name", "[Config]\r\nlang=2\r\n=1\r\n"},
        {"cut in a header", "[Config]\r\nlang=2\r\n[Con"},
        {"cut in a character", "[Config]\r\nlang=2\r\nname=\xD6\xD0\xCE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* raw = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        // Each input must really be damaged first, so the later check proves that the save made it
        // sound.
        ASSERT_TRUE(ir::base::iniBytesLookDamaged({raw, c.bytes.size()}));
        put(dir_ / "config.ini", c.bytes);
        IniFile ini(dir_ / "config.ini");
        ASSERT_TRUE(ini.writeInteger("Config", "Model", 257));
        ASSERT_TRUE(ini.save());
        const std::string saved = get(dir_ / "config.ini");
        const auto* data = reinterpret_cast<const std::uint8_t*>(saved.data());
        EXPECT_FALSE(ir::base::iniBytesLookDamaged({data, saved.size()})) << saved;
        const IniFile back(dir_ / "config.ini");
        // What could be read before, lang=2, survives the rewrite next to the new Model.
        EXPECT_EQ(back.readInteger("Config", "lang", 0), 2);
        EXPECT_EQ(back.readInteger("Config", "Model", 0), 257);
    }
}

} // namespace

/*
 * Tests the update file helpers. DecodeUpdateContainer unpacks the container written by the update
 * server's Pack: a length, an unread word, an Adler-32 and a deflate stream. It returns nothing
 * when the stream, checksum or length disagree. UpdateList reads the key=value update list, and
 * UpdateTargetPath maps a listed path into the program folder or refuses it. The name helpers
 * build download URLs and recognise the running program. Hand-made byte strings trace the
 * container format, and a temporary folder with symlinks tests path confinement.
 */
#include "server/UpdateFolder.h"
#include "support/TempFolder.h"
#include "web/UpdateContainer.h"
#include "web/UpdateList.h"
#include "web/UpdatePaths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ir::web;

namespace {

// Builds a byte string from small integers, one char each, so container bytes can be written out.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values)
        out += static_cast<char>(v);
    return out;
}

// "hello" packed by hand: length 5, an unread word, Adler-32 0x062C0215, then one stored deflate
// block (final, type 00, LEN 5, NLEN ~5) holding the five bytes.
const std::string kHelloContainer = bytes({0x05, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 0x15, 0x02, 0x2C,
                                           0x06, 0x01, 0x05, 0x00, 0xFA, 0xFF, 'h',  'e',  'l',  'l',  'o'});

// The header is the first 12 bytes: the length 5 as 05 00 00 00, the unread word, then the
// checksum low byte first.
TEST(UpdateContainerTest, DecodesAHandMadeContainer) {
    EXPECT_EQ(DecodeUpdateContainer(kHelloContainer), "hello");
}

TEST(UpdateContainerTest, RefusesContainersThatDoNotHoldTheirFile) {
    std::string badAdler = kHelloContainer;
    // Index 8 is the lowest checksum byte, so the stored value becomes 0x062C0216 and no longer
    // matches.
    badAdler[8] = 0x16;
    std::string longer = kHelloContainer; // announces 6 bytes, holds 5
    longer[0] = 0x06;
    std::string shorter = kHelloContainer; // announces 4 bytes, holds 5
    shorter[0] = 0x04;
    std::string huge = kHelloContainer; // 2 GB announced: refused before inflating
    // Byte 3 is the highest length byte, giving 0x7F000005, about 2.1 billion, above the default
    // cap.
    huge[3] = 0x7F;
    std::string corrupt = kHelloContainer; // NLEN no longer the complement of LEN
    // Bytes 13 and 14 hold LEN 5, and bytes 15 and 16 hold NLEN; clearing byte 15 breaks the
    // complement.
    corrupt[15] = 0x00;
    const struct {
        const char* what;
        std::string container;
    } cases[] = {
        {"nothing", ""},
        {"header only", kHelloContainer.substr(0, 12)},
        {"13 bytes, stream cut", kHelloContainer.substr(0, 13)},
        {"stream cut in the data", kHelloContainer.substr(0, kHelloContainer.size() - 1)},
        {"bad Adler-32", badAdler},
        {"length above the file", longer},
        {"length below the file", shorter},
        {"length above the cap", huge},
        {"corrupt block", corrupt},
        // An empty file: length 0, Adler-32 1, one empty stored block.
        {"empty file", bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0x00, 0x00, 0xFF, 0xFF})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeUpdateContainer(c.container), "") << c.what;
    // The cap is inclusive: a length of 5 passes with a cap of 5 but not with a cap of 4.
    EXPECT_EQ(DecodeUpdateContainer(kHelloContainer, 4), "") << "cap below the length";
    EXPECT_EQ(DecodeUpdateContainer(kHelloContainer, 5), "hello") << "cap at the length";
}

TEST(UpdateContainerTest, ReadsWhatTheUpdateServerPacks) {
    std::string file;
    // 100000 bytes in the range 0 to 250, stepping by a multiplier, so the round trip covers the
    // server's own packer rather than a hand-made block.
    for (int i = 0; i < 100000; ++i)
        file += static_cast<char>((i * 7919) % 251);
    EXPECT_EQ(DecodeUpdateContainer(ir::server::UpdateFolder::Pack(file)), file);
}

TEST(UpdateListTest, ReadsNamesWithoutCaseAndValuesTrimmedButTheDates) {
    // Lines end in CRLF, LF or a lone CR, and all three split lines.
    const UpdateList list("SOFTID= 26 \r\nappdate=2021-03-14\nLast_SetupId=24\rFileCount=2\r\n"
                          "fileName0= Binn\\a.bin \r\nFILEDATE0= 2021-3-14 \r\nfilename1=b=c.txt\r\n"
                          "softid=99\r\nno value line\r\n=orphan\r\n");
    EXPECT_EQ(list.softid(), 26); // the first line of a name wins
    EXPECT_TRUE(list.softidIsInteger());
    EXPECT_EQ(list.last_setupid(), 24);
    EXPECT_EQ(list.filecount(), 2);
    EXPECT_EQ(list.AppDate(), "2021-03-14");
    // Values are trimmed, so the file name loses its blanks while the file date keeps them. A
    // value is split at its first =, so b=c.txt stays whole.
    EXPECT_EQ(list.filename(0), "Binn\\a.bin");
    EXPECT_EQ(list.filedate(0), " 2021-3-14 ");
    EXPECT_EQ(list.filename(1), "b=c.txt");
    // A missing filedate reads as empty, and EntryCount here equals filecount 2.
    EXPECT_EQ(list.filedate(1), "");
    EXPECT_EQ(list.EntryCount(), 2);
}

TEST(UpdateListTest, ValuesThatAreNoIntegersFallBack) {
    const struct {
        const char* text;
        std::int32_t softid;
        bool softidIsInteger;
        std::int32_t last_setupid;
        std::int32_t filecount;
    } cases[] = {
        {"", 0, false, -1, 0},
        {"softid=x\r\nlast_setupid=\r\nfilecount=2a", 0, false, -1, 0},
        {"softid=$1A\r\nlast_setupid=-3\r\nfilecount=+4", 26, true, -3, 4},
        {"softid=99999999999\r\nlast_setupid=2.5", 0, false, -1, 0},
    };
    // Fallbacks are softid 0 and not an integer, last_setupid -1 and filecount 0. A leading $
    // reads hex, so $1A is 26, and signs are accepted; 2a, 2.5 and a value past int32 fall back.
    for (const auto& c : cases) {
        const UpdateList list(c.text);
        EXPECT_EQ(list.softid(), c.softid) << c.text;
        EXPECT_EQ(list.softidIsInteger(), c.softidIsInteger) << c.text;
        EXPECT_EQ(list.last_setupid(), c.last_setupid) << c.text;
        EXPECT_EQ(list.filecount(), c.filecount) << c.text;
    }
}

TEST(UpdateListTest, AHugeFileCountIsBoundedByTheEntriesPresent) {
    // The count is bounded by the highest listed index plus one, so filedate6 alone makes 7
    // entries. Entries above filecount are not counted.
    EXPECT_EQ(UpdateList("filecount=2147483647\r\nfilename0=a\r\nfiledate6=2020-1-1").EntryCount(), 7);
    EXPECT_EQ(UpdateList("filecount=3\r\nfilename9=a").EntryCount(), 3);
    // A negative count gives no entries. Only plain decimal indices name an entry, so index 01 and
    // x add nothing.
    EXPECT_EQ(UpdateList("filecount=-5\r\nfilename0=a").EntryCount(), 0);
    // "filename01" is not entry 1, as the list names entries.
    EXPECT_EQ(UpdateList("filecount=100\r\nfilename01=a\r\nfilenamex=b").EntryCount(), 0);
}

// A walk visits only the entries the list names: a huge filecount with one far entry is one step.
TEST(UpdateListTest, AWalkVisitsOnlyTheListedEntriesBelowTheCount) {
    using Entries = std::vector<std::int32_t>;
    // Indices come back in ascending order and only those named, not the two billion in between.
    EXPECT_EQ(UpdateList("filecount=2000000000\r\nfilename1999999999=a\r\nfilename0=b").ListedEntries(),
              (Entries{0, 1999999999}));
    // filename9 is past filecount 3 and dropped, leaving index 1.
    EXPECT_EQ(UpdateList("filecount=3\r\nfilename9=a\r\nfiledate1=x\r\nfilename1=y").ListedEntries(),
              (Entries{1}));
    EXPECT_EQ(UpdateList("filecount=-5\r\nfilename0=a").ListedEntries(), Entries{});
}

class UpdatePathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Builds one real file to match by case and one of each kind of symlink that the refusals
        // below need.
        app_ = dir_ / "app";
        std::filesystem::create_directories(app_ / "data");
        std::filesystem::create_directories(dir_ / "outside");
        std::ofstream(app_ / "data" / "Language.ini") << "x";
        std::filesystem::create_directory_symlink(dir_ / "outside", app_ / "link");
        std::ofstream(app_ / "data" / "MyDatabase.dat") << "codes";
        std::filesystem::create_symlink("MyDatabase.dat", app_ / "data" / "alias.dat");
        std::filesystem::create_symlink("../../outside/new.dat", app_ / "data" / "gone.dat");
        std::filesystem::create_directory_symlink("data", app_ / "inner");
    }
    ir::testsupport::TempFolder folder_;
    // Declared after folder_, and members initialise in declaration order, so this path is taken
    // from a folder that already exists.
    const std::filesystem::path dir_ = folder_.path();
    std::filesystem::path app_;
};

TEST_F(UpdatePathsTest, ListedPathsStayInTheProgramFolder) {
    const struct {
        const char* listed;
        const char* expected; // relative to the program folder; null = refused
    } cases[] = {
        {"a.bin", "a.bin"},
        {"Binn\\b.dat", "Binn/b.dat"},
        {"data/x/y.txt", "data/x/y.txt"},
        {"DATA\\language.INI", "data/Language.ini"},
        {"..\\..\\x", nullptr},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a\\..", nullptr},
        {"/etc/x", nullptr},
        {"\\x", nullptr},
        {"C:\\x", nullptr},
        {"c:x", nullptr},
        {"a/b:c", nullptr},
        {"a//b", nullptr},
        {"a/", nullptr},
        {".", nullptr},
        {"./a", nullptr},
        {"", nullptr},
        {"a\tb", nullptr},
        {"link\\y", nullptr},
        {"link", nullptr},
        {"data\\alias.dat", nullptr}, // a link to a file of the folder
        {"data\\gone.dat", nullptr},  // a dangling link to a place outside
        {"inner\\x.dat", nullptr},    // a link to a folder of the folder
    };
    for (const auto& c : cases) {
        // Separators become /, a name matching an existing entry takes its on-disk case, and paths
        // not present keep the listed spelling. Refused are ..; a root, drive or colon; an empty
        // or dot part; a tab; and a symlink anywhere along the path.
        const auto target = UpdateTargetPath(app_, c.listed);
        if (!c.expected) {
            EXPECT_FALSE(target.has_value()) << c.listed << " -> " << target.value_or("");
        } else {
            ASSERT_TRUE(target.has_value()) << c.listed;
            EXPECT_EQ(*target, app_ / c.expected) << c.listed;
        }
    }
}

TEST(UpdatePathsNamesTest, OnlyTheFileNameIsFetched) {
    // Only the part after the last slash or backslash is fetched.
    EXPECT_EQ(UpdateFileName("Binn\\sub/b.dat"), "b.dat");
    // The name is percent-encoded: a blank as %20, a plus as %2B and a percent sign as %25.
    EXPECT_EQ(UpdateFileUrl("http://h/update/", "Binn\\b c+d%.dat"), "http://h/update/b%20c%2Bd%25.dat");
    EXPECT_EQ(UpdateFileUrl("http://h/update/", "up.txt"), "http://h/update/up.txt");
}

TEST(UpdatePathsNamesTest, TheRunningProgramIsKnownByNameOrByFile) {
    const std::filesystem::path exe = RunningProgramPath();
    ASSERT_FALSE(exe.empty());
    std::string upper = exe.filename().string();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A bare name matches the running program's file name regardless of case, and a full path
    // matches when it is the program's path.
    EXPECT_TRUE(IsRunningProgram(upper, "/nowhere/x", exe));
    EXPECT_TRUE(IsRunningProgram("other", exe, exe));
    // A name with a folder does not match by name, and with an empty program path nothing matches.
    EXPECT_FALSE(IsRunningProgram("Binn\\" + exe.filename().string(), "/nowhere/x", exe));
    EXPECT_FALSE(IsRunningProgram(exe.filename().string(), "/nowhere/x", {}));
}

} // namespace

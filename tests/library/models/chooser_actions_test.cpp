/*
 * Checks the chooser's support code: sanitised export names and their suffix sequence, the login
 * caption, the ChooserResult built from each source, and UserDatabaseActions working on a real
 * database file. Before each action test, the ActionsTest fixture writes a three-record database
 * into a fresh temporary folder, and it deletes the folder afterwards. Action tests check both the
 * returned outcome and the file on disk. Wherever a failure must change nothing, they compare raw
 * bytes.
 */
#include "ShippedLanguage.h"
#include "core/CodeNumberForm.h"
#include "core/UserDatabaseFile.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/ChooserResult.h"
#include "library/models/ExportNames.h"
#include "library/models/LoginCaption.h"
#include "library/models/UserDatabaseActions.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace ir::library {
namespace {

namespace fs = std::filesystem;

// Slash, backslash, colon and control bytes become underscores. A part made only of dots becomes
// as many underscores. Parts are joined by one underscore, so three empty parts give "__".
// Example: brand ".." and model "a/b" give "__" + "_TV_" + "a_b".
TEST(ExportNamesTest, NamesNeverLeaveTheFolder) {
    struct Case {
        const char* brand;
        const char* device;
        const char* model;
        const char* base;
    } cases[] = {
        {"Sony", "TV", "KDL-32", "Sony_TV_KDL-32"},
        {"../..", "TV", "x", ".._.._TV_x"},
        {"..", "TV", "a/b", "___TV_a_b"},
        {"C:", "TV", "m\x01\x1f", "C__TV_m__"},
        {"", "", "", "__"},
        {"索尼", "TV", "型号", "索尼_TV_型号"},
    };
    for (const Case& c : cases) {
        const std::string base = exportBaseName(c.brand, c.device, c.model);
        EXPECT_EQ(base, c.base) << c.brand;
        EXPECT_EQ(base.find('/'), std::string::npos);
        // Whatever the input, the name plus ".txt" joined to a folder must stay directly inside
        // it.
        EXPECT_EQ((fs::path("/out") / (base + ".txt")).parent_path(), fs::path("/out"));
    }
    // Only parts made wholly of dots are rewritten, which is why "a..b" survives and "../.." keeps
    // its dots once the slash splits it.
    EXPECT_EQ(safeNamePart("\\\\srv\\x"), "__srv_x");
    EXPECT_EQ(safeNamePart("..."), "___");
    EXPECT_EQ(safeNamePart("a..b"), "a..b");
}

// Candidates are the bare name, then the digits 0 to 9 appended one at a time: eleven in all. When
// every candidate exists, no path is returned. Example: with n.txt and n0.txt taken, the answer is
// n01.txt.
TEST(ExportNamesTest, SuffixesThenRefusal) {
    struct Case {
        int existing;         // how many of the candidates exist already
        const char* expected; // empty: refused
    } cases[] = {{0, "n.txt"}, {1, "n0.txt"}, {2, "n01.txt"}, {10, "n0123456789.txt"}, {11, ""}};
    for (const Case& c : cases) {
        std::set<std::string> taken;
        std::string name = "n";
        // Marks the first `existing` candidates as taken, in the order they are tried.
        for (int i = 0; i < c.existing; ++i) {
            taken.insert(name + ".txt");
            name.push_back(static_cast<char>('0' + i));
        }
        const auto path = freeExportPath(
            "/f", "n", [&](const fs::path& p) { return taken.count(p.filename().string()) != 0; });
        // An empty expected string marks the case where all candidates are taken.
        if (*c.expected == 0) {
            EXPECT_FALSE(path.has_value()) << c.existing;
        } else {
            ASSERT_TRUE(path.has_value()) << c.existing;
            EXPECT_EQ(path->filename().string(), c.expected);
        }
    }
}

// Not logged in always gives the plain login caption, even when guestno matches. The owner
// (guestno equal to the 42 passed in) gets ">>" and a role tag after two spaces. Any other
// logged-in user gets three spaces and the name. isOwner needs both Logged and the matching
// guestno.
TEST(LoginCaptionTest, OwnerOtherOrNobodyInEachLanguage) {
    struct Case {
        std::uint8_t language;
        bool logged;
        int guestno;
        const char* caption;
        bool owner;
    } cases[] = {{1, false, 0, "Login", false},        {1, true, 42, "Logout  >>ann[admin user]", true},
                 {1, true, 7, "Logout   ann", false},  {1, false, 42, "Login", false},
                 {2, false, 0, "登录", false},         {2, true, 42, "退出登录  >>ann[管理员]", true},
                 {2, true, 7, "退出登录   ann", false}};
    for (const Case& c : cases) {
        const core::CoreState core = test::ShippedLanguage(c.language);
        web::WebUser user;
        user.Logged = c.logged;
        user.guestno = c.guestno;
        user.UserName = "ann";
        EXPECT_EQ(LoginCaption(user, 42, core), c.caption);
        EXPECT_EQ(isOwner(user, 42), c.owner);
    }
}

TEST(ChooserResultTest, FieldsBySource) {
    engine::ProtocolList library;
    // UserCodeSet fields run code, device, brand, model, as the brand/model/device check shows.
    core::UserCodeSet record{"1234567", "TV", "Sony", "KDL"};
    const ChooserResult mine = ResultFromMyRecord(record, 4, library);
    EXPECT_EQ(mine.tab, ChooserTab::MyDatabase);
    // The name is cut to "M123456" while codeNo keeps the full 1234567.
    EXPECT_EQ(mine.codeName, "M123456");
    EXPECT_EQ(mine.codeNo, 1234567);
    EXPECT_EQ(mine.index, 4);
    EXPECT_EQ(mine.brand + "/" + mine.model + "/" + mine.device, "Sony/KDL/TV");

    core::FactoryDb db;
    db.RemoteDb.Devices = {{"TV"}, {"DVD"}};
    db.RemoteDb.Brands = {{"Sony", 0}};
    // Model fields are brand index, name, device index, code. "KDL" uses device 1, so it reads
    // DVD. "Gone" uses code 99, which CodeNumbers lacks, so index 1 is refused like the
    // out-of-range 2 and -1.
    db.RemoteDb.Models = {{0, "KDL", 1, 12}, {0, "Gone", 0, 99}};
    db.CodeNumbers = {5, 12};
    core::KeyNameStore names;
    const auto factory = ResultFromFactoryModel(db, names, library, 0);
    ASSERT_TRUE(factory.has_value());
    EXPECT_EQ(factory->codeName, core::FormatCodeNumber(12, 1));
    EXPECT_EQ(factory->codeNo, 12);
    EXPECT_EQ(factory->index, 0);
    EXPECT_EQ(factory->brand + "/" + factory->model + "/" + factory->device, "Sony/KDL/DVD");
    EXPECT_FALSE(ResultFromFactoryModel(db, names, library, 1).has_value()) << "code number not in the list";
    EXPECT_FALSE(ResultFromFactoryModel(db, names, library, 2).has_value());
    EXPECT_FALSE(ResultFromFactoryModel(db, names, library, -1).has_value());

    // A web entry gets the name "File" and -1 for both codeNo and index, whatever its ID.
    const ChooserResult web = ResultForWebEntry({9, "LG", "A1", "TV", 3, "x"}, ChooserTab::Public);
    EXPECT_EQ(web.codeName, "File");
    EXPECT_EQ(web.codeNo, -1);
    EXPECT_EQ(web.index, -1);
    EXPECT_EQ(web.brand + "/" + web.model + "/" + web.device, "LG/A1/TV");
}

// Records 0 and 2 share device, brand and model, and only record 0 has a key; the tests rely on
// both.
class ActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "irchooser-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place and creates the folder, so tmpl holds the real path
        // afterwards.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        file = dir / "MyDatabase.dat";
        core::UserCodeSets items(3);
        items[0] = {"1", "TV", "Sony", "KDL"};
        items[1] = {"2", "DVD", "Sony", "DVP"};
        items[2] = {"3", "TV", "Sony", "KDL"};
        items[0].Keys.push_back({});
        write(core::WriteMyDatabase(items, 1.0));
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The load result is not checked; tests look only at the records left in items.
    core::UserCodeSets load() const {
        core::UserCodeSets items;
        core::LoadMyDatabase(file, items);
        return items;
    }
    fs::path dir;
    fs::path file;
    engine::ProtocolList library;
};

// Flipping the lowest bit of the size field makes the file unreadable. Every action must then
// refuse, say "damaged" in its error and leave each byte as it was.
TEST_F(ActionsTest, FailuresLeaveTheFileByteIdenticalAndSayWhy) {
    std::string bytes = read(file);
    bytes[core::kMyDbSizeOffset] ^= 1; // damaged: its size field no longer fits
    write(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    UserDatabaseActions actions(file, library);
    // Wrapping the calls in lambdas lets the file be compared after each one.
    const std::vector<std::function<ActionOutcome()>> attempts = {
        [&] { return actions.addKeys(-1, {}, "B", "TV", "M"); },
        [&] { return actions.rename(0, "TV", "B", "M"); },
        [&] { return actions.remove(0); },
        [&] { return actions.copyToNew(0, -1, "TV", "B", "M"); },
    };
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        const ActionOutcome out = attempts[i]();
        EXPECT_FALSE(out.ok) << i;
        EXPECT_NE(out.error.find("damaged"), std::string::npos) << i << ": " << out.error;
        EXPECT_EQ(read(file), bytes) << i;
    }
}

// Indices 3, 7, -1 and 9 all miss the three records.
TEST_F(ActionsTest, RecordGoneIsReportedAndChangesNothing) {
    const std::string bytes = read(file);
    UserDatabaseActions actions(file, library);
    // All four calls run while the list is built, so the byte comparison after the loop covers
    // them together.
    for (const ActionOutcome& out : {actions.rename(3, "a", "b", "c"), actions.remove(7), actions.remove(-1),
                                     actions.copyToNew(9, -1, "a", "b", "c")}) {
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.error, kRecordGoneText);
    }
    EXPECT_EQ(read(file), bytes);
}

// Matching ignores case. Argument order differs between calls. findExisting and addKeys take
// brand, device, model. checkCopy, rename and copyToNew take device, brand, model.
TEST_F(ActionsTest, AddRenameCopyDelete) {
    UserDatabaseActions actions(file, library);
    EXPECT_EQ(actions.findExisting("sony", "dvd", "dvp"), 1);
    std::int32_t existing = -2;
    EXPECT_EQ(actions.checkCopy(0, "tv", "SONY", "kdl", existing), CopyCheck::Unchanged);
    // Giving record 1 the names of record 0 asks before replacing. existing reports 0, the first
    // match, although record 2 matches too.
    EXPECT_EQ(actions.checkCopy(1, "TV", "Sony", "KDL", existing), CopyCheck::ReplaceAsk);
    EXPECT_EQ(existing, 0);
    EXPECT_EQ(actions.checkCopy(0, "TV", "Sony", "New", existing), CopyCheck::NewRecord);
    EXPECT_EQ(actions.checkCopy(5, "TV", "Sony", "New", existing), CopyCheck::RecordGone);

    // The copy is appended as record 3 and carries record 0's single key.
    ASSERT_TRUE(actions.copyToNew(0, -1, "TV", "Sony", "New").ok);
    ASSERT_EQ(load().size(), 4u);
    EXPECT_EQ(load()[3].Keys.size(), 1u);
    ASSERT_TRUE(actions.rename(1, "AMP", "Yamaha", "RX").ok);
    EXPECT_EQ(load()[1].Brand, "Yamaha");
    ASSERT_TRUE(actions.remove(0).ok);
    EXPECT_EQ(load().size(), 3u);
    const ActionOutcome added = actions.addKeys(-1, {}, "LG", "TV", "A1");
    ASSERT_TRUE(added.ok) << added.error;
    EXPECT_EQ(load().back().Brand, "LG");
}

// Cutting three bytes makes the load fail. setAsideDamaged then moves the file, bytes intact, to a
// name containing "MyDatabase.damaged-" and leaves no MyDatabase.dat. The next addKeys therefore
// starts a file holding only the new record.
TEST_F(ActionsTest, DamagedFileSetAsideUnderADatedName) {
    std::string bytes = read(file);
    bytes.resize(bytes.size() - 3);
    write(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    UserDatabaseActions actions(file, library);
    core::UserCodeSets items;
    EXPECT_FALSE(actions.load(items).ok);
    const auto now = std::chrono::system_clock::now();
    const auto aside = actions.setAsideDamaged(now);
    ASSERT_TRUE(aside.has_value());
    EXPECT_EQ(read(*aside), bytes) << "nothing is lost";
    EXPECT_NE(aside->filename().string().find("MyDatabase.damaged-"), std::string::npos);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(actions.addKeys(-1, {}, "LG", "TV", "A1").ok);
    EXPECT_EQ(load().size(), 1u);
    // A second damaged file in the same second gets a name of its own.
    write(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // Reusing the same time point forces a name clash; the second copy must get its own name and
    // leave the first unchanged.
    const auto second = actions.setAsideDamaged(now);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *aside);
    EXPECT_EQ(read(*aside), bytes);
}

// Renaming record 1 gives all three records the base Sony_TV_KDL, so the export follows the
// freeExportPath sequence: no suffix, "0", "01".
TEST_F(ActionsTest, ExportSameNamesGetSuffixes) {
    UserDatabaseActions actions(file, library);
    ASSERT_TRUE(actions.rename(1, "TV", "Sony", "KDL").ok);
    const fs::path out = dir / "out";
    fs::create_directories(out);
    const ExportOutcome result = actions.exportRecords({0, 1, 2}, out);
    ASSERT_EQ(result.written.size(), 3u);
    EXPECT_EQ(result.written[0].filename(), "Sony_TV_KDL.txt");
    EXPECT_EQ(result.written[1].filename(), "Sony_TV_KDL0.txt");
    EXPECT_EQ(result.written[2].filename(), "Sony_TV_KDL01.txt");
    // Device "..", brand "../../x" and model "/etc" must still yield a non-empty file directly
    // inside out.
    ASSERT_TRUE(actions.rename(0, "..", "../../x", "/etc").ok);
    const ExportOutcome unsafe = actions.exportRecords({0}, out);
    ASSERT_EQ(unsafe.written.size(), 1u);
    EXPECT_EQ(unsafe.written[0].parent_path(), out);
    EXPECT_FALSE(read(unsafe.written[0]).empty());
}

} // namespace
} // namespace ir::library

/*
 * Tests that PathResolver maps Windows-style relative names onto a program folder. It must match
 * existing components regardless of case, keep unknown trailing components as written, prefer an
 * exact spelling, and never give a path outside the folder. SetUp builds a fresh folder with data
 * and Help/Pics holding files in mixed case, and TearDown removes it.
 */
#include "base/PathResolver.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace ir::base;
namespace fs = std::filesystem;

namespace {

class PathResolverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "irbase-paths-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        app_ = tmpl;
        fs::create_directories(app_ / "data");
        fs::create_directories(app_ / "Help" / "Pics");
        touch(app_ / "data" / "sys02.lib");
        touch(app_ / "data" / "MyProtocol.lib");
        touch(app_ / "Help" / "Pics" / "Remote.JPG");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(app_, ec);
    }
    // Writing one byte makes sure the file exists.
    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

    fs::path app_;
};

// Both separators are accepted, doubled separators and "." are dropped, and a trailing separator
// or empty input gives the folder itself.
TEST_F(PathResolverTest, MatchesExistingComponentsIgnoringCase) {
    const PathResolver r(app_);
    const std::vector<std::pair<const char*, fs::path>> cases = {
        {"data\\SYS02.lib", app_ / "data" / "sys02.lib"},
        {"Data\\sys02.LIB", app_ / "data" / "sys02.lib"},
        {"DATA/myprotocol.lib", app_ / "data" / "MyProtocol.lib"},
        {"help\\pics\\remote.jpg", app_ / "Help" / "Pics" / "Remote.JPG"},
        {"data\\\\sys02.lib", app_ / "data" / "sys02.lib"}, // doubled separator
        {".\\data\\.\\sys02.lib", app_ / "data" / "sys02.lib"},
        {"data\\", app_ / "data"},
        {"", app_},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(r.resolve(in), expected) << in;
}

TEST_F(PathResolverTest, KeepsUnknownTailsAsWritten) {
    const PathResolver r(app_);
    // From the first component with no match, the rest is kept in the spelling given.
    EXPECT_EQ(r.resolve("DATA\\New\\File.BIN"), app_ / "data" / "New" / "File.BIN");
    EXPECT_EQ(r.resolve("Binn\\Up.txt"), app_ / "Binn" / "Up.txt");
    // Below a file nothing matches; the rest is kept.
    EXPECT_EQ(r.resolve("data\\SYS02.LIB\\x"), app_ / "data" / "sys02.lib" / "x");
}

// Both spellings exist only where the file system is case-sensitive; an exact match wins,
// otherwise the choice must stay stable.
TEST_F(PathResolverTest, PrefersTheExactSpelling) {
    touch(app_ / "data" / "Keys.ini");
    touch(app_ / "data" / "keys.ini");
    const PathResolver r(app_);
    EXPECT_EQ(r.resolve("data\\keys.ini"), app_ / "data" / "keys.ini");
    EXPECT_EQ(r.resolve("data\\Keys.ini"), app_ / "data" / "Keys.ini");
    const fs::path either = r.resolve("data\\KEYS.INI");
    EXPECT_TRUE(either == app_ / "data" / "keys.ini" || either == app_ / "data" / "Keys.ini") << either;
    EXPECT_EQ(either, r.resolve("data\\KEYS.INI")); // the same choice every time
}

TEST_F(PathResolverTest, NeverLeavesTheProgramFolder) {
    const PathResolver r(app_);
    // Drive letters, roots and UNC prefixes are stripped, and ".." is dropped rather than
    // followed, as "data\\..\\..\\sys02.lib" giving data/sys02.lib shows.
    const std::vector<std::pair<const char*, fs::path>> cases = {
        {"..\\..\\etc\\passwd", app_ / "etc" / "passwd"},
        {"../../../etc/passwd", app_ / "etc" / "passwd"},
        {"/etc/passwd", app_ / "etc" / "passwd"},
        {"\\\\server\\share\\x", app_ / "server" / "share" / "x"},
        {"C:\\Windows\\win.ini", app_ / "Windows" / "win.ini"},
        {"data\\..\\..\\sys02.lib", app_ / "data" / "sys02.lib"},
        {"..", app_},
    };
    for (const auto& [in, expected] : cases) {
        const fs::path got = r.resolve(in);
        EXPECT_EQ(got, expected) << in;
        // A relative path starting with ".." would mean the result lies outside app_.
        EXPECT_FALSE(got.lexically_relative(app_).string().starts_with("..")) << in;
    }
}

} // namespace

/*
 * Checks that Seeder reads seed.json from a directory, loads the shared code files, system
 * download entries and settings it lists into the server's CodeLists, and returns a SeedReport.
 * The report counts what loaded and holds one problem per rejected entry. Each test writes its
 * seed tree under the fixture's dir_ with put, builds a Seeder over server_->codeLists(), calls
 * seedFrom and then reads the lists back through CodeLists.
 */
#include "ServerFixture.h"
#include "server/CodeLists.h"
#include "server/Seeder.h"

#include <fstream>

using namespace ir::server;
using ir::server::testing::ServerFixture;

namespace {

class SeederTest : public ServerFixture {
  protected:
    // Writes bytes to dir_/seed/relative, creating missing parent directories first; binary mode
    // keeps the bytes exactly as given.
    void put(const std::filesystem::path& relative, const std::string& bytes) {
        const auto path = dir_ / "seed" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

TEST_F(SeederTest, LoadsSharedCodesCountsAndSettingsAndReseedsInPlace) {
    put("codes/a.txt", deviceText("Sony", "RM-1", "TV"));
    put("codes/b.txt", deviceText("LG", "AKB", "TV"));
    put("codes/nothing.txt", "just words");
    // Written beside the seed directory, not inside it, and named below as ../outside.txt; the
    // test counts it among the rejected entries.
    std::ofstream(dir_ / "outside.txt") << deviceText("Evil", "E", "TV");
    put("seed.json", R"({
        "settings": {"tips": 1, "ShowAll": 1, "colour": 3},
        "shared": [{"file": "codes/a.txt", "provider": "lab", "downloads": 4},
                   {"file": "codes/b.txt"},
                   {"file": "codes/nothing.txt"},
                   {"file": "codes/missing.txt"},
                   {"file": "../outside.txt"},
                   {"file": "/etc/hostname"},
                   {"provider": "no file"}],
        "sysdown": [{"pp": "Sony", "xh": "RM-1", "dev": "TV", "code": 77, "ct": 9}, {"pp": "", "xh": "x"}]
    })");

    Seeder seeder(server_->codeLists());
    const SeedReport first = seeder.seedFrom(dir_ / "seed");
    EXPECT_TRUE(first.readable);
    EXPECT_EQ(first.sharedCodes, 2);
    EXPECT_EQ(first.sysDownEntries, 1);
    EXPECT_EQ(first.settings, 2);
    // Seven problems: the unknown setting colour; nothing.txt, missing.txt, ../outside.txt,
    // /etc/hostname and the entry without a file; and the sysdown entry with an empty pp.
    EXPECT_EQ(first.problems.size(), 7u) << "colour, 5 shared entries, 1 sysdown entry";

    auto& lists = server_->codeLists();
    const auto shared = lists.sharedList();
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[1].brand, "Sony");
    EXPECT_EQ(shared[1].provider, "lab");
    EXPECT_EQ(shared[1].downloads, 4);
    // The LG entry names no provider, so it gets irremote; the test expects it at index 0 and the
    // Sony entry from a.txt at index 1.
    EXPECT_EQ(shared[0].provider, "irremote");
    EXPECT_EQ(lists.setting(CodeLists::kTips, 0), 1);
    EXPECT_EQ(lists.sysDownList().at(0).code, 77);

    // Editing a file and seeding again replaces its code set under the same id.
    put("codes/a.txt", deviceText("Sony", "RM-1b", "TV"));
    const SeedReport second = seeder.seedFrom(dir_ / "seed");
    EXPECT_EQ(second.sharedCodes, 2);
    const auto again = lists.sharedList();
    ASSERT_EQ(again.size(), 2u);
    // The reseeded Sony entry keeps its first id and only its content changes, so the list still
    // holds two entries.
    EXPECT_EQ(again[1].id, shared[1].id);
    EXPECT_EQ(again[1].model, "RM-1b");
}

// A missing directory and truncated JSON both make the report unreadable, while a well-formed file
// whose three keys have the wrong types is readable with one problem per key and loads no shared
// codes.
TEST_F(SeederTest, AnUnreadableSeedFileIsReported) {
    Seeder seeder(server_->codeLists());
    EXPECT_FALSE(seeder.seedFrom(dir_ / "nowhere").readable);
    put("seed.json", "[1, 2");
    EXPECT_FALSE(seeder.seedFrom(dir_ / "seed").readable);
    put("seed.json", R"({"shared": 5, "sysdown": {}, "settings": []})");
    const SeedReport wrongTypes = seeder.seedFrom(dir_ / "seed");
    EXPECT_TRUE(wrongTypes.readable);
    EXPECT_EQ(wrongTypes.problems.size(), 3u);
    EXPECT_EQ(server_->codeLists().sharedCount(), 0);
}

TEST_F(SeederTest, TheShippedSeedLoadsCleanly) {
    const SeedReport report =
        Seeder(server_->codeLists()).seedFrom(std::filesystem::path(IR_SOURCE_DIR) / "server" / "seed");
    EXPECT_TRUE(report.readable);
    // The message expression runs only when the expectation fails, that is when problems is
    // non-empty, so front() has an element to return.
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    EXPECT_GE(report.sharedCodes, 2);
    // Id 1 is expected to be a shared code from the shipped seed, served in its raw listing form.
    auto res = get("/root/rawcodelist?id=1&NOJSON=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("Button's counts="), std::string::npos);
}

} // namespace

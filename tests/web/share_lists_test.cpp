/*
 * Checks the shared-code caches and lists. LoadShareList, LoadShareIndexList and LoadSysDownList
 * read cache files enciphered under the fixture's cache key, and a failed read leaves the target
 * list empty. ParseShareItems and ParseSysItems turn JSON arrays into entries: absent fields get
 * defaults and fields of the wrong type are refused. Download counts are looked up within a
 * brand's run of entries. Model keys are models with ignored characters removed, and
 * DeleteShareItem removes an entry from the list and its parallel model keys together.
 */
#include "WebFixture.h"
#include "web/CacheCipher.h"
#include "web/ShareLists.h"

using namespace ir::web;
using namespace ir::web::testing;

namespace {

class ShareListsTest : public WebFixture {
  protected:
    // Writes the text with WriteCacheFile under the same key the loaders use, so each load can
    // read it back. An ASSERT_TRUE inside a helper ends only this helper on failure, not the
    // calling test.
    void putCache(const char* name, const std::string& plain) {
        ASSERT_TRUE(WriteCacheFile(core_.appFile(name), plain, web().CacheKeyText));
    }
};

TEST_F(ShareListsTest, TheOwnerCacheBringsBackTheListAndTheShowAllFlag) {
    // The first character is the show-all flag and the rest is the JSON array. Here 1 sets
    // ShowAllShares, and one entry is read with ID 3 and ct 9.
    putCache(kShareListCache, R"(1[{"ID":3,"pp":"Sony","xh":"RM-1","dev":"TV","ct":9,"n":"amy"}])");
    ASSERT_TRUE(LoadShareList(web()));
    ASSERT_EQ(web().ShareList.size(), 1u);
    EXPECT_EQ(web().ShareList[0], (SharedCodeItem{3, "Sony", "RM-1", "TV", 9, "amy"}));
    EXPECT_TRUE(core_.ShowAllShares);

    // An empty array under flag 0 is still a successful load. It empties the list and clears the
    // flag that the first load set.
    putCache(kShareListCache, R"(0[])");
    EXPECT_TRUE(LoadShareList(web()));
    EXPECT_TRUE(web().ShareList.empty());
    EXPECT_FALSE(core_.ShowAllShares);
}

TEST_F(ShareListsTest, ACacheThatIsMissingOrBrokenLeavesTheListEmpty) {
    // Each attempt starts from a non-empty list, so a failed load is seen to clear it. Here no
    // cache file exists yet.
    web().ShareIndexList = {SharedCodeItem{1}};
    EXPECT_FALSE(LoadShareIndexList(web()));
    EXPECT_TRUE(web().ShareIndexList.empty());

    // Text that was never enciphered fails to load.
    put("data/ShareIndex.dat", "plain text, not enciphered");
    web().ShareIndexList = {SharedCodeItem{1}};
    EXPECT_FALSE(LoadShareIndexList(web()));
    EXPECT_TRUE(web().ShareIndexList.empty());

    // Enciphered under another key.
    ASSERT_TRUE(WriteCacheFile(core_.appFile(kShareIndexCache), R"([{"ID":1}])", "another key"));
    EXPECT_FALSE(LoadShareIndexList(web()));

    // Correctly enciphered but cut-off JSON fails as well.
    putCache(kShareIndexCache, R"([{"ID":1},)");
    EXPECT_FALSE(LoadShareIndexList(web()));
    EXPECT_TRUE(web().ShareIndexList.empty());

    // A count given as a string is a wrong type, so the whole down list is dropped.
    // LoadSysDownList's return value is not checked here.
    putCache(kSysDownCache, R"([{"pp":"LG","xh":"A","dev":"TV","code":12,"ct":"many"}])");
    web().SysDownList = {DownloadCount{}};
    LoadSysDownList(web());
    EXPECT_TRUE(web().SysDownList.empty());
}

TEST(ParseShareItems, TakesMissingFieldsAsEmptyAndRefusesWrongTypes) {
    SharedCodeItems list;
    // Absent fields become empty strings and 0. A null string field reads as empty, and an empty
    // object gives an entry of defaults.
    ASSERT_TRUE(ParseShareItems(R"([{"ID":1,"pp":"A"},{"xh":"B","n":null},{}])", list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (SharedCodeItem{1, "A", "", "", 0, ""}));
    EXPECT_EQ(list[1].xh, "B");
    // Each of these fails: a top-level object, a string ID, an ID one past the int32 maximum, a
    // fractional count, a number for a string field, a bare number as an element, empty text, and
    // a 0xFF byte, which is never valid UTF-8. The list is preset so a failure is seen to clear
    // it.
    for (const char* bad : {R"({"ID":1})", R"([{"ID":"1"}])", R"([{"ID":2147483648}])", R"([{"ct":1.5}])",
                            R"([{"pp":7}])", R"([1])", "", "[{\"pp\":\"\xFF\"}]", R"([{"rowCount":0}])"}) {
        list = {SharedCodeItem{9}};
        const bool parsed = ParseShareItems(bad, list);
        // An object with only unknown keys is an entry of defaults, not a failure.
        if (std::string_view(bad) == R"([{"rowCount":0}])") {
            EXPECT_TRUE(parsed);
            continue;
        }
        EXPECT_FALSE(parsed) << bad;
        EXPECT_TRUE(list.empty()) << bad;
    }
    DownloadCounts sys;
    ASSERT_TRUE(ParseSysItems(R"([{"pp":"LG","xh":"A","dev":"TV","code":-2147483648,"ct":3}])", sys));
    // The int32 minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int, so -2147483648 would not be an int expression.
    EXPECT_EQ(sys[0], (DownloadCount{"LG", "A", "TV", -2147483647 - 1, 3}));
}

TEST(GetSysDownCount, TakesTheLastMatchInTheBrandsRun) {
    // Brands compare without case, so entries 1 to 3 form one Sony run, then Tcl follows, then a
    // second Sony run.
    const DownloadCounts list = {
        {"LG", "A", "TV", 1, 10},   {"sony", "X", "tv", 2, 20}, {"SONY", "Y", "TV", 3, 30},
        {"Sony", "X", "TV", 4, 40}, {"Tcl", "X", "TV", 5, 50},  {"Sony", "X", "TV", 6, 60},
    };
    const struct {
        const char* brand;
        const char* model;
        const char* device;
        std::int32_t count;
    } cases[] = {
        {"Sony", "X", "TV", 40}, // the last match of the first Sony run; the later run is not reached
        {"sony", "y", "tv", 30}, {"LG", "A", "TV", 10},     {"LG", "B", "TV", 0},
        {"Tcl", "X", "TV", 50},  {"Philips", "X", "TV", 0},
    };
    // Trace for sony y tv: the first run holds one Y TV entry, so 30 comes back. LG B and Philips
    // find no match and give 0.
    for (const auto& c : cases) {
        EXPECT_EQ(GetSysDownCount(list, c.brand, c.model, c.device), c.count) << c.brand << c.model;
        // A brand's counts taken at once find the same.
        EXPECT_EQ(SysDownCountOf(SysDownCountsOfBrand(list, c.brand), c.model, c.device), c.count)
            << c.brand << c.model;
    }
}

TEST(ShareModelKeys, AreUpperCaseModelsWithoutTheIgnoredCharacters) {
    // The ignored set is read as characters. Spaces, hyphens and dots vanish from the first model.
    // The multibyte model keeps its non-ASCII bytes unchanged while its ASCII letter is
    // upper-cased, and an empty model gives an empty key.
    const SharedCodeItems list = {{1, "", "rm-ed 009.b"}, {2, "", "\xE5\x9E\x8B-x\xE5\x8F\xB7"}, {3, "", ""}};
    EXPECT_EQ(ShareModelKeysOf(list, " -."),
              (std::vector<std::string>{"RMED009B", "\xE5\x9E\x8BX\xE5\x8F\xB7", ""}));
    // With one multibyte character as the set, only that whole character is removed. The other
    // sequence sharing its lead byte stays, and so does the hyphen.
    EXPECT_EQ(ShareModelKeysOf(list, "\xE5\x9E\x8B"),
              (std::vector<std::string>{"RM-ED 009.B", "-X\xE5\x8F\xB7", ""}));
    EXPECT_EQ(ShareModelKeysOf(list, "")[0], "RM-ED 009.B");
}

TEST_F(ShareListsTest, DeletingAnEntryMovesTheLaterOnesDown) {
    web().ShareList = {SharedCodeItem{1}, SharedCodeItem{2}, SharedCodeItem{3}};
    // Keys are built first so the delete can be seen to shrink them in step with the list.
    BuildShareModelKeys(web(), "");
    DeleteShareItem(web(), 1);
    ASSERT_EQ(web().ShareList.size(), 2u);
    EXPECT_EQ(web().ShareList[1].ID, 3);
    EXPECT_EQ(web().ShareModelKeys.size(), 2u);
    // Index 2 is now past the end and -1 is below the start; both leave the two entries untouched.
    DeleteShareItem(web(), 2);
    DeleteShareItem(web(), -1);
    EXPECT_EQ(web().ShareList.size(), 2u);
}

} // namespace

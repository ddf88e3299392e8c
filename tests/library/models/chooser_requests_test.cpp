#include "core/FactoryDb.h"
#include "library/models/ChooserRequests.h"
#include "web/BackgroundJobs.h"
#include "web/ShareLists.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace ir::library {
namespace {

// The service deleted an upload while the owner list may have changed: only that upload goes.
TEST(ChooserRequestsTest, ADeletedUploadLeavesTheListByItsId) {
    struct Case {
        std::int32_t index;
        std::int32_t id;
        bool dropped;
        std::vector<std::int32_t> left;
    } cases[] = {
        {1, 20, true, {10, 30}},
        {1, 30, false, {10, 20, 30}}, // another upload stands there now
        {3, 40, false, {10, 20, 30}},
        {-1, 10, false, {10, 20, 30}},
    };
    const engine::ProtocolList library;
    for (const Case& c : cases) {
        web::WebState web;
        web.ShareList = {
            {10, "A", "1", "TV", 0, ""}, {20, "B", "2", "TV", 0, ""}, {30, "C", "3", "TV", 0, ""}};
        ChooserRequests requests(web, library);
        EXPECT_EQ(requests.forgetUpload(c.index, c.id), c.dropped) << c.index << " " << c.id;
        std::vector<std::int32_t> left;
        for (const web::SharedCodeItem& e : web.ShareList)
            left.push_back(e.ID);
        EXPECT_EQ(left, c.left) << c.index << " " << c.id;
    }
}

// After a download run that ended well, a list the service answered empty (it leaves no cache
// file) counts as read; a cache that is there but cannot be read does not.
TEST(ChooserRequestsTest, AListFetchedEmptyIsRead) {
    struct Case {
        bool ownerRun;
        bool damagedShareCache;
        bool shareRead;
        bool indexRead;
    } cases[] = {
        {true, false, true, false},
        {false, false, false, true},
        {true, true, false, false},
    };
    for (const Case& c : cases) {
        std::string folder = (std::filesystem::temp_directory_path() / "irrequests-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        std::filesystem::create_directories(std::filesystem::path(folder) / "data");
        core::CoreState core;
        core.AppPath = folder;
        const core::FactoryDb factory;
        web::BackgroundJobs jobs;
        web::WebState web;
        web.attach(core, factory, jobs);
        if (c.damagedShareCache)
            std::ofstream(core.appFile(web::kShareListCache), std::ios::binary) << "not a cache";
        const engine::ProtocolList library;
        ChooserRequests requests(web, library);
        const ChooserRequests::ListsRead before = requests.loadLists("");
        EXPECT_FALSE(before.shareList);
        EXPECT_FALSE(before.shareIndex);
        const ChooserRequests::ListsRead read = requests.loadListsAfterRun("", c.ownerRun);
        EXPECT_EQ(read.shareList, c.shareRead) << c.ownerRun << c.damagedShareCache;
        EXPECT_EQ(read.shareIndex, c.indexRead) << c.ownerRun << c.damagedShareCache;
        std::filesystem::remove_all(folder);
    }
}

} // namespace
} // namespace ir::library

#include "library/models/ChooserRequests.h"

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

} // namespace
} // namespace ir::library

// The index of the user code database that the code chooser lists like the factory tables.

#include "core/UserDatabaseIndex.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ir::core {
namespace {

// Devices and brands are listed once, in order of first appearance, with device names cut to 8
// bytes and brands to 28. The long brand's cut name matches no item, so its model M is left out
// and its number is -1. Each brand's number is the position of its first model (Sony 0, LG 2), and
// ItemIndexes maps each model back to its item (D2 is model 2 but item 1).
TEST(UserDbIndexTest, TheIndexListsItemsLikeTheFactoryTables) {
    const auto item = [](const char* device, const std::string& brand, const char* model, const char* id) {
        UserCodeSet i;
        i.Device = device;
        i.Brand = brand;
        i.Model = model;
        i.RecordId = id;
        return i;
    };
    const std::string longBrand(29, 'L');
    const UserCodeSets items{item("TV", "Sony", "X1", "1"), item("DVD player", "LG", "D2", "5"),
                             item("TV", "Sony", "X2", "3"), item("TV", longBrand, "M", "4")};
    UserCodeIndex index;
    index.Models.resize(3); // whatever was there goes
    BuildMyDatabaseIndex(items, index);

    ASSERT_EQ(index.Devices.size(), 2u);
    EXPECT_EQ(index.Devices[0].Name, "TV");
    EXPECT_EQ(index.Devices[1].Name, "DVD play");
    ASSERT_EQ(index.Brands.size(), 3u);
    EXPECT_EQ(index.Brands[0], (FactoryBrand{"Sony", 0}));
    EXPECT_EQ(index.Brands[1], (FactoryBrand{"LG", 2}));
    EXPECT_EQ(index.Brands[2], (FactoryBrand{std::string(28, 'L'), -1})); // cut, so no model matches it
    ASSERT_EQ(index.Models.size(), 3u);
    EXPECT_EQ(index.Models[0], (FactoryModel{0, "X1", 0, 1}));
    EXPECT_EQ(index.Models[1], (FactoryModel{0, "X2", 0, 3}));
    EXPECT_EQ(index.Models[2], (FactoryModel{1, "D2", 1, 5}));
    EXPECT_EQ(index.ItemIndexes, (std::vector<std::int32_t>{0, 2, 1}));
    EXPECT_EQ(index.SearchKeys.size(), 3u);
}

} // namespace
} // namespace ir::core

// Which model a read image was written for: an image built for one model fits the models whose
// Program would lay out the same tabs and key lists with those key numbers, and no other.

#include "ImageTestProject.h"
#include "device/image/DeviceHeaderBlock.h"
#include "device/image/ImageModelFit.h"
#include "device/image/RemoteImageLayout.h"
#include "engine/ProtocolLibrary.h"

#include <gtest/gtest.h>

namespace ir::device::test {
namespace {

// The header and the key area of an image as a Read hands them over.
struct ReadParts {
    engine::ByteArray header;
    engine::ByteArray keyArea;
};

ReadParts partsOf(const engine::ByteArray& image) {
    ReadParts parts;
    parts.header.assign(image.begin(), image.begin() + kDeviceHeaderSize);
    const std::size_t end = ImageWord(image, kHeaderRecordsEnd);
    parts.keyArea.assign(image.begin() + kDeviceHeaderSize, image.begin() + static_cast<std::ptrdiff_t>(end));
    return parts;
}

// Every key the model's Program writes gets an NEC code of its own.
engine::ByteArray imageOf(core::Project project, const std::string& kxqm = {}) {
    engine::ProtocolList& library = shippedLibrary();
    const std::int32_t nec = engine::FindProtocolIn(library, "PID0051");
    for (std::size_t slot = 0; slot < 2u * project.TabCount; ++slot)
        for (std::size_t k = 0; k < project.SlotKeys[slot].size(); ++k)
            if (PlaceSlotKey(project, slot, k).list >= 0)
                setKey(project, slot, k, library, nec, {1, 2, static_cast<std::int32_t>(k)});
    for (std::uint8_t& state : project.SlotState)
        state = core::kSlotFromFile;
    project.CodeNumber[0] = kxqm;
    ReportedMessages messages;
    const std::optional<engine::ByteArray> image = buildImage(project, library, messages);
    EXPECT_TRUE(image) << ::testing::PrintToString(messages.texts);
    return image.value_or(engine::ByteArray{});
}

std::vector<ModelKey> keysWithIds(std::initializer_list<std::uint8_t> ids, bool learnable = false) {
    std::vector<ModelKey> keys;
    for (const std::uint8_t id : ids)
        keys.push_back({id, learnable});
    return keys;
}

TEST(ImageModelFit, AnImageFitsTheModelsThatLayItOutSo) {
    ASSERT_FALSE(shippedLibrary().empty());
    // Written for two tabs of keys 1..12.
    const ReadParts written = partsOf(imageOf(makeProject(numberedKeys(12), 2)));
    ASSERT_FALSE(written.keyArea.empty());
    std::vector<ModelKey> special = numberedKeys(12);
    special.push_back({57, true, -3}); // a learnable special key: a key list for each slot
    struct Case {
        const char* what;
        core::Project model;
        bool fits;
    };
    const Case cases[] = {
        {"the model itself", makeProject(numberedKeys(12), 2), true},
        {"more keys around the same ones", makeProject(numberedKeys(30), 2), true},
        {"the same keys, two learnable", makeProject(numberedKeys(12, 2), 2), true},
        {"one tab", makeProject(numberedKeys(12), 1), false},
        {"three tabs", makeProject(numberedKeys(12), 3), false},
        {"without key 12", makeProject(numberedKeys(11), 2), false},
        {"its keys under other ids", makeProject(keysWithIds({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}), 2),
         false},
        {"a learnable special key", makeProject(special, 2), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageFitsModel(c.model, written.header, written.keyArea), c.fits) << c.what;
        // A Read that took no key records shows only the tab count.
        EXPECT_EQ(ImageFitsModel(c.model, written.header, {}), c.model.TabCount == 2) << c.what;
    }
}

TEST(ImageModelFit, TheFactoryTestImageFitsAnyModelOfItsTabs) {
    ASSERT_FALSE(shippedLibrary().empty());
    const ReadParts test = partsOf(imageOf(makeProject(numberedKeys(12), 1), "KXQM"));
    EXPECT_TRUE(ImageFitsModel(makeProject(keysWithIds({4, 9}), 1), test.header, test.keyArea));
    EXPECT_FALSE(ImageFitsModel(makeProject(keysWithIds({4, 9}), 2), test.header, test.keyArea));
}

} // namespace
} // namespace ir::device::test

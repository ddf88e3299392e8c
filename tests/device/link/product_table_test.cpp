// What each device index can do, index by index, and the state rules of the link base.
#include "device/link/ProductTable.h"
#include "device/link/ProgrammerLink.h"
#include "device/link/ProgrammerProfile.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

namespace ir::device {
namespace {

// Checks every index from -1 to 102, one beyond each end of the known range, so each expected set
// also proves that no index outside it answers true.
std::set<std::int32_t> IndexesWhere(bool (*property)(std::int32_t)) {
    std::set<std::int32_t> indexes;
    for (std::int32_t index = -1; index <= 102; ++index) {
        if (property(index)) indexes.insert(index);
    }
    return indexes;
}

TEST(ProductTable, CapabilitiesByIndex) {
    // The two serial kinds differ: both can cancel a learn, only 100 can transmit, and neither
    // learns from far or arms itself.
    EXPECT_EQ(IndexesWhere(CanCancelLearnIndex),
              (std::set<std::int32_t>{4, 5, 6, 7, 8, 9, 10, 11, 12, 100, 101}));
    EXPECT_EQ(IndexesWhere(CanFarLearnIndex), (std::set<std::int32_t>{7, 9, 11}));
    EXPECT_EQ(IndexesWhere(IsSelfArmingIndex), (std::set<std::int32_t>{9, 11, 12}));
    EXPECT_EQ(IndexesWhere(CanTransmitIndex),
              (std::set<std::int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 100}));
    EXPECT_EQ(IndexesWhere(HasOwnLearnSetupIndex), (std::set<std::int32_t>{11, 12}));
    EXPECT_EQ(IndexesWhere(ReArmsOnAckIndex), (std::set<std::int32_t>{8}));
    EXPECT_EQ(IndexesWhere(WaitClosesOnAnyReplyIndex), (std::set<std::int32_t>{3}));
    EXPECT_EQ(IndexesWhere(IsSerialDeviceIndex), (std::set<std::int32_t>{100, 101}));
    // Thirteen HID indexes, one for each product name; the serial kinds are not among them.
    EXPECT_EQ(IndexesWhere(IsHidDeviceIndex).size(), 13u);
}

TEST(ProductTable, UploadDecoders) {
    EXPECT_EQ(UploadDecoderForIndex(11), UploadDecoder::Varint);
    EXPECT_EQ(UploadDecoderForIndex(12), UploadDecoder::PairsBigEndian);
    EXPECT_EQ(UploadDecoderForIndex(100), UploadDecoder::Serial);
    EXPECT_EQ(UploadDecoderForIndex(101), UploadDecoder::Serial);
    // Indexes 0 to 10 share the generic layout, while 11 and 12 each have a layout of their own.
    for (std::int32_t index = 0; index <= 10; ++index)
        EXPECT_EQ(UploadDecoderForIndex(index), UploadDecoder::Generic) << index;
}

TEST(ProductTable, WorkModes) {
    using V = std::vector<std::int32_t>;
    // Modes 0 and 1 split the thirteen HID indexes with no overlap. Mode 2 leaves out 0 and 1, and
    // mode 3 and an unknown mode such as 255 both allow all thirteen.
    EXPECT_EQ(AllowedIndexesForWorkMode(0), (V{0, 1, 2, 4, 7, 9, 11, 12}));
    EXPECT_EQ(AllowedIndexesForWorkMode(1), (V{3, 5, 6, 8, 10}));
    EXPECT_EQ(AllowedIndexesForWorkMode(2), (V{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(AllowedIndexesForWorkMode(3).size(), 13u);
    EXPECT_EQ(AllowedIndexesForWorkMode(255).size(), 13u);
}

TEST(ProductTable, ProductStringsAreDistinct) {
    std::set<std::string_view> names;
    for (std::int32_t index = 0; index < kHidProductCount; ++index)
        names.insert(HidProductName(index));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kHidProductCount));
    EXPECT_EQ(HidProductName(0), "HVQ Dalo");
    EXPECT_EQ(HidProductName(12), "ZN5491");
    // An index past the HID rows, a serial kind included, gives an empty name and does not fail.
    EXPECT_EQ(HidProductName(13), "");
    EXPECT_EQ(HidProductName(kSerialKind38400), "");
}

// The HID rows are found by position: row i must be device index i, each index has one row, and
// only HID rows carry a product string.
TEST(ProductTable, EveryIndexHasOneRowInItsPlace) {
    std::set<std::int32_t> indexes;
    // Walks the table by row, so a row out of place or a repeated index shows up. FindProduct must
    // return that very row, not just an equal one.
    for (std::size_t row = 0; row < Products.size(); ++row) {
        const Product& p = Products[row];
        EXPECT_TRUE(indexes.insert(p.deviceIndex).second) << p.deviceIndex;
        EXPECT_EQ(FindProduct(p.deviceIndex), &p) << p.deviceIndex;
        if (IsHidDeviceIndex(p.deviceIndex)) {
            EXPECT_EQ(static_cast<std::size_t>(p.deviceIndex), row);
            EXPECT_FALSE(p.name.empty()) << p.deviceIndex;
        } else {
            EXPECT_TRUE(IsSerialDeviceIndex(p.deviceIndex)) << p.deviceIndex;
            EXPECT_TRUE(p.name.empty()) << p.deviceIndex;
            // Serial rows have neither a name nor any work-mode bits.
            EXPECT_EQ(p.workModes, 0) << p.deviceIndex;
        }
    }
    // Lookups outside the table return null: below zero, one past the HID rows, and just past the
    // serial kinds.
    EXPECT_EQ(FindProduct(-1), nullptr);
    EXPECT_EQ(FindProduct(kHidProductCount), nullptr);
    EXPECT_EQ(FindProduct(102), nullptr);
}

TEST(ProgrammerProfiles, EveryDeviceFindsItsFamilysRow) {
    struct Case {
        std::int32_t deviceIndex;
        ProgrammerFamily family;
    };
    std::vector<Case> cases = {{11, ProgrammerFamily::Hid11},
                               {12, ProgrammerFamily::Hid12},
                               {kSerialKind38400, ProgrammerFamily::Serial38400},
                               {kSerialKind19200, ProgrammerFamily::Serial19200}};
    // Indexes 0 to 10 all fall into the one generic HID family; 11, 12 and each serial kind have a
    // family of their own.
    for (std::int32_t index = 0; index <= 10; ++index)
        cases.push_back({index, ProgrammerFamily::HidGeneric});
    for (const Case& c : cases) {
        const ProgrammerProfile& row = ProfileFor(c.deviceIndex);
        EXPECT_EQ(row.family, c.family) << c.deviceIndex;
        EXPECT_EQ(row.serial, IsSerialDeviceIndex(c.deviceIndex)) << c.deviceIndex;
        // HID lengths come from the device; a serial link stands in with 64-byte reports.
        EXPECT_EQ(row.reportLength, row.serial ? 64 : 0) << c.deviceIndex;
        // Every family, HID or serial, has a decode function.
        EXPECT_NE(row.decode, nullptr) << c.deviceIndex;
    }
}

TEST(ProgrammerProfiles, TheUploadStartsWhereTheFamilyPutsIt) {
    // The marker AC FF FF appears twice. The 19200 family starts its upload after the first marker
    // and keeps the second as data, while the 38400 family takes the collected bytes whole.
    const std::vector<std::uint8_t> collected = {0x00, 0xAC, 0xFF, 0xFF, 0x01, 0x02, 0xAC, 0xFF, 0xFF};
    const UploadBytes all(collected);
    const auto whole = UploadIn(ProfileFor(kSerialKind38400), all);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->size(), collected.size());
    const auto afterMarker = UploadIn(ProfileFor(kSerialKind19200), all);
    ASSERT_TRUE(afterMarker.has_value());
    EXPECT_EQ(std::vector<std::uint8_t>(afterMarker->begin(), afterMarker->end()),
              (std::vector<std::uint8_t>{0x01, 0x02, 0xAC, 0xFF, 0xFF}));
    EXPECT_FALSE(UploadIn(ProfileFor(kSerialKind19200), all.first(3)).has_value()); // marker cut off
}

// Counts the hooks, and starts in mode 1 like the HID link does.
class CountingLink : public ProgrammerLink {
  public:
    // The tests count mode changes from the value left after this call, so they hold whether or
    // not this SetMode counts as a change.
    CountingLink() { SetMode(1); }
    void LearningChanged() noexcept override { ++learningChanges; }
    void ModeChanged() noexcept override { ++modeChanges; }
    // Report and Learned raise the protected fire calls, a connection change and a learned signal
    // of two durations at 38000 Hz.
    void Report(bool connected) { FireChange(connected); }
    void Learned() { FireLearned({10, -20}, 38000); }
    int learningChanges = 0;
    int modeChanges = 0;
};

TEST(ProgrammerLink, SettersCallTheirHookOnlyOnChange) {
    CountingLink link;
    EXPECT_EQ(link.Mode(), 1);
    const int afterConstruction = link.modeChanges;
    link.SetMode(1);
    EXPECT_EQ(link.modeChanges, afterConstruction);
    // 1 to 2 is a change. The repeated SetLearning(true) adds nothing, and false then adds the
    // second.
    link.SetMode(2);
    EXPECT_EQ(link.modeChanges, afterConstruction + 1);
    link.SetLearning(true);
    link.SetLearning(true);
    EXPECT_EQ(link.learningChanges, 1);
    link.SetLearning(false);
    EXPECT_EQ(link.learningChanges, 2);
    EXPECT_FALSE(link.Learning());
}

TEST(ProgrammerLink, BaseStartsDisconnectedAndDoesNothing) {
    ProgrammerLink link;
    EXPECT_FALSE(link.Connected());
    EXPECT_FALSE(link.Learning());
    EXPECT_FALSE(link.AllowSerial());
    // On the base class every transfer fails or returns 0, and none of them touches the buffer.
    ByteArray bytes{1, 2};
    EXPECT_FALSE(link.WriteReport(bytes));
    EXPECT_FALSE(link.ReadReport(bytes, 300));
    EXPECT_EQ(link.SerialTransact(bytes, 8), 0);
    EXPECT_FALSE(link.SendBuffer(bytes));
    EXPECT_EQ(bytes, (ByteArray{1, 2}));
}

TEST(ProgrammerLink, HandlerExceptionsStayInTheHandler) {
    CountingLink link;
    int calls = 0;
    link.SetOnChange([&calls](bool) {
        ++calls;
        throw std::runtime_error("handler failed");
    });
    link.SetOnLearned([](const Int32List&, std::int32_t) { throw 42; });
    // Both fire calls return normally although each handler throws; the change handler still ran
    // once.
    EXPECT_NO_THROW(link.Report(true));
    EXPECT_NO_THROW(link.Learned());
    EXPECT_EQ(calls, 1);
    // The transfer dialog takes the handler out and puts it back.
    auto saved = link.OnChange();
    // With no handler set, a report fires nothing and does not fail.
    link.SetOnChange(nullptr);
    link.Report(false);
    link.SetOnChange(saved);
    link.Report(false);
    // Putting the saved handler back restores it, so the last report is counted.
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace ir::device

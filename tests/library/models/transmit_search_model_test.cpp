/*
 * Drives the transmit search model over ten factory code sets, codes 200 to 209, each holding two
 * keys, and checks what reaches a recording sender. SetUp must run setFactory, buildKeys,
 * setCandidates and refreshCandidates in that order; only then do the results list all ten
 * candidates. The tests compare each sent packet with one that packetOf builds on its own from the
 * fixture's NEC parameters. The sender's plugged and accept flags let a test force the
 * not-connected and failed-send results without a device.
 */
#include "SearchFixture.h"
#include "device/image/SingleKeyPacket.h"
#include "library/models/TransmitSearchModel.h"

#include <gtest/gtest.h>

namespace ir::library {
namespace {

using testing::SearchFixture;

// Records what the search hands to the programmer.
class RecordingSender : public KeySender {
  public:
    bool connected() const override { return plugged; }
    // The packet is stored before accept is returned, so a refused send still shows up in packets.
    bool send(const engine::ByteArray& packet) override {
        packets.push_back(packet);
        return accept;
    }
    // Both flags start true so that sends succeed; tests clear them to reach NotConnected or
    // SendFailed.
    bool plugged = true;
    bool accept = true;
    std::vector<engine::ByteArray> packets;
};

class TransmitSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Code 200 + i: power NEC i/0/i+16, OK NEC i/0/5.
        core::FactoryCodeSets sets;
        // The first key of set 200 + i gets {i, 0, i + 16} and the second {i % 2, 0, 5}, so the
        // second key is shared by all even codes and by all odd codes. For example, set 203 sends
        // {3, 0, 19} and {1, 0, 5}.
        for (std::uint32_t i = 0; i < 10; ++i)
            sets.push_back({static_cast<std::int32_t>(200 + i),
                            {SearchFixture::factoryKey("PID0051", 0, {i, 0, i + 16}),
                             SearchFixture::factoryKey("PID0051", 24, {i % 2, 0, 5})}});
        fx.setFactory(sets);
        model.buildKeys();
        std::vector<std::int32_t> codes;
        for (std::int32_t i = 0; i < 10; ++i)
            codes.push_back(200 + i);
        model.setCandidates(SearchSource::Factory, SearchFixture::factoryCandidates(codes));
        model.refreshCandidates();
    }

    // The expected packet comes from the code's protocol index and parameters, packed in
    // transmit-search mode; if packing fails the test is marked failed, but the key's packet is
    // still returned.
    engine::ByteArray packetOf(const SearchKeyCode& code) {
        device::SingleKey key;
        key.protocolIndex = code.libIndex;
        key.params.assign(code.params.begin(), code.params.end());
        key.mode = device::kTransmitSearchMode;
        EXPECT_TRUE(device::MakeUsbAKey(fx.library, key));
        return key.packet;
    }

    SearchFixture fx;
    RecordingSender sender;
    // Declared after fx and sender, so both are built before the model takes fx.data() and a
    // reference to sender.
    TransmitSearchModel model{fx.data(), sender};
};

// pressKey(0) sends the first key of candidate 0, and the nine next() calls step through
// candidates 1 to 9, so packet i carries {i, 0, i + 16}. prior() from the last line goes back to
// candidate 8 and resends {8, 0, 24}.
TEST_F(TransmitSearchTest, NextSendsTheSameKeyOfEveryCandidateInListOrder) {
    ASSERT_EQ(model.results().size(), 10u);
    EXPECT_EQ(model.currentCodeText(), model.candidateText(model.candidates()[0]));
    EXPECT_EQ(model.pressKey(0), SendResult::Sent);
    for (std::int32_t i = 1; i < 10; ++i)
        EXPECT_EQ(model.next(), SendResult::Sent) << i;
    EXPECT_FALSE(model.canNext());
    ASSERT_EQ(sender.packets.size(), 10u);
    for (std::int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(sender.packets[static_cast<std::size_t>(i)], packetOf(fx.nec(i, 0, i + 16))) << i;
    EXPECT_EQ(model.prior(), SendResult::Sent);
    EXPECT_EQ(sender.packets.back(), packetOf(fx.nec(8, 0, 24)));
}

// The checks run from the earliest refusal to the latest: no active key, then an active key with
// no code, then no programmer, which refuses both pressKey and startAuto with nothing sent, then a
// programmer that rejects the packet.
TEST_F(TransmitSearchTest, NothingIsSentWithoutAKeyACodeOrAProgrammer) {
    EXPECT_EQ(model.sendActiveKey(), SendResult::NoActiveKey);
    model.picture().setActive(2); // AV: no code in these sets
    EXPECT_EQ(model.sendActiveKey(), SendResult::NothingToSend);
    sender.plugged = false;
    EXPECT_EQ(model.pressKey(0), SendResult::NotConnected);
    EXPECT_EQ(model.startAuto(), TransmitSearchModel::AutoStart::NotConnected);
    EXPECT_TRUE(sender.packets.empty());
    sender.plugged = true;
    sender.accept = false;
    EXPECT_EQ(model.pressKey(0), SendResult::SendFailed);
}

TEST_F(TransmitSearchTest, AutomaticStepsRunFromTheSelectedLineToTheLast) {
    model.selectLine(2);
    model.picture().setActive(0);
    ASSERT_EQ(model.startAuto(), TransmitSearchModel::AutoStart::Started);
    EXPECT_FALSE(model.canNext());
    std::int32_t steps = 0;
    for (bool goOn = true; goOn; ++steps)
        goOn = model.autoStep().goOn;
    EXPECT_EQ(steps, 7); // candidates 4 to 10
    EXPECT_FALSE(model.autoRunning());
    ASSERT_EQ(sender.packets.size(), 7u);
    EXPECT_EQ(sender.packets.front(), packetOf(fx.nec(3, 0, 19)));
    EXPECT_EQ(sender.packets.back(), packetOf(fx.nec(9, 0, 25)));
    // From the last line a run ends at once.
    ASSERT_EQ(model.startAuto(), TransmitSearchModel::AutoStart::Started);
    EXPECT_FALSE(model.autoCanStep());
    EXPECT_FALSE(model.autoStep().goOn);
    EXPECT_EQ(sender.packets.size(), 7u);
}

TEST_F(TransmitSearchTest, AFailedSendEndsTheAutomaticRun) {
    model.picture().setActive(0);
    ASSERT_EQ(model.startAuto(), TransmitSearchModel::AutoStart::Started);
    EXPECT_TRUE(model.autoStep().goOn);
    sender.accept = false;
    const TransmitSearchModel::Step failed = model.autoStep();
    EXPECT_EQ(failed.sent, SendResult::SendFailed);
    EXPECT_FALSE(failed.goOn);
    EXPECT_FALSE(model.autoRunning());
    EXPECT_EQ(model.selectedLine(), 2);
}

TEST_F(TransmitSearchTest, ConfirmingNarrowsAndUnconfirmingRestores) {
    // OK is NEC 0/0/5 on even codes and 1/0/5 on odd ones.
    model.selectLine(3);
    model.picture().setActive(1);
    ASSERT_TRUE(model.canConfirm());
    model.setActiveConfirmed(true);
    std::vector<std::int32_t> listed;
    for (const ResultLine& line : model.results())
        listed.push_back(model.candidates()[static_cast<std::size_t>(line.candidate)].id);
    EXPECT_EQ(listed, (std::vector<std::int32_t>{201, 203, 205, 207, 209}));
    EXPECT_TRUE(model.activeChecked()); // the first listed carries the same code
    model.setActiveConfirmed(false);
    EXPECT_EQ(model.results().size(), 10u);
    // New candidates from the chooser forget the confirmed keys.
    model.setActiveConfirmed(true);
    // Fresh candidates from the chooser clear every checked key and replace the ten results with
    // three.
    model.setCandidates(SearchSource::Factory, SearchFixture::factoryCandidates({200, 201, 202}));
    model.refreshCandidates();
    EXPECT_EQ(model.picture().checkedCount(), 0);
    EXPECT_EQ(model.results().size(), 3u);
}

TEST_F(TransmitSearchTest, APacketTooLongForTheProgrammerIsRefusedBeforeSending) {
    const std::size_t size = packetOf(fx.nec(0, 0, 16)).size();
    struct Case {
        std::size_t limit;
        SendResult result;
    };
    // A limit one byte below the packet's size gives TooLong with nothing sent; a limit equal to
    // the size lets it through. Each case builds its own sender and model so that the packet
    // counts stay separate.
    for (const Case c : {Case{size - 1, SendResult::TooLong}, Case{size, SendResult::Sent}}) {
        RecordingSender own;
        TransmitSearchModel small(fx.data(), own, c.limit);
        small.buildKeys();
        small.setCandidates(SearchSource::Factory, SearchFixture::factoryCandidates({200}));
        small.refreshCandidates();
        EXPECT_EQ(small.pressKey(0), c.result) << c.limit;
        EXPECT_EQ(own.packets.size(), c.result == SendResult::Sent ? 1u : 0u) << c.limit;
    }
    EXPECT_EQ(model.packetLimit(), device::kMaxSingleKeyPacket);
}

} // namespace
} // namespace ir::library

// The test send off the GUI thread: the planned packets reach the link in order on a worker, the
// result comes back queued, a failing link is reported, two senders never interleave their packets,
// and a sender destroyed mid-send reports nothing.

#include "EventSpin.h"
#include "device/link/ProgrammerLink.h"
#include "main/controllers/KeyTestSender.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using ir::engine::ByteArray;
using ir::main::controllers::KeyTestSender;
using ir::main::test::SpinUntil;

// A programmer that takes packets one at a time; a packet listed in refused is not answered. While
// held, every send waits until released.
class PacketLink : public ir::device::ProgrammerLink {
  public:
    bool SendBuffer(const ByteArray& packet) noexcept override {
        std::unique_lock lock(mutex_);
        ++waiting_;
        released_.wait(lock, [this] { return !held_; });
        --waiting_;
        sent.push_back(packet);
        threads.push_back(std::this_thread::get_id());
        return std::find(refused.begin(), refused.end(), packet) == refused.end();
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    // Sends held up right now.
    int waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    std::size_t sentCount() {
        std::lock_guard lock(mutex_);
        return sent.size();
    }

    std::vector<ByteArray> sent;
    std::vector<std::thread::id> threads;
    std::vector<ByteArray> refused;

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    int waiting_ = 0;
};

const std::vector<ByteArray> kPackets{{0x01, 0x02}, {0x03}, {0x04, 0x05, 0x06}};

TEST(KeyTestSender, SendsThePacketsInOrderOffTheGuiThreadAndReportsQueued) {
    struct Case {
        const char* name;
        std::vector<ByteArray> refused;
        bool sent;
    };
    const Case cases[] = {
        {"every packet answered", {}, true},
        // A packet the programmer did not take fails the send; the rest still go out.
        {"the middle packet unanswered", {kPackets[1]}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacketLink link;
        link.refused = c.refused;
        KeyTestSender sender(link);
        std::vector<bool> results;
        QObject::connect(&sender, &KeyTestSender::finished,
                         [&results](bool sent) { results.push_back(sent); });
        link.hold();
        ASSERT_TRUE(sender.send(kPackets, false));
        // The GUI thread is not held up by the programmer: the call has returned while it waits.
        EXPECT_TRUE(sender.busy());
        EXPECT_FALSE(sender.send(kPackets, false)); // one send at a time
        link.release();
        ASSERT_TRUE(SpinUntil([&] { return !results.empty(); }));
        EXPECT_FALSE(sender.busy());
        EXPECT_EQ(results, std::vector<bool>{c.sent});
        EXPECT_EQ(link.sent, kPackets);
        for (const std::thread::id id : link.threads)
            EXPECT_NE(id, std::this_thread::get_id());
    }
}

// The two key grids send through senders of their own: one send's packets never fall between the
// other's.
TEST(KeyTestSender, TwoSendersOnOneLinkTakeTurns) {
    PacketLink link;
    KeyTestSender upper(link);
    KeyTestSender lower(link);
    int finished = 0;
    for (KeyTestSender* sender : {&upper, &lower})
        QObject::connect(sender, &KeyTestSender::finished, [&finished](bool) { ++finished; });
    const std::vector<ByteArray> others{{0x11}, {0x12}, {0x13}};
    link.hold();
    ASSERT_TRUE(upper.send(kPackets, false));
    ASSERT_TRUE(SpinUntil([&] { return link.waiting() == 1; }));
    ASSERT_TRUE(lower.send(others, false));
    QThread::msleep(50);
    link.release();
    ASSERT_TRUE(SpinUntil([&] { return finished == 2; }));
    std::vector<ByteArray> expected = kPackets;
    expected.insert(expected.end(), others.begin(), others.end());
    EXPECT_EQ(link.sent, expected);
}

TEST(KeyTestSender, ASenderGoneBeforeTheResultReportsNothing) {
    PacketLink link;
    bool reported = false;
    auto sender = std::make_unique<KeyTestSender>(link);
    QObject::connect(sender.get(), &KeyTestSender::finished, [&reported](bool) { reported = true; });
    link.hold();
    ASSERT_TRUE(sender->send(kPackets, true));
    // Released only once the sender is on its way out, so the worker is mid-send then.
    std::thread releaser([&link] {
        QThread::msleep(50);
        link.release();
    });
    sender.reset();
    releaser.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
    // The worker stopped between packets instead of sending the rest.
    EXPECT_LT(link.sentCount(), kPackets.size());
}

} // namespace

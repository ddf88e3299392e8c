// The bridge between the device link and the GUI: what the link fires on its workers arrives
// queued on the GUI thread, one party at a time holds the learning claim, and holds of connection
// notices nest.

#include "device/bridge/DeviceLinkBridge.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace ir::device {
namespace {

// Lets tests call FireChange and FireLearned directly from any thread they choose.
class FiringLink : public ProgrammerLink {
  public:
    void Change(bool connected) { FireChange(connected); }
    void Learned(const Int32List& durations01us, std::int32_t carrierHz) {
        FireLearned(durations01us, carrierHz);
    }
};

// Pumps the Qt event loop in slices of at most 20 ms until done holds or 20 seconds pass. Queued
// deliveries reach the test only inside processEvents.
bool SpinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Pumps for a fixed time, for checks that nothing more arrives after delivery.
void Spin(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Records how many times the claim callback ran, the last signal it received and the thread it ran
// on.
struct Seen {
    int calls = 0;
    LearnedSignal last;
    QThread* thread = nullptr;
};

TEST(DeviceLinkBridge, ALearnedSignalFromTheListenerThreadReachesTheHolderOnTheGuiThread) {
    FiringLink link;
    DeviceLinkBridge bridge(link);
    int broadcast = 0;
    QObject::connect(&bridge, &DeviceLinkBridge::learned,
                     [&broadcast](const LearnedSignal&) { ++broadcast; });
    QObject owner;
    Seen seen;
    auto claim = bridge.claimLearning(&owner, [&seen](const LearnedSignal& signal) {
        ++seen.calls;
        seen.last = signal;
        seen.thread = QThread::currentThread();
    });
    ASSERT_TRUE(claim.has_value());

    // The signal is fired on a separate thread and joined. A zero count right after the join shows
    // the call was queued and not run on the firing thread.
    std::thread([&link] { link.Learned({5600, -5600, 5600}, 38000); }).join();
    EXPECT_EQ(seen.calls, 0); // queued, not called on the listener thread
    ASSERT_TRUE(SpinUntil([&] { return seen.calls == 1; }));
    EXPECT_EQ(seen.thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(seen.last.durations01us, (Int32List{5600, -5600, 5600}));
    EXPECT_EQ(seen.last.carrierHz, 38000);
    // While the claim is held, the learned signal is not emitted to the broadcast connection.
    EXPECT_EQ(broadcast, 0); // only the holder hears it
}

TEST(DeviceLinkBridge, WithoutAClaimTheLearnedSignalGoesToEveryListener) {
    FiringLink link;
    DeviceLinkBridge bridge(link);
    std::vector<LearnedSignal> heard;
    QObject::connect(&bridge, &DeviceLinkBridge::learned,
                     [&heard](const LearnedSignal& signal) { heard.push_back(signal); });
    std::thread([&link] { link.Learned({9000, -4500}, 0); }).join();
    ASSERT_TRUE(SpinUntil([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard[0].durations01us, (Int32List{9000, -4500}));
    EXPECT_EQ(heard[0].carrierHz, 0);
}

TEST(DeviceLinkBridge, ASecondClaimIsRefusedWhileTheFirstIsHeldAndGrantedAfterItsRelease) {
    FiringLink link;
    DeviceLinkBridge bridge(link);
    QStringList claimed;
    QStringList released;
    QObject::connect(&bridge, &DeviceLinkBridge::learningClaimed,
                     [&](const QString& who) { claimed << who; });
    QObject::connect(&bridge, &DeviceLinkBridge::learningReleased,
                     [&](const QString& who) { released << who; });
    QObject first;
    first.setObjectName("first");
    QObject second;
    second.setObjectName("second");

    auto held = bridge.claimLearning(&first, {});
    ASSERT_TRUE(held.has_value());
    // A claim is refused to any owner while one is held, including the holder itself.
    EXPECT_FALSE(bridge.claimLearning(&second, {}).has_value());
    EXPECT_FALSE(bridge.claimLearning(&first, {}).has_value()); // not twice for the same owner either
    EXPECT_TRUE(released.isEmpty());

    // Moving the claim keeps it held by the new object, and resetting the moved-from optional does
    // not release it.
    LearnClaim moved = std::move(*held);
    held.reset(); // the moved-from claim releases nothing
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(bridge.claimLearning(&second, {}).has_value());

    // Releasing emits learningReleased with the owner's objectName and frees the claim for the
    // next owner.
    moved.release();
    EXPECT_FALSE(moved.held());
    EXPECT_EQ(released, QStringList{"first"});
    auto next = bridge.claimLearning(&second, {});
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(claimed, (QStringList{"first", "second"}));
}

TEST(DeviceLinkBridge, TheClaimEndsWithItsOwnerAndAStaleClaimCannotEndTheNextOne) {
    FiringLink link;
    DeviceLinkBridge bridge(link);
    QStringList released;
    QObject::connect(&bridge, &DeviceLinkBridge::learningReleased,
                     [&](const QString& who) { released << who; });
    auto* owner = new QObject;
    owner->setObjectName("learn form");
    auto stale = bridge.claimLearning(owner, {});
    ASSERT_TRUE(stale.has_value());
    // Deleting the owner ends the claim: learningReleased fires with its name and the stale claim
    // reports not held.
    delete owner;
    EXPECT_FALSE(bridge.isLearningClaimed());
    EXPECT_FALSE(stale->held());
    EXPECT_EQ(released, QStringList{"learn form"});

    QObject other;
    Seen seen;
    auto current = bridge.claimLearning(&other, [&seen](const LearnedSignal&) { ++seen.calls; });
    ASSERT_TRUE(current.has_value());
    // Destroying the stale claim after a new one is granted leaves the new claim held and still
    // receiving signals.
    stale.reset();
    EXPECT_TRUE(current->held());
    link.Learned({100, -100}, 0);
    ASSERT_TRUE(SpinUntil([&] { return seen.calls == 1; }));
}

TEST(DeviceLinkBridge, AnExceptionThatUnwindsTheHoldersScopeReleasesTheClaim) {
    FiringLink link;
    DeviceLinkBridge bridge(link);
    QObject owner;
    try {
        auto claim = bridge.claimLearning(&owner, {});
        ASSERT_TRUE(claim.has_value());
        // Unwinding destroys the claim inside the try block, which releases it, so the same owner
        // can claim again.
        throw std::runtime_error("learn form failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(bridge.isLearningClaimed());
    EXPECT_TRUE(bridge.claimLearning(&owner, {}).has_value());
}

TEST(DeviceLinkBridge, ConnectionHoldsNestAndTheLatestHolderAloneIsTold) {
    FiringLink link;
    DeviceLinkBridge bridge(link);
    std::vector<bool> everyone;
    std::vector<bool> outer;
    std::vector<bool> inner;
    QObject::connect(&bridge, &DeviceLinkBridge::connectionChanged, [&](bool c) { everyone.push_back(c); });
    const auto fire = [&link](bool connected) {
        std::thread([&link, connected] { link.Change(connected); }).join();
        // The spin lets each queued change be delivered before the holds change again.
        Spin(60);
    };

    // The holds form a stack and only the latest hears a change. inner gets false, outer gets true
    // after inner ends, everyone gets false once no hold remains, and the hold without a handler
    // swallows true.
    auto outerHold = bridge.holdConnectionNotices([&](bool c) { outer.push_back(c); });
    {
        auto innerHold = bridge.holdConnectionNotices([&](bool c) { inner.push_back(c); });
        fire(false);
    }
    fire(true);
    outerHold.release();
    fire(false);
    {
        auto mute = bridge.holdConnectionNotices();
        fire(true);
    }
    EXPECT_EQ(inner, std::vector<bool>{false});
    EXPECT_EQ(outer, std::vector<bool>{true});
    EXPECT_EQ(everyone, std::vector<bool>{false});
}

// A change still on its way when a hold is taken (the first connection's notice, say, behind a
// wait box opened at once) is not the holder's news: it goes where it would have gone.
TEST(DeviceLinkBridge, AChangeReportedBeforeAHoldGoesWhereItWouldHaveGone) {
    FiringLink link;
    DeviceLinkBridge bridge(link);
    std::vector<bool> everyone;
    std::vector<bool> outer;
    std::vector<bool> inner;
    QObject::connect(&bridge, &DeviceLinkBridge::connectionChanged, [&](bool c) { everyone.push_back(c); });
    const auto report = [&link](bool connected) {
        std::thread([&link, connected] { link.Change(connected); }).join();
    };

    // Without a spin in between, each report is delivered to the receiver of the time it was
    // reported: the first to everyone, the second to outer, the third to inner.
    report(true); // queued, not yet delivered
    auto outerHold = bridge.holdConnectionNotices([&](bool c) { outer.push_back(c); });
    report(false);
    auto innerHold = bridge.holdConnectionNotices([&](bool c) { inner.push_back(c); });
    report(true);
    Spin(60);
    EXPECT_EQ(everyone, std::vector<bool>{true});
    EXPECT_EQ(outer, std::vector<bool>{false});
    EXPECT_EQ(inner, std::vector<bool>{true});
}

TEST(DeviceLinkBridge, GoingAwayGivesTheLinkItsHandlersBackEmptyAndLeavesClaimsHarmless) {
    FiringLink link;
    std::optional<LearnClaim> claim;
    ConnectionNoticeHold hold;
    {
        DeviceLinkBridge bridge(link);
        // The bridge installs both handlers on the link and clears them when it is destroyed.
        EXPECT_TRUE(link.OnChange());
        EXPECT_TRUE(link.OnLearned());
        // A claim with a null owner is granted.
        claim = bridge.claimLearning(nullptr, {});
        hold = bridge.holdConnectionNotices();
        ASSERT_TRUE(claim.has_value());
        EXPECT_TRUE(hold.held());
        link.Change(true); // queued to a bridge that will be gone
    }
    EXPECT_FALSE(link.OnChange());
    EXPECT_FALSE(link.OnLearned());
    EXPECT_FALSE(claim->held());
    EXPECT_FALSE(hold.held());
    // Resetting and releasing after the bridge is gone, and spinning so the change queued inside
    // the scope is processed, are expected to finish without failing the test.
    claim.reset();
    hold.release();
    Spin(40);
}

} // namespace
} // namespace ir::device

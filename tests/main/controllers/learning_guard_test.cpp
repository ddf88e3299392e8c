// The window's learning guard: a programmer plugged in again has forgotten the learning it was
// doing, so the grids that were learning let go then, and only then; the others are left alone.

#include "TestRun.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/bridge/LearnClaim.h"
#include "main/controllers/LearningGuard.h"

#include <QObject>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace ir::main;

namespace {

class FakeLearner : public controllers::Learner {
  public:
    bool on = false;
    std::vector<bool> ended; // waitForDevice of each end
    bool learning() const override { return on; }
    void endLearning(bool waitForDevice) override {
        ended.push_back(waitForDevice);
        on = false;
    }
};

} // namespace

TEST(LearningGuardTest, AReplugEndsTheLearningTheProgrammerForgot) {
    struct Case {
        const char* what;
        bool claimedWhenUnplugged;
        bool unplugged; // a loss came before the connection notice
        bool ends;
    };
    const Case cases[] = {
        {"unplugged while learning", true, true, true},
        {"unplugged while not learning", false, true, false},
        {"a connection notice without a loss", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestRun run;
        controllers::LearningGuard guard(run.devices());
        FakeLearner learning, idle;
        learning.on = true;
        guard.add(learning);
        guard.add(idle);
        QObject owner;
        std::optional<ir::device::LearnClaim> claim =
            c.claimedWhenUnplugged ? run.devices().bridge().claimLearning(&owner, [](const auto&...) {})
                                   : std::nullopt;
        EXPECT_EQ(guard.learningNow(), c.claimedWhenUnplugged);
        if (c.unplugged) guard.connectionChanged(false);
        claim.reset();
        guard.connectionChanged(true);
        EXPECT_EQ(learning.ended, c.ends ? std::vector<bool>{false} : std::vector<bool>{});
        EXPECT_TRUE(idle.ended.empty());
        // The next notice finds nothing left to end.
        learning.on = true;
        learning.ended.clear();
        guard.connectionChanged(true);
        EXPECT_TRUE(learning.ended.empty());
        run.end();
    }
}

TEST(LearningGuardTest, ADroppedLearnerEndsAndIsNotReachedAgain) {
    test::TestRun run;
    controllers::LearningGuard guard(run.devices());
    FakeLearner grid, macro;
    guard.add(grid);
    guard.add(macro);
    guard.drop(macro, true);
    EXPECT_EQ(macro.ended, std::vector<bool>{true});
    guard.endAll(false);
    EXPECT_EQ(grid.ended, std::vector<bool>{false});
    EXPECT_EQ(macro.ended, std::vector<bool>{true});
    run.end();
}

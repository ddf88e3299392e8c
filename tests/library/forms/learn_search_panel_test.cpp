// The learning search against the simulated programmer: a learned key narrows the candidates,
// dropping it restores them, and the bridge's notices and learning claim are given back.

#include "SearchRig.h"
#include "core/LanguageTexts.h"
#include "library/forms/LearnSearchPanel.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace ir::library {
namespace {

using testing::SearchRig;

// NEC d/0/f in microseconds, as a remote sends it once.
std::string necLearnLine(std::uint32_t d, std::uint32_t f) {
    const std::uint32_t bits = d | (0u << 8) | (f << 16) | ((~f & 0xFFu) << 24);
    std::string line = "learn 38000 9000 4500";
    for (int b = 0; b < 32; ++b)
        line += (bits >> b) & 1u ? " 560 1690" : " 560 560";
    return line + " 560";
}

class LearnPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rig.startDevice(0)); // a programmer that uploads what it learns in reports
        panel = std::make_unique<forms::LearnSearchPanel>(rig.context());
        panel->setCandidates(SearchSource::Factory, rig.candidates());
        panel->show(); // refreshes and takes the notices
        ASSERT_EQ(panel->resultList()->count(), 10);
    }
    void TearDown() override { panel.reset(); }

    std::vector<std::string> listed() const {
        std::vector<std::string> lines;
        for (int i = 0; i < panel->resultList()->count(); ++i)
            lines.push_back(panel->resultList()->item(i)->text().toStdString());
        return lines;
    }

    SearchRig rig;
    std::unique_ptr<forms::LearnSearchPanel> panel;
};

TEST_F(LearnPanelTest, ALearnedKeyNarrowsAndDroppingItRestores) {
    ASSERT_TRUE(panel->holdsNotices());
    panel->setLearning(LearnSearchModel::Learning::Near);
    ASSERT_TRUE(panel->holdsClaim());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.status("learning") == "1"; }, 30000));
    // POWER (active) learned as code 403's power key.
    ASSERT_EQ(rig.sim.Command(necLearnLine(3, 19)).rfind("ok", 0), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->resultList()->count() == 1; }, 30000));
    EXPECT_EQ(panel->model().candidates()[static_cast<std::size_t>(panel->model().results()[0].candidate)].id,
              403);
    EXPECT_TRUE(panel->model().picture().keyChecked(0));

    // OK of the odd codes: with POWER still learned, only 403 is left; POWER dropped leaves the odd ones.
    panel->model().picture().setActive(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.status("learning") == "1"; }, 30000));
    ASSERT_EQ(rig.sim.Command(necLearnLine(1, 5)).rfind("ok", 0), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->model().picture().keyChecked(1); }, 30000));
    EXPECT_EQ(panel->resultList()->count(), 1);
    panel->model().picture().setActive(0);
    panel->dropKey();
    EXPECT_EQ(panel->resultList()->count(), 5);
    panel->model().picture().setActive(1);
    panel->dropKey();
    EXPECT_EQ(panel->resultList()->count(), 10);
}

TEST_F(LearnPanelTest, ClosingGivesBackTheClaimAndTheNoticesAfterASecondShowing) {
    QSignalSpy changes(rig.bridge.get(), &device::DeviceLinkBridge::connectionChanged);
    panel->codeListShown(); // the chooser's own showing, on top of the panel's
    panel->setLearning(LearnSearchModel::Learning::Near);
    ASSERT_TRUE(rig.bridge->isLearningClaimed());
    // While the search holds the notices, nobody else hears the programmer go.
    ASSERT_EQ(rig.sim.Command("unplug"), "ok");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.link->Connected(); }, 30000));
    QTest::qWait(50);
    EXPECT_EQ(changes.count(), 0);
    panel->codeListClosed();
    EXPECT_FALSE(rig.bridge->isLearningClaimed());
    EXPECT_FALSE(panel->holdsNotices());
    ASSERT_EQ(rig.sim.Command("plug").rfind("ok", 0), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() > 0; }, 30000));
    EXPECT_TRUE(changes.last().at(0).toBool());
    // A panel that goes while learning gives the claim back too.
    panel->codeListShown();
    panel->setLearning(LearnSearchModel::Learning::Near);
    ASSERT_TRUE(rig.bridge->isLearningClaimed());
    panel.reset();
    EXPECT_FALSE(rig.bridge->isLearningClaimed());
}

TEST_F(LearnPanelTest, AReconnectionEndsLearning) {
    panel->setLearning(LearnSearchModel::Learning::Near);
    ASSERT_TRUE(panel->holdsClaim());
    ASSERT_EQ(rig.sim.Command("unplug"), "ok");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.link->Connected(); }, 30000));
    ASSERT_EQ(rig.sim.Command("plug").rfind("ok", 0), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->holdsClaim(); }, 30000));
    EXPECT_EQ(panel->model().learning(), LearnSearchModel::Learning::Off);
    EXPECT_FALSE(rig.link->Learning());
    EXPECT_TRUE(panel->holdsNotices());
}

// The panel stays docked while another model is loaded: each showing guides for the model's family.
TEST_F(LearnPanelTest, EachShowingGuidesForTheModelLoadedNow) {
    ASSERT_EQ(rig.sim.Command("unplug"), "ok");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.link->Connected(); }, 30000));
    auto* guide = panel->findChild<QLabel*>("labPressGuide");
    ASSERT_NE(guide, nullptr);
    const std::pair<std::uint8_t, std::int32_t> cases[] = {{0, 6}, {2, 67}, {0, 6}};
    for (const auto& [deviceType, text] : cases) {
        SCOPED_TRACE(deviceType);
        rig.deviceType = deviceType;
        panel->codeListShown();
        EXPECT_EQ(guide->text().toStdString(), core::GetLangMessage(rig.core, text));
        panel->codeListClosed();
    }
}

} // namespace
} // namespace ir::library

// The transmitting search against the simulated programmer: what the device receives, in order.

#include "SearchRig.h"
#include "core/DecodeRetries.h"
#include "core/LanguageTexts.h"
#include "device/image/KeyCodeReader.h"
#include "device/image/SingleKeyPacket.h"
#include "library/forms/TransmitSearchPanel.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace ir::library {
namespace {

using testing::SearchRig;

// The wave a single-key packet makes the programmer send, read back into a protocol code.
engine::RecognitionResults decodePacket(SearchRig& rig, const std::vector<std::uint8_t>& p) {
    // A packet shorter than the head plus nine body bytes gives no readings. Lengths and offsets
    // are little-endian 16-bit: packet bytes 3 and 4 give the body length, so 0x20 then 0x01 means
    // 288.
    if (p.size() < device::kSingleKeyHeadSize + 9) return {};
    const std::size_t bodyLength = p[3] | (p[4] << 8);
    const std::span<const std::uint8_t> body(p.data() + device::kSingleKeyHeadSize, bodyLength);
    // Body bytes 1-2 give k, where the key block starts, and bytes 4-5 give where the template
    // starts. The template's first byte counts the bytes after it, and the key's code is n bytes
    // from k+5, with n read at k+4.
    const std::size_t k = body[1] | (body[2] << 8);
    const std::size_t templateAt = body[4] | (body[5] << 8);
    const std::size_t templateLength = body[templateAt] + 1u;
    const std::size_t n = body[k + 4];
    const device::KeyCodeWave wave =
        device::KeyCodeToWave(body.subspan(k + 5, n), body.subspan(templateAt + 1, templateLength - 1));
    // Merged as the air carries it: neighbouring durations of one kind are one.
    engine::Int32List durations;
    // Zero entries are dropped, as are spaces before the first mark. The rest are scaled by ten
    // and same-sign neighbours are added, so 50, -20, -30, 40 becomes 500, -500, 400.
    for (const std::int32_t us : wave.waveUs) {
        if (us == 0 || (durations.empty() && us < 0)) continue;
        if (!durations.empty() && (durations.back() > 0) == (us > 0))
            durations.back() += us * 10;
        else
            durations.push_back(us * 10);
    }
    // Every reading, best first: the frame and its repeat frame are read together.
    return core::DecodeWaveWithRetries(rig.library, rig.decoder, durations, wave.carrierHz, false, rig.core,
                                       rig.reporter);
}

// Toggle parameters are left out, so only the values a key fixes are compared.
std::vector<std::int64_t> valuesOf(const engine::RecognitionResult& result) {
    std::vector<std::int64_t> values;
    for (const engine::UserParameter& p : result.parameters)
        if (!p.toggle) values.push_back(p.value);
    return values;
}

// Every test starts with the device up and the transmit panel showing the factory's ten
// candidates.
class TransmitPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rig.startDevice());
        panel = std::make_unique<forms::TransmitSearchPanel>(rig.context());
        panel->setCandidates(SearchSource::Factory, rig.candidates());
        panel->refreshCandidates();
        panel->show();
        ASSERT_EQ(panel->resultList()->count(), 10);
    }
    void TearDown() override { panel.reset(); }

    QPushButton* button(const char* name) { return panel->findChild<QPushButton*>(name); }
    // Clicks the picture at key 0's position, which sends the current candidate's Power code.
    void pressPower() {
        const KeyPoint at = panel->model().picture().keyPosition(0);
        QTest::mouseClick(panel->picture(), Qt::LeftButton, {}, QPoint(at.x, at.y));
    }
    // Candidate n's Power must read back as the NEC format with the values n, 0, n+16; candidate 3
    // gives 3, 0, 19.
    void expectPowerOf(std::int32_t candidate) {
        const engine::RecognitionResults back = decodePacket(rig, rig.lastPacket());
        ASSERT_FALSE(back.empty()) << candidate;
        EXPECT_EQ(back[0].libIndex, rig.necIndex) << candidate;
        EXPECT_EQ(valuesOf(back[0]), (std::vector<std::int64_t>{candidate, 0, candidate + 16})) << candidate;
    }
    // Twenty passes of the event loop let queued events run, so a send that is still pending shows
    // up before the count is checked.
    void settle() {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

    SearchRig rig;
    std::unique_ptr<forms::TransmitSearchPanel> panel;
};

TEST_F(TransmitPanelTest, TenCandidatesReachTheProgrammerInListOrder) {
    const std::int64_t before = rig.packetCount();
    // One click sends exactly one packet, carrying candidate 0.
    pressPower();
    ASSERT_EQ(rig.packetCount(), before + 1);
    expectPowerOf(0);
    for (std::int32_t i = 1; i < 10; ++i) {
        // Each press of Button2 moves to the next row and sends it. After row 9 the button is
        // disabled.
        QTest::mouseClick(button("Button2"), Qt::LeftButton);
        ASSERT_EQ(rig.packetCount(), before + 1 + i) << i;
        expectPowerOf(i);
        EXPECT_EQ(panel->resultList()->currentRow(), i);
    }
    EXPECT_FALSE(button("Button2")->isEnabled());
    EXPECT_TRUE(rig.prompts.shown.empty());
}

TEST_F(TransmitPanelTest, AnAutomaticRunSendsEveryLaterCandidateAndStopsAtTheEnd) {
    // With no interval, a run that starts on row 2 with key 0 active sends rows 3 to 9: seven
    // packets, the last one carrying candidate 9.
    panel->setStepIntervalMs(0);
    panel->resultList()->setCurrentRow(2);
    panel->model().picture().setActive(0);
    const std::int64_t before = rig.packetCount();
    QTest::mouseClick(button("Button4"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->autoRunning(); }, 60000));
    EXPECT_EQ(rig.packetCount(), before + 7);
    expectPowerOf(9);
    EXPECT_TRUE(button("Button4")->isEnabled() == false); // at the last line
    EXPECT_TRUE(panel->resultList()->isEnabled());
}

TEST_F(TransmitPanelTest, NothingIsSentAfterStopReturns) {
    panel->setStepIntervalMs(0);
    panel->model().picture().setActive(0);
    const std::int64_t before = rig.packetCount();
    panel->startAuto(); // the first step goes at once
    ASSERT_EQ(rig.packetCount(), before + 1);
    EXPECT_TRUE(panel->autoRunning());
    // After stop returns, letting the event loop run sends nothing more.
    panel->stop();
    settle();
    EXPECT_EQ(rig.packetCount(), before + 1);
    EXPECT_FALSE(panel->autoRunning());
    // Closing the chooser stops a run as well.
    panel->startAuto();
    // Closing the code list also ends the run, so only that run's immediate first step is counted.
    panel->codeListClosed();
    settle();
    EXPECT_EQ(rig.packetCount(), before + 2);
}

TEST_F(TransmitPanelTest, ASendTheProgrammerDoesNotTakeIsReportedAndEndsTheRun) {
    panel->setStepIntervalMs(0);
    panel->model().picture().setActive(0);
    // The simulator's drop command makes the programmer refuse sends. The run's first send, at row
    // 1 after the current row 0, fails and shows messages 9 and 221 in one prompt.
    ASSERT_EQ(rig.sim.Command("drop 1000"), "ok");
    panel->startAuto();
    settle();
    EXPECT_FALSE(panel->autoRunning());
    ASSERT_EQ(rig.prompts.messages().size(), 1u);
    EXPECT_EQ(rig.prompts.shown[0].caption, core::GetLangMessage(rig.core, 9));
    EXPECT_EQ(rig.prompts.shown[0].text, core::GetLangMessage(rig.core, 221));
    EXPECT_EQ(panel->resultList()->currentRow(), 1); // the candidate that failed stays selected
}

TEST_F(TransmitPanelTest, WithoutTheProgrammerTheUserIsToldAndNothingRuns) {
    // unplug takes the programmer away, and the wait of up to 30 s lets the link notice.
    ASSERT_EQ(rig.sim.Command("unplug"), "ok");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.link->Connected(); }, 30000));
    // The key press and the attempted run each show message 6, and no run starts.
    pressPower();
    panel->startAuto();
    ASSERT_EQ(rig.prompts.messages().size(), 2u);
    EXPECT_EQ(rig.prompts.shown[0].text, core::GetLangMessage(rig.core, 6));
    EXPECT_EQ(rig.prompts.shown[1].text, core::GetLangMessage(rig.core, 6));
    EXPECT_FALSE(panel->autoRunning());
}

} // namespace
} // namespace ir::library

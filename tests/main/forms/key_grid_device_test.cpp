// The key grids against the simulated programmer, through the real main window: learning keys
// into rows (a recognised code and a raw wave), one grid learning at a time, test sends of the
// learned rows, the learning memory written and read back, and the work mode.

#include "AppCopy.h"
#include "EventSpin.h"
#include "FakePrompts.h"
#include "FindChild.h"
#include "SimDriving.h"
#include "TestRun.h"
#include "core/DecodeRetries.h"
#include "core/LanguageTexts.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "core/TextIds.h"
#include "core/forms/WaitDialog.h"
#include "device/bridge/DeviceLinkBridge.h"
#include "device/image/KeyCodeReader.h"
#include "device/image/SingleKeyPacket.h"
#include "device/link/DeviceManager.h"
#include "device/transfer/TransferState.h"
#include "engine/EngineState.h"
#include "fixtures/CodeKeyFill.h"
#include "main/controllers/ReadProgram.h"
#include "main/controllers/TransferChain.h"
#include "main/forms/KeyGridWidget.h"
#include "main/forms/MainWindow.h"
#include "main/forms/WorkModeDialog.h"
#include "main/models/KeyTestSend.h"
#include "sim_support/SimProcess.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ir::main;
using namespace ir::main::grid;
using ir::main::forms::KeyGridWidget;
using ir::main::forms::MainWindow;
using ir::main::forms::WorkModeDialog;

using ir::main::test::EncodedWave;
using ir::main::test::SendLearnedWave;
using ir::main::test::SimField;
using ir::main::test::SpinUntil;

namespace {

constexpr std::int64_t kDuo2 = 0x0102; // two tabs of four slots, learnable keys below
constexpr std::int32_t kDevice = 4;    // a HID programmer that learns, sends and cancels learning

// The wave a single-key packet makes the programmer send (us, spaces negative): the body's
// template and the key's bytes.
ir::engine::Int32List PacketWave(const std::string& hex, std::int32_t& carrierHz) {
    ir::engine::ByteArray p;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        p.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    if (p.size() < ir::device::kSingleKeyHeadSize + 9) return {};
    const std::span<const std::uint8_t> body(p.data() + ir::device::kSingleKeyHeadSize,
                                             p.size() - ir::device::kSingleKeyHeadSize);
    const std::size_t k = body[1] | (body[2] << 8);
    const std::size_t templateAt = body[4] | (body[5] << 8);
    const std::size_t templateLength = body[templateAt] + 1u;
    const std::size_t n = body[k + 4];
    if (k + 5 + n > body.size()) return {};
    const ir::device::KeyCodeWave wave =
        ir::device::KeyCodeToWave(body.subspan(k + 5, n), body.subspan(templateAt + 1, templateLength - 1));
    carrierHz = wave.carrierHz;
    return wave.waveUs;
}

std::string Hex(const ir::engine::ByteArray& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

class KeyGridDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim_.Start(
            100, 1.0, {"--hid", std::to_string(kDevice), "--chip", "09090000", "--report-length", "65"},
            error))
            << error;
        ir::main::test::LoadRun(run_.context(), app_.path());
        ir::main::test::InstallSimProgrammer(run_.context(), sim_);
        prompts_.standingAnswer = ir::core::forms::PromptAnswer::Yes;
        window_ = std::make_unique<MainWindow>(run_.context(), run_.devices(), &prompts_);
        // The model's device type lets the programmer in.
        ASSERT_TRUE(window_->selectModel(kDuo2, true, false)) << window_->lastLoadError();
        ASSERT_TRUE(SpinUntil([this] { return run_.devices().manager().Connected(); }));
        ASSERT_EQ(run_.devices().manager().DeviceIndex(), kDevice);
        window_->selectModel(kDuo2, false, false);
        for (KeyGridWidget* grid : {upper(), lower()}) {
            grid->setAdminMode(true);
        }
    }
    void TearDown() override {
        window_.reset();
        run_.end();
    }
    KeyGridWidget* upper() const { return window_->upperGrid(); }
    KeyGridWidget* lower() const { return window_->lowerGrid(); }
    ir::core::Project& project() const { return run_.context().project().CurrCodeInfo; }
    std::string text(std::int32_t n) const { return ir::core::GetLangMessage(run_.context().core(), n); }
    QAction* act(KeyGridWidget* grid, const char* name) const {
        return grid->findChild<QAction*>(QLatin1String(name));
    }
    std::string lastPacket() {
        const std::string answer = sim_.Command("packet");
        return answer.size() > 3 ? answer.substr(3) : std::string();
    }

    ir::device::testing::SimProcess sim_;
    ir::main::test::TestRun run_;
    ir::main::test::AppCopy app_;
    ir::fakes::FakePrompts prompts_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::string> messages() const { return prompts_.messages(); }
};

TEST_F(KeyGridDeviceTest, LearnedKeysFillTheRowsAndSendAsTheyWereLearned) {
    upper()->setCurrentRow(0);
    act(upper(), "actLearned")->trigger();
    ASSERT_TRUE(upper()->nearLearning());
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; })) << sim_.Command("status");
    // The other grid refuses learning and the device actions while this one learns.
    EXPECT_TRUE(lower()->peerLearning());
    EXPECT_FALSE(act(lower(), "actLearned")->isEnabled());
    lower()->testSend(0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], text(53));

    // A wave the library knows becomes a protocol row; the row moves on.
    SendLearnedWave(sim_, 38000, EncodedWave(run_.context().engine(), "PID0051", {0x12, 0x34, 0x56}));
    ASSERT_TRUE(SpinUntil([&] { return !upper()->model().cellText(0, kProtocol).isEmpty(); }));
    const std::int32_t k0 = upper()->model().rowKeys()[0];
    const ir::core::SlotKey learned = project().SlotKeys[0][static_cast<std::size_t>(k0)];
    EXPECT_EQ(upper()->model().cellText(0, kProtocol), "PID0051");
    EXPECT_EQ(learned.Params[0], 0x12);
    EXPECT_EQ(learned.Params[1], 0x34);
    EXPECT_EQ(learned.Params[2], 0x56);
    EXPECT_EQ(learned.Source, upper()->model().cellText(0, kKeyName).toStdString() + "(learned)");
    EXPECT_EQ(upper()->currentRow(), 1);
    EXPECT_EQ(project().Brand[0], "Learned");
    EXPECT_EQ(project().SlotState[0], ir::core::kSlotEdited);

    // A wave nothing recognises stays raw.
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "1"; }));
    const ir::engine::Int32List odd = {3100, 1300, 410, 2700, 1900, 620, 410, 410, 2300, 800, 410, 5100, 700};
    SendLearnedWave(sim_, 36000, odd);
    ASSERT_TRUE(SpinUntil([&] { return !upper()->model().cellText(1, kProtocol).isEmpty(); }));
    EXPECT_EQ(upper()->model().cellText(1, kProtocol), kRawId);
    const std::int32_t k1 = upper()->model().rowKeys()[1];
    EXPECT_EQ(project().SlotKeys[0][static_cast<std::size_t>(k1)].LibIndex, -1);
    EXPECT_FALSE(project().SlotWaves[0][static_cast<std::size_t>(k1)].durations01us.empty());
    EXPECT_EQ(upper()->currentRow(), 2);

    // Learning off: the other grid may learn again.
    act(upper(), "actLearned")->trigger();
    EXPECT_FALSE(upper()->nearLearning());
    EXPECT_FALSE(lower()->peerLearning());
    EXPECT_TRUE(act(lower(), "actLearned")->isEnabled());
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "0"; }));

    // Each learned row is sent as the packet of its code, under the wait window.
    ir::core::forms::resetWaitWindow();
    for (int row : {0, 1}) {
        const std::int32_t k = upper()->model().rowKeys()[static_cast<std::size_t>(row)];
        ir::core::Project copy = project();
        const TestSendPlan plan = planTestSend(copy, 0, k, run_.context().engine(), kDevice);
        ASSERT_EQ(plan.errorText, 0) << row;
        ASSERT_EQ(plan.packets.size(), 1u) << row;
        prompts_.clear();
        upper()->testSend(row);
        ASSERT_TRUE(SpinUntil([&] { return !upper()->testSending(); })) << row;
        EXPECT_TRUE(messages().empty()) << row << ": " << (messages().empty() ? "" : messages()[0]);
        EXPECT_EQ(lastPacket(), Hex(plan.packets[0])) << row;
        ASSERT_NE(ir::core::forms::waitWindow(), nullptr);
        EXPECT_EQ(
            ir::fakes::findChildNamed<QLabel>(ir::core::forms::waitWindow(), "Label1")->text().toStdString(),
            text(78));
        EXPECT_FALSE(ir::core::forms::waitWindow()->isVisible());
    }
    // What the programmer received for the recognised row is that code again.
    upper()->testSend(0);
    ASSERT_TRUE(SpinUntil([&] { return !upper()->testSending(); }));
    std::int32_t carrierHz = 0;
    const ir::engine::Int32List sentUs = PacketWave(lastPacket(), carrierHz);
    ASSERT_FALSE(sentUs.empty());
    ir::engine::Int32List sent01us;
    // Runs of marks or of spaces are one duration on the air.
    for (std::int32_t d : sentUs) {
        if (!sent01us.empty() && (sent01us.back() < 0) == (d < 0))
            sent01us.back() += 10 * d;
        else
            sent01us.push_back(10 * d);
    }
    ir::engine::EngineState& engine = run_.context().engine();
    const auto results =
        ir::core::DecodeWaveWithRetries(engine.ProtocolLib, engine.IRDecoder, sent01us, carrierHz, true,
                                        run_.context().core(), run_.context().reporter());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].libIndex, learned.LibIndex);
    std::vector<std::int64_t> values;
    for (const auto& p : results[0].parameters)
        if (!p.toggle) values.push_back(p.value);
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values[0], 0x12);
    EXPECT_EQ(values[1], 0x34);
    EXPECT_EQ(values[2], 0x56);

    // A send the programmer does not answer is reported, not taken for sent.
    ASSERT_EQ(sim_.Command("drop 20"), "ok");
    prompts_.clear();
    upper()->testSend(0);
    ASSERT_TRUE(SpinUntil([&] { return !upper()->testSending(); }));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], text(246));

    // While a send is on its way, Read and learning are refused: either would talk to the
    // programmer between the send's packets.
    ASSERT_EQ(sim_.Command("drop 20"), "ok");
    upper()->testSend(0);
    ASSERT_TRUE(upper()->testSending());
    // A transfer dialog the Read opened by mistake is closed again; the timer ends with the test.
    bool dialogOpened = false;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogOpened = true;
            modal->close();
        }
    });
    closer.start(1500);
    window_->readProgram().readOrProgram(ir::device::TransferOperation::ReadBack);
    EXPECT_FALSE(dialogOpened) << "the Read's transfer dialog opened during the send";
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), text(ir::core::msg::kTestSendOnItsWay));
    act(upper(), "actLearned")->trigger();
    EXPECT_FALSE(act(upper(), "actLearned")->isChecked());
    ASSERT_TRUE(SpinUntil([&] { return !upper()->testSending(); }));
}

// Learning ended from outside the button (before the code chooser opens) frees the other grid too.
TEST_F(KeyGridDeviceTest, EndingLearningAlwaysFreesTheOtherGrid) {
    act(upper(), "actLearned")->trigger();
    ASSERT_TRUE(upper()->nearLearning());
    ASSERT_TRUE(lower()->peerLearning());
    upper()->endLearning(false);
    EXPECT_FALSE(upper()->nearLearning());
    EXPECT_FALSE(lower()->peerLearning());
    ASSERT_TRUE(SpinUntil([&] { return SimField(sim_, "learning") == "0"; }));
    act(lower(), "actLearned")->trigger();
    EXPECT_TRUE(lower()->nearLearning());
    EXPECT_TRUE(upper()->peerLearning());
    EXPECT_TRUE(messages().empty());
}

TEST_F(KeyGridDeviceTest, TheLearningMemoryIsWrittenAndReadBack) {
    lower()->typeCode(QStringLiteral("kxqm"));
    // The learning memory holds the learnable keys: the lower grid's rows.
    const std::vector<std::int32_t> rows = lower()->model().rowKeys();
    ASSERT_FALSE(rows.empty());
    const auto before = project().SlotKeys[1];
    const std::string address = std::to_string(run_.context().core().LearnBaseAddress);
    const auto memoryBefore = sim_.Command("peek " + address + " 64");
    lower()->writeLearningMemory();
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_NE(sim_.Command("peek " + address + " 64"), memoryBefore);

    ir::core::ClearSlot(project(), 1, true);
    lower()->pageToGrid();
    ASSERT_EQ(ir::core::CountSlotKeys(project(), 1), 0);
    lower()->readLearningMemory();
    // Codes read from the learning memory have no code number to show.
    EXPECT_EQ(lower()->codeText(), QString());
    for (std::int32_t k : rows) {
        const ir::core::SlotKey& read = project().SlotKeys[1][static_cast<std::size_t>(k)];
        EXPECT_EQ(read.LibIndex, before[static_cast<std::size_t>(k)].LibIndex) << k;
        EXPECT_EQ(read.Params, before[static_cast<std::size_t>(k)].Params) << k;
    }
    EXPECT_EQ(lower()->model().cellText(0, kProtocol), "PID0051");
    EXPECT_EQ(project().HistoryMark, -1);
}

TEST_F(KeyGridDeviceTest, TheWorkModeIsWrittenAndShown) {
    // The work-mode transfers run through a chain of their own, as the window's grids run theirs.
    ir::main::controllers::TransferChain chain(run_.context(), run_.devices(), window_.get(), {});
    auto runner = [&chain](ir::device::TransferRequest request) {
        return chain.runOnce(std::move(request)).done;
    };
    WorkModeDialog dialog(run_.context().project().CurrCodeInfo, run_.context().transfer(),
                          run_.devices().bridge().link(), 1, runner);
    dialog.choose(1);
    ASSERT_TRUE(dialog.writeMode());
    // Tab 0 of a model of four slots is mode byte 2.
    EXPECT_EQ(sim_.Command("peek 10 1"), "ok E1");
    lower()->showWorkModeLabel();
    EXPECT_EQ(lower()->workModeText().toStdString(), text(203));
    dialog.choose(0);
    ASSERT_TRUE(dialog.writeMode());
    EXPECT_EQ(sim_.Command("peek 10 1"), "ok D2");
    ASSERT_TRUE(dialog.readMode());
    EXPECT_EQ(dialog.chosenItem(), 0);

    // A tab whose mode byte the device lacks is refused, nothing written.
    ir::fakes::FakePrompts refused;
    WorkModeDialog beyond(run_.context().project().CurrCodeInfo, run_.context().transfer(),
                          run_.devices().bridge().link(), 5, runner);
    beyond.setPrompts(refused);
    const std::string bytes = sim_.Command("peek 8 4");
    beyond.choose(1);
    EXPECT_FALSE(beyond.writeMode());
    EXPECT_EQ(refused.messages().size(), 1u);
    EXPECT_EQ(sim_.Command("peek 8 4"), bytes);
}

// A Program sets every learning block to program + program: the learning grid's label says so
// at once, not only after the next tab change.
TEST_F(KeyGridDeviceTest, AProgramShowsTheWorkModeItSet) {
    // The work-mode transfers run through a chain of their own, as the window's grids run theirs.
    ir::main::controllers::TransferChain chain(run_.context(), run_.devices(), window_.get(), {});
    auto runner = [&chain](ir::device::TransferRequest request) {
        return chain.runOnce(std::move(request)).done;
    };
    WorkModeDialog dialog(run_.context().project().CurrCodeInfo, run_.context().transfer(),
                          run_.devices().bridge().link(), 1, runner);
    dialog.choose(1);
    ASSERT_TRUE(dialog.writeMode());
    lower()->showWorkModeLabel();
    ASSERT_EQ(lower()->workModeText().toStdString(), text(203));

    ASSERT_TRUE(ir::fixtures::FillEveryCodeKey(project(), run_.context().engine().ProtocolLib));
    window_->selectModel(kDuo2, false, false); // the grids show the codes they write back
    window_->readProgram().readOrProgram(ir::device::TransferOperation::Program);
    EXPECT_EQ(sim_.Command("peek 10 1"), "ok D2");
    EXPECT_EQ(lower()->workModeText().toStdString(), text(202));
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

} // namespace

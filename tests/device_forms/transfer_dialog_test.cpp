// The transfer dialog offscreen against a small scripted remote: a read-back that comes out as the
// read bytes, waiting for a device, the error-code line and Cancel.

#include "device/forms/TransferDialog.h"
#include "device/image/DeviceHeaderBlock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <array>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>

namespace ir::device {
namespace {

// Answers identify (chip type 3) and word reads from its memory; the first identify reply can be
// replaced by a bad one, after which it stays silent.
class SmallRemote : public ProgrammerLink {
  public:
    // Only sets the link's connected state; Change below is the call that fires a change notice,
    // which the bridge's listeners or a running dialog may hear.
    void Plug(bool connected) { SetConnected(connected); }
    void Change(bool connected) { FireChange(connected); }

    // Reports shorter than 9 bytes, reports with 0xBE as the command byte, and every report after
    // the remote has gone silent are accepted with nothing queued, so the next ReadReport times
    // out.
    bool WriteReport(const ByteArray& report) noexcept override {
        std::lock_guard lock(mutex_);
        if (report.size() < 9 || report[1] == 0xBE || silent) return true;
        ByteArray reply;
        // Bytes 1 to 3 of BB FF EE make an identify. Once badIdentify is set, it is queued once in
        // place of the real reply and the remote then stays silent for good, so a transfer that
        // started can end only through Cancel.
        if (report[1] == 0xBB && report[2] == 0xFF && report[3] == 0xEE) {
            if (!badIdentify.empty()) {
                pending_.push_back(badIdentify);
                silent = true;
                return true;
            }
            reply = {0x00, 0xBB, 0x2E, 0x00, 0x09, 0x09, 0x00, 0x00, 0x00};
        } else if (report[1] == 0xBB) {
            // Word read: the address is little-endian in bytes 2 and 3, and the four bytes come
            // from memory with the index masked to 0xFFF, so reads near the end wrap into the 4
            // KiB array rather than running past it.
            const std::size_t address = report[2] | (report[3] << 8);
            reply = {0x00, 0xBB, report[2], report[3], 0, 0, 0, 0, 0};
            for (std::size_t b = 0; b < 4; ++b)
                reply[4 + b] = memory[(address + b) & 0xFFF];
        } else {
            return true;
        }
        // Byte 8 is the low byte of the sum of bytes 1 to 7; for the identify reply,
        // 0xBB+0x2E+0x09+0x09 = 0xFB.
        std::uint32_t sum = 0;
        for (std::size_t i = 1; i <= 7; ++i)
            sum += reply[i];
        reply[8] = static_cast<std::uint8_t>(sum);
        pending_.push_back(reply);
        return true;
    }
    // Replies come out in the order the writes queued them. With none pending, the call sleeps the
    // whole timeout outside the lock and returns false, so a silent remote makes each read cost
    // its full timeout.
    bool ReadReport(ByteArray& reply, std::int32_t timeoutMs) noexcept override {
        {
            std::lock_guard lock(mutex_);
            if (!pending_.empty()) {
                reply = pending_.front();
                pending_.pop_front();
                return true;
            }
        }
        QThread::msleep(static_cast<unsigned long>(timeoutMs));
        return false;
    }

    // Remote memory: PutRemote fills block modes at 8 to 11 and the config block from 12; every
    // other byte reads as zero.
    std::array<std::uint8_t, 0x1000> memory{};
    // Left empty, identify gets the normal reply.
    ByteArray badIdentify;
    std::atomic<bool> silent{false};

  private:
    std::mutex mutex_;
    // One reply per answered write, guarded by mutex_.
    std::deque<ByteArray> pending_;
};

// Model 0x0102 (or another) with a valid header, block modes all D2 and no name or key area to read.
void PutRemote(SmallRemote& remote, std::uint16_t modelId = 0x0102) {
    // For 0x0102, the block starts 02 01 FD FE: the id low byte first, then the complement of each
    // byte. The ReadBack test checks the first two of these.
    const auto low = static_cast<std::uint8_t>(modelId & 0xFF);
    const auto high = static_cast<std::uint8_t>(modelId >> 8);
    std::array<std::uint8_t, kConfigBlockSize> block{low, high, static_cast<std::uint8_t>(~low),
                                                     static_cast<std::uint8_t>(~high)};
    // The span points into block, so the checksum has to be set before the block is copied into
    // memory.
    std::span<std::uint8_t> header(block.data() + 4, kDeviceHeaderSize);
    header[kHeaderZero] = 1; // no key area
    SetDeviceHeaderChecksum(header);
    std::copy(block.begin(), block.end(), remote.memory.begin() + 12);
    for (std::size_t i = 8; i < 12; ++i)
        remote.memory[i] = 0xD2;
}

// Only 0x0102 gets a model name, and text n comes back as "T" followed by n, so a test can tell
// which text a label or box took from its number.
TransferDialog::Hooks MakeHooks() {
    TransferDialog::Hooks hooks;
    hooks.settings = [] {
        TransferSettings s;
        s.modelName = [](std::int64_t id) { return id == 0x0102 ? std::string("RC-102") : std::string(); };
        return s;
    };
    hooks.loadModel = [](std::int32_t) { return TransferModelFacts{}; };
    hooks.text = [](std::int32_t n) { return "T" + std::to_string(n); };
    return hooks;
}

// Serves events until done() holds or a long while has passed.
bool SpinUntil(const std::function<bool()>& done) {
    // The 5 ms sleep after each round of events gives the transfer's thread time to run. A false
    // return makes the ASSERT fail instead of the test hanging.
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QString LabelText(QDialog& dialog, const char* name) {
    return dialog.findChild<QLabel*>(name)->text();
}

TEST(TransferDialogRun, ReadBackComesOutWithTheBytesRead) {
    SmallRemote remote;
    remote.Plug(true);
    PutRemote(remote);
    TransferState pub;
    DeviceLinkBridge bridge(remote);
    TransferDialog dialog(bridge, pub, MakeHooks());
    EXPECT_EQ(dialog.objectName(), "frmDownProc");
    dialog.setRequest({TransferOperation::ReadBack, {0x55, 0x66}, {}});
    dialog.open();
    // The dialog closes on its own once the read ends.
    ASSERT_TRUE(SpinUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isRunning());
    const ByteArray read = dialog.outcome().readBytes;
    ASSERT_EQ(read.size(), kConfigBlockSize);
    EXPECT_EQ(read[0], 0x02);
    EXPECT_EQ(read[1], 0x01);
    // Bytes 0 and 1 of the read are the model id as PutRemote placed it at memory address 12.
    EXPECT_EQ(LabelText(dialog, "Label3"), "T66");
    EXPECT_EQ(dialog.animatorIndex(), 3);
}

TEST(TransferDialogRun, WaitsForADeviceThenRuns) {
    SmallRemote remote;
    PutRemote(remote);
    TransferState pub;
    DeviceLinkBridge bridge(remote);
    TransferDialog dialog(bridge, pub, MakeHooks());
    dialog.setRequest({TransferOperation::ReadModeBytes, {0x55, 0x66}, {}});
    dialog.open();
    EXPECT_EQ(LabelText(dialog, "Label4"), "T6");
    EXPECT_EQ(dialog.animatorIndex(), 0);
    // The remote is not plugged in yet, so for 400 ms the dialog has to stay waiting without
    // starting the transfer.
    QDeadlineTimer settle(400);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(dialog.isRunning());
    remote.Plug(true);
    ASSERT_TRUE(SpinUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.outcome().done);
    EXPECT_TRUE(dialog.outcome().readBytes.empty()); // only reads back bring an image
}

TEST(TransferDialogRun, ShowsTheErrorCodeOfABadReplyAndCancelStopsTheThread) {
    SmallRemote remote;
    remote.Plug(true);
    // Bytes 1 to 3 sum to 0x17 while byte 8 holds 0, so the checksum does not match.
    remote.badIdentify = {0x00, 0x0B, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}; // wrong sum
    TransferState pub;
    DeviceLinkBridge bridge(remote);
    TransferDialog dialog(bridge, pub, MakeHooks());
    dialog.setRequest({TransferOperation::Program, {0x55, 0x66}, {}});
    dialog.open();
    ASSERT_TRUE(SpinUntil([&] { return LabelText(dialog, "Label3").startsWith("Error"); }));
    // The label shows bytes 1 to 3 of the bad reply in hex, each followed by a space.
    EXPECT_EQ(LabelText(dialog, "Label3"), "Error Code:0B 0B 01 ");
    EXPECT_TRUE(dialog.isRunning());
    dialog.findChild<QPushButton*>("Button1")->click(); // the device never answers again
    EXPECT_FALSE(dialog.isRunning());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.outcome().done);
    EXPECT_FALSE(dialog.outcome().failed);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(TransferDialogRun, ConnectionChangesAreHeardByNobodyElseWhileTheTransferRuns) {
    SmallRemote remote;
    remote.Plug(true);
    remote.badIdentify = {0x00, 0x0B, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}; // keeps it running
    TransferState pub;
    DeviceLinkBridge bridge(remote);
    std::vector<bool> heard;
    QObject::connect(&bridge, &DeviceLinkBridge::connectionChanged, [&heard](bool c) { heard.push_back(c); });
    TransferDialog dialog(bridge, pub, MakeHooks());
    dialog.setRequest({TransferOperation::Program, {0x55, 0x66}, {}});
    dialog.open();
    ASSERT_TRUE(SpinUntil([&] { return dialog.isRunning(); }));
    // This change comes while the dialog's transfer runs, so no other listener of the bridge may
    // hear it.
    remote.Change(false);
    QDeadlineTimer settle(200);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(heard.empty());

    dialog.findChild<QPushButton*>("Button1")->click();
    ASSERT_FALSE(dialog.isRunning());
    // After Cancel, a change reaches the bridge's own listeners again.
    remote.Change(true);
    ASSERT_TRUE(SpinUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<bool>{true});
}

// Every exchange reports progress; the bar takes a new value only now and then. The GUI thread is
// kept busy while the whole Read runs, so every report waits in the queue at once.
TEST(TransferDialogRun, TheBarFollowsTheExchangesAtItsOwnPace) {
    SmallRemote remote;
    remote.Plug(true);
    PutRemote(remote);
    TransferState pub;
    DeviceLinkBridge bridge(remote);
    TransferDialog dialog(bridge, pub, MakeHooks());
    auto* bar = dialog.findChild<QProgressBar*>("ProgressBar1");
    ASSERT_NE(bar, nullptr);
    dialog.setRequest({TransferOperation::ReadBack, {0x55, 0x66}, {}});
    dialog.open();
    ASSERT_TRUE(SpinUntil([&] { return dialog.isRunning(); }));
    int changes = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, [&changes] { ++changes; });
    // Blocking the GUI thread here lets the whole Read finish, so every progress report is queued
    // before the bar sees any of them.
    QThread::msleep(1500);
    ASSERT_TRUE(SpinUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_LE(changes, 3);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// A Read the remote's model stops: the box names the model id found, the bar shows no share of
// the work done and the dialog keeps the reason for the window's status bar.
TEST(TransferDialogRun, AFailedReadKeepsItsReasonAndAnEmptyBar) {
    SmallRemote remote;
    remote.Plug(true);
    // The remote reports a model id that modelName does not name, so the Read has to stop.
    PutRemote(remote, 0x0777);
    TransferState pub;
    DeviceLinkBridge bridge(remote);
    TransferDialog::Hooks hooks = MakeHooks();
    hooks.settings = [] {
        TransferSettings s;
        s.modelName = [](std::int64_t id) { return id == 0x0102 ? std::string("RC-102") : std::string(); };
        // The first argument is appended to the text, so the box shows which model id was found.
        s.text = [](std::int32_t n, const std::vector<std::string>& args) {
            return "T" + std::to_string(n) + (args.empty() ? "" : ":" + args[0]);
        };
        return s;
    };
    TransferDialog dialog(bridge, pub, std::move(hooks));
    auto* bar = dialog.findChild<QProgressBar*>("ProgressBar1");
    QString boxText;
    int barUnderBox = -1;
    QTimer closer;
    // Every 10 ms, accepts any modal message box, keeping its text and the bar's value at that
    // moment.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        boxText = box->text();
        barUnderBox = bar->value();
        box->accept();
    });
    closer.start(10);
    dialog.setRequest({TransferOperation::ReadBack, {0x55, 0x66}, {}});
    dialog.open();
    ASSERT_TRUE(SpinUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(boxText, "T361:0777");
    EXPECT_EQ(barUnderBox, 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(dialog.outcome().failed);
    EXPECT_EQ(dialog.outcome().reason, "T361:0777");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace ir::device

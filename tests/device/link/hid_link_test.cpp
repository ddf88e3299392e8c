// The HID link and its listener against scripted HID interfaces: which interface detection opens,
// when OnChange fires, the reports learning and long packets become, and what the listener does
// with uploads and acknowledgements in virtual time (see HidTestDoubles.h).
#include "HidTestDoubles.h"
#include "SerialTestDoubles.h"
#include "device/link/DeviceManager.h"
#include "device/link/DeviceReports.h"
#include "device/link/ProductTable.h"
#include "device/link/SerialFrames.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace ir::device {
namespace {

using engine::Int32List;
using testing::FakeHid;
using testing::FakeHidBackend;
using testing::Hex;
using testing::HorizonClock;
using testing::ToHex;

// Waits in real time for something another thread does; false after a generous limit.
bool WaitUntil(const std::function<bool()>& done) {
    // The limit is real steady-clock time, separate from the link's virtual clock, so a listener
    // that never reaches its horizon fails the test after ten seconds instead of hanging it.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Skips the report's first byte (the 00 report ID in every write the fake records) and renders the
// next count bytes as hex; for "00 AA F0 FF 00 …" and count 3 it gives "AA F0 FF". The report must
// hold at least 1 + count bytes.
std::string Payload(const ByteArray& report, std::size_t count) {
    return ToHex(ByteArray(report.begin() + 1, report.begin() + static_cast<std::ptrdiff_t>(1 + count)));
}

// Each test adds its fake interfaces first and then calls MakeLink, which hands the current device
// list to the fake backend; a later MakeLink replaces the link and destroys the previous one.
class HidLinkTest : public ::testing::Test {
  protected:
    // 65 is the report length the backend reports for the interface, one ID byte plus 64 payload
    // bytes; a smaller value makes the link refuse or cut reports that do not fit.
    std::shared_ptr<FakeHid> AddDevice(std::string product, std::string instance, std::int32_t length = 65) {
        devices.push_back(std::make_shared<FakeHid>(*clock, std::move(product), std::move(instance), length));
        return devices.back();
    }

    // No serial transport unless one is passed in. Device watching is off, so detection happens
    // only when the test calls SetWorkModeDevices, RedetectDevice or FindHidDevice.
    void MakeLink(std::unique_ptr<SerialTransport> serialPort = nullptr) {
        HidLinkParts parts;
        parts.hid = std::make_unique<FakeHidBackend>(devices);
        parts.serialPort = std::move(serialPort);
        parts.serialPorts = [] { return std::vector<std::string>{"/dev/ttyUSB0"}; };
        parts.clock = clock;
        parts.watchDevices = false;
        link = std::make_unique<DeviceManager>(std::move(parts));
        // Every connected flag is recorded in order, so tests can assert the exact sequence of
        // OnChange calls, not just the final state.
        link->SetOnChange([this](bool connected) { changes.push_back(connected); });
        // OnLearned can run on the listener thread, so the list is guarded, and the virtual time
        // of each hand-over is kept for the timing checks.
        link->SetOnLearned([this](const Int32List& durations, std::int32_t carrierHz) {
            std::lock_guard lock(learnedMutex);
            learned.push_back({durations, carrierHz});
            learnedAtMs.push_back(clock->NowMs());
        });
    }

    // One device of the given index, connected.
    std::shared_ptr<FakeHid> Connect(std::int32_t index, std::int32_t length = 65) {
        // The product string comes from HidProductName, so detection maps it back to this index;
        // work mode 0xFF accepts it whatever the index.
        auto device = AddDevice(std::string(HidProductName(index)), "dev", length);
        MakeLink();
        link->SetWorkModeDevices(0xFF);
        EXPECT_TRUE(link->Connected());
        EXPECT_EQ(link->DeviceIndex(), index);
        return device;
    }

    // Locked because the listener thread may still be appending while the test thread reads.
    std::size_t LearnedCount() {
        std::lock_guard lock(learnedMutex);
        return learned.size();
    }

    // The starting horizon is far enough away that tests which never call SetHorizon do not reach
    // it; the listener tests lower it and wait for PastHorizon. The clock pointer may be aimed at
    // another clock before MakeLink, as the serial fallback test does.
    HorizonClock horizonClock{1000000000};
    LinkClock* clock = &horizonClock;
    std::vector<std::shared_ptr<FakeHid>> devices;
    std::unique_ptr<DeviceManager> link;
    std::vector<bool> changes;
    std::mutex learnedMutex;
    std::vector<LearnedSignal> learned;
    std::vector<std::int64_t> learnedAtMs;
};

TEST_F(HidLinkTest, WorkModeDecidesWhichInterfaceIsOpened) {
    AddDevice("USB Optical Mouse", "mouse");
    AddDevice("hvq 2536 ", "i7"); // index 7, in other case and with a trailing blank
    AddDevice("HVQ TK48", "i3");
    MakeLink();
    link->RedetectDevice();
    EXPECT_FALSE(link->Connected()) << "nothing is accepted before a work mode is chosen";

    struct Case {
        std::uint8_t workMode;
        std::int32_t index;
        const char* devInst;
    };
    // Mode 0 opens i7, mode 1 switches to i3, mode 2 goes back to i7, and mode 9 picks i7 again.
    // Only the first three open a new interface, which is why three true events are expected for
    // four modes. The mouse never matches any entry.
    for (const Case& c : {Case{0, 7, "i7"}, Case{1, 3, "i3"}, Case{2, 7, "i7"}, Case{9, 7, "i7"}}) {
        link->SetWorkModeDevices(c.workMode);
        EXPECT_TRUE(link->Connected()) << int{c.workMode};
        EXPECT_EQ(link->DeviceIndex(), c.index) << int{c.workMode};
        EXPECT_EQ(link->DevInst(), c.devInst) << int{c.workMode};
    }
    EXPECT_EQ(changes, (std::vector<bool>{true, true, true})) << "mode 9 keeps the same interface";
}

TEST_F(HidLinkTest, AnInterfaceMatchesTheHighestEqualEntry) {
    AddDevice("Twin", "t");
    MakeLink();
    // Both index 0 and index 2 carry the product string "Twin"; with both allowed, detection
    // settles on 2.
    link->SetProductList({"Twin", "Other", "Twin"});
    link->SetAllowedSet({0, 1, 2});
    link->RedetectDevice();
    EXPECT_EQ(link->DeviceIndex(), 2);
    // Once index 2 is no longer allowed, the same interface matches index 0. FindHidDevice alone,
    // without RedetectDevice, already sets DeviceIndex.
    link->SetAllowedSet({0, 1});
    std::string devInst;
    std::unique_ptr<HidDevice> handle;
    EXPECT_TRUE(link->FindHidDevice(devInst, handle));
    EXPECT_EQ(link->DeviceIndex(), 0);
}

TEST_F(HidLinkTest, AnInterfaceThatCannotBeOpenedIsSkipped) {
    // Index 7 is preferred in mode 0, as the first test shows; because it cannot be opened,
    // detection moves on to index 0.
    AddDevice("HVQ 2536", "i7")->openable = false;
    AddDevice("HVQ Dalo", "i0");
    MakeLink();
    link->SetWorkModeDevices(0);
    EXPECT_EQ(link->DeviceIndex(), 0);
    EXPECT_EQ(link->DevInst(), "i0");
}

TEST_F(HidLinkTest, OnChangeFiresOnlyWhenTheDeviceChanges) {
    auto device = AddDevice("HVQ Dalo", "i0");
    auto other = AddDevice("HVQ TK48", "i3");
    MakeLink();
    link->SetWorkModeDevices(0);
    ASSERT_EQ(changes, std::vector<bool>{true});

    // Losing an interface the link did not open must not fire OnChange.
    other->present = false; // a change elsewhere leaves the same device present
    link->RedetectDevice();
    EXPECT_EQ(changes, std::vector<bool>{true});

    // Same instance string but a dead handle: re-detection must notice and reopen, so a second
    // true is recorded.
    device->gone = true; // pulled and put back between two looks: same instance, dead handle
    link->RedetectDevice();
    EXPECT_EQ(changes, (std::vector<bool>{true, true}));
    device->gone = false;

    // The mode change disconnects at once. The following re-detection must not fire false again,
    // so the sequence ends with exactly one false.
    link->SetWorkModeDevices(1); // device 0 is not a mode 1 device
    EXPECT_FALSE(link->Connected());
    EXPECT_EQ(link->DevInst(), "");
    link->RedetectDevice();
    EXPECT_EQ(changes, (std::vector<bool>{true, true, false})) << "false fires once";
}

TEST_F(HidLinkTest, FallsBackToTheSerialProgrammerAndBackToTheHidDevice) {
    testing::FakeLinkClock serialClock;
    // The serial port double is driven by this clock, so the link must use it too; it is set
    // before MakeLink reads the pointer.
    clock = &serialClock;
    auto port = std::make_unique<testing::FakeSerialPort>(serialClock);
    // Answers only at 19200 baud, and only when the written bytes end with the kind 101 identify
    // probe; every other write gets nothing. So the serial search finds exactly one combination.
    port->responder = [](const std::string&, std::int32_t baud, const ByteArray& written) {
        const ByteArray probe = Kind101IdentifyProbe();
        const bool isProbe = written.size() >= probe.size() &&
                             std::equal(probe.begin(), probe.end(), written.end() - probe.size());
        using Arrivals = std::vector<testing::FakeSerialPort::Arrival>;
        return baud == 19200 && isProbe ? Arrivals{{1, ByteArray(52, 0x33)}} : Arrivals{};
    };
    auto device = AddDevice("HVQ Dalo", "i0");
    MakeLink(std::move(port));
    link->SetAllowSerial(true);
    link->SetWorkModeDevices(0);
    // With a HID device present, the link uses HID even though serial is allowed.
    ASSERT_EQ(link->Transport(), ProgrammerLink::TransportHid);

    // Without the HID device, re-detection falls back to the serial programmer, which reports
    // index 101 and a 64-byte write length.
    device->present = false;
    link->RedetectDevice();
    EXPECT_EQ(link->Transport(), ProgrammerLink::TransportSerial);
    EXPECT_EQ(link->DeviceIndex(), 101);
    EXPECT_EQ(link->WriteLength(), 64);
    EXPECT_TRUE(link->Connected());

    // HID is chosen again while the serial link still works, and each of the three transport
    // switches fires true.
    device->present = true; // the same HID device, plugged back
    link->RedetectDevice();
    EXPECT_EQ(link->Transport(), ProgrammerLink::TransportHid);
    EXPECT_EQ(link->DeviceIndex(), 0);
    EXPECT_EQ(changes, (std::vector<bool>{true, true, true}));
}

TEST_F(HidLinkTest, SendBufferCutsThePacketIntoFullReportsFilledWithFF) {
    auto device = Connect(2);
    ByteArray packet(100);
    for (std::size_t i = 0; i < packet.size(); ++i)
        packet[i] = static_cast<std::uint8_t>(i);
    // One reply is scheduled, so only the first SendBuffer, which waits for it, can succeed.
    device->Schedule(0, Hex("AA F1 00 64 00 00 00 FF"));
    EXPECT_TRUE(link->SendBuffer(packet));
    const auto writes = device->Writes();
    // 100 bytes need two reports: 64 payload bytes after the ID byte, then the remaining 36 bytes
    // and 28 FF fill bytes.
    ASSERT_EQ(writes.size(), 2u);
    ByteArray first(1, 0x00);
    first.insert(first.end(), packet.begin(), packet.begin() + 64);
    ByteArray second(65, 0xFF);
    second[0] = 0;
    std::copy(packet.begin() + 64, packet.end(), second.begin() + 1);
    EXPECT_EQ(writes[0].report, first);
    EXPECT_EQ(writes[1].report, second) << "36 bytes, then 28 FF";
    EXPECT_FALSE(link->SendBuffer(packet)) << "no reply this time";
}

TEST_F(HidLinkTest, SendBufferToDevice11PutsTheMarkerFirst) {
    // Connecting writes nothing to device 11; the only report below is the one SendBuffer
    // produces.
    auto device = Connect(11);
    ASSERT_TRUE(device->Writes().empty());
    link->SendBuffer(Hex("AA F1 FF 02 00 00 00 00 11 22"));
    const auto writes = device->Writes();
    ASSERT_EQ(writes.size(), 1u);
    // Twenty bytes cover the 8-byte marker, the 10 packet bytes and the first two FF fill bytes.
    EXPECT_EQ(Payload(writes[0].report, 20), "01 23 45 67 89 AB CD EF AA F1 FF 02 00 00 00 00 11 22 FF FF");
}

TEST_F(HidLinkTest, SendBufferOnADisconnectedLinkWritesNothing) {
    MakeLink();
    // No device is connected, so SendBuffer fails without writing.
    EXPECT_FALSE(link->SendBuffer(Hex("AA F1 FF 00 00")));
}

TEST_F(HidLinkTest, LearningReportsOfEachDevice) {
    struct Case {
        std::int32_t index;
        std::int32_t mode;
        const char* start;
        const char* stop;
    };
    for (const Case& c : {
             Case{0, 2, "AA F4 FF 00 00 00 00 00", "FF FF FF FF FF FF FF FF"},
             Case{7, 1, "AA F0 FF 00 00 00 00 00", "FF FF FF FF FF FF FF FF"},
             Case{11, 1, "01 23 45 67 89 AB CD EF 88 B4 00 04 01", "01 23 45 67 89 AB CD EF 88 B4 00 04 00"},
             Case{12, 1, "F1 F2 04 00 B4 01 00 8D", "F1 F2 04 00 B4 00 00 8C"},
         }) {
        // The backend must see only this case's device. Connect then replaces the link left by the
        // previous case.
        devices.clear();
        auto device = Connect(c.index);
        // The mode selects the start report, for example AA F4 for device 0 in mode 2 against AA
        // F0 for device 7 in mode 1.
        link->SetMode(c.mode);
        const std::size_t before = device->Writes().size();
        EXPECT_TRUE(link->StartLearning()) << c.index;
        link->StopLearning();
        const auto writes = device->Writes();
        ASSERT_EQ(writes.size(), before + 2) << c.index;
        // Each hex byte takes three characters except the last; "AA F4 FF 00 00 00 00 00" has 23
        // characters, and 23 / 3 + 1 gives 8 bytes.
        const std::size_t length = std::string(c.start).size() / 3 + 1;
        EXPECT_EQ(Payload(writes[before].report, length), c.start) << c.index;
        EXPECT_EQ(writes[before].report.size(), 65u);
        // Unlike SendBuffer's FF fill, the rest of a learning start report is zeros up to the
        // 65-byte length.
        EXPECT_TRUE(std::all_of(writes[before].report.begin() + static_cast<std::ptrdiff_t>(length + 1),
                                writes[before].report.end(), [](std::uint8_t b) { return b == 0; }));
        EXPECT_EQ(Payload(writes[before + 1].report, std::string(c.stop).size() / 3 + 1), c.stop) << c.index;
    }
}

TEST_F(HidLinkTest, StopLearningIsAnsweredByTheDevice) {
    auto device = Connect(5);
    // StopLearning reports success only when the device replies.
    EXPECT_FALSE(link->StopLearning()) << "no reply";
    // Replies with eight FF bytes only to a report whose first payload byte, after the ID byte, is
    // FF, which device 5's stop report is.
    device->responder = [](const ByteArray& written) {
        return written[1] == 0xFF ? std::vector<ByteArray>{ByteArray(8, 0xFF)} : std::vector<ByteArray>{};
    };
    EXPECT_TRUE(link->StopLearning());
}

TEST_F(HidLinkTest, ChangingTheModeOfDevice11SendsItsSetUpAlsoWhenNotLearning) {
    auto device = Connect(11);
    ASSERT_FALSE(link->Learning());
    // For device 11 a mode change writes a set-up report even outside learning; its last byte
    // follows the mode, 02 for mode 2 and 00 for mode 0.
    link->SetMode(2);
    link->SetMode(0);
    EXPECT_EQ(device->WrittenCommands(),
              (std::vector<std::string>{"01 23 45 67 89 AB CD EF", "01 23 45 67 89 AB CD EF"}));
    const auto writes = device->Writes();
    EXPECT_EQ(Payload(writes[0].report, 13), "01 23 45 67 89 AB CD EF 88 B4 00 04 02");
    EXPECT_EQ(Payload(writes[1].report, 13), "01 23 45 67 89 AB CD EF 88 B4 00 04 00");

    devices.clear();
    // Device 0 gets no report from a mode change while not learning.
    auto plain = Connect(0);
    link->SetMode(2);
    EXPECT_TRUE(plain->Writes().empty());
}

TEST_F(HidLinkTest, ReportsThatDoNotFitTheReportLengthAreNotSent) {
    // Length 9 leaves 8 payload bytes, less than device 11's 13-byte start report, so nothing is
    // written and StartLearning fails.
    auto device11 = Connect(11, 9);
    EXPECT_FALSE(link->StartLearning());
    EXPECT_TRUE(device11->Writes().empty());

    devices.clear();
    // Length 8 leaves 7 payload bytes. The 8-byte start report loses only its last zero filler and
    // is still sent. The 8-byte FF stop report does not fit, so it is not sent and StopLearning
    // fails.
    auto device0 = Connect(0, 8);
    EXPECT_TRUE(link->StartLearning()) << "the start report's last byte is a filler";
    EXPECT_FALSE(link->StopLearning());
    const auto writes = device0->Writes();
    ASSERT_EQ(writes.size(), 1u);
    // Without SetMode, device 0's start report begins AA F0 FF.
    EXPECT_EQ(ToHex(writes[0].report), "00 AA F0 FF 00 00 00 00");
}

// A generic upload of 2 pairs and 120 symbols (3 reports' worth: 24 + 60 bytes, checked as 88).
ByteArray LongGenericUpload(Int32List& expected) {
    // The 24 header bytes are taken as given; the symbols follow them.
    ByteArray upload = Hex("AA 00 02 78 56 01 92 06"
                           "78 69 BC 34 00 00 00 00"
                           "92 06 CF 13 00 00 00 00");
    expected.clear();
    // Each byte packs two symbol indexes, low nibble first. Index 0 expands to 90000, -45000 and
    // index 1 to 5610, -16900. Byte 0 is 0x00, and every third byte has a high index of 0; for
    // example s = 2 gives 0x11 and s = 6 gives 0x01.
    for (int s = 0; s < 120; s += 2) {
        const std::uint8_t low = s == 0 ? 0 : 1;
        const std::uint8_t high = (s / 2) % 3 == 0 ? 0 : 1;
        upload.push_back(static_cast<std::uint8_t>(low | (high << 4)));
        for (const std::uint8_t index : {low, high}) {
            expected.push_back(index == 0 ? 90000 : 5610);
            expected.push_back(index == 0 ? -45000 : -16900);
        }
    }
    // The signal ends on a mark with no following space.
    expected.push_back(5610);
    // 24 header bytes plus 60 symbol bytes make 84, zero-padded to 88; ScheduleUpload sends that
    // as a 64-byte report and a 24-byte report.
    upload.resize(88, 0);
    return upload;
}

void ScheduleUpload(FakeHid& device, std::int64_t fromMs, std::int64_t stepMs, const ByteArray& upload) {
    // Chunk k arrives at fromMs + k * stepMs, and the last chunk may be short; 88 bytes from 100
    // ms in 30 ms steps arrive at 100 and 130 ms.
    for (std::size_t at = 0; at < upload.size(); at += 64)
        device.Schedule(
            fromMs + static_cast<std::int64_t>(at / 64) * stepMs,
            ByteArray(upload.begin() + static_cast<std::ptrdiff_t>(at),
                      upload.begin() + static_cast<std::ptrdiff_t>(std::min(upload.size(), at + 64))));
}

// Times of the learning starts the device received before the horizon.
std::vector<std::int64_t> StartTimes(const FakeHid& device, const std::string& start,
                                     std::int64_t horizonMs) {
    std::vector<std::int64_t> times;
    for (const auto& w : device.Writes()) {
        // Only writes before the horizon count, since the listener keeps running past it until the
        // link is destroyed; the prefix length comes from the hex string, so "AA F0 FF" compares 3
        // bytes.
        if (w.atMs < horizonMs && Payload(w.report, std::string(start).size() / 3 + 1) == start)
            times.push_back(w.atMs);
    }
    return times;
}

TEST_F(HidLinkTest, ListenerHandsTheUploadOverWhole500MsAfterItsLastReport) {
    // Absolute virtual times are used below, with the horizon at 2000 ms.
    horizonClock.SetHorizon(2000);
    auto device = Connect(0);
    Int32List expected;
    ScheduleUpload(*device, 100, 30, LongGenericUpload(expected));
    link->SetLearning(true);
    ASSERT_TRUE(link->Listening());
    // Real-time wait for the virtual clock to pass its horizon; the listener's reads are what
    // advance it.
    ASSERT_TRUE(WaitUntil([&] { return horizonClock.PastHorizon(); }));
    ASSERT_EQ(LearnedCount(), 1u);
    EXPECT_EQ(learned[0].durations01us, expected);
    EXPECT_EQ(learned[0].carrierHz, 38000);
    // The last report came at 130 ms; a read takes 60 ms and a pause 2 ms.
    EXPECT_GT(learnedAtMs[0], 630);
    EXPECT_LE(learnedAtMs[0], 630 + 62);
    EXPECT_EQ(link->LearnWave(), expected);
    const auto starts = StartTimes(*device, "AA F0 FF", 2000);
    ASSERT_EQ(starts.size(), 2u) << "at the start, and again at once after a generic upload";
    // Learning is restarted at the same virtual moment as the hand-over.
    EXPECT_EQ(starts[1], learnedAtMs[0]);
}

TEST_F(HidLinkTest, ALoneAcknowledgementIsDroppedAndLearningStartedAgain) {
    struct Case {
        std::int32_t index;
        std::vector<std::pair<std::int64_t, std::int64_t>> startWindows;
    };
    for (const Case& c : {
             // For devices 0 and 8 the acknowledgement at 100 ms brings a new start later, inside
             // the listed window; device 8 also starts again at once, and device 9 never does.
             Case{0, {{0, 0}, {601, 662}}},
             Case{8, {{0, 0}, {100, 100}, {501, 562}}}, // device 8 also starts again at once
             Case{9, {{0, 0}}},                         // device 9 arms itself
         }) {
        devices.clear();
        // The previous case left the clock past its horizon, so a distant one is restored before
        // connecting, then a 1500 ms window is set from the current time.
        horizonClock.SetHorizon(1000000000);
        auto device = Connect(c.index);
        horizonClock.SetHorizon(horizonClock.NowMs() + 1500);
        const std::int64_t t0 = horizonClock.NowMs();
        device->Schedule(t0 + 100, Hex("AA F0 00"));
        link->SetLearning(true);
        ASSERT_TRUE(WaitUntil([&] { return horizonClock.PastHorizon(); }));
        const auto starts = StartTimes(*device, "AA F0 FF", t0 + 1500);
        ASSERT_EQ(starts.size(), c.startWindows.size()) << c.index;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            EXPECT_GE(starts[i] - t0, c.startWindows[i].first) << c.index << " start " << i;
            EXPECT_LE(starts[i] - t0, c.startWindows[i].second) << c.index << " start " << i;
        }
        // The acknowledgement is never handed over as a learned signal.
        EXPECT_EQ(LearnedCount(), 0u);
        // The listener must stop before the next case clears the devices and builds a new link.
        link.reset();
    }
}

TEST_F(HidLinkTest, LearningIsStartedAgainASecondAfterAnUploadThatWasNotTaken) {
    struct Case {
        std::int32_t index;
        const char* start;
        bool startedAgain;
    };
    // An upload of 8 pairs needs 72 bytes at least; one report brings 64.
    for (const Case& c :
         {Case{0, "AA F0 FF", true}, Case{9, "AA F0 FF", false}, Case{12, "F1 F2 04", false}}) {
        devices.clear();
        horizonClock.SetHorizon(1000000000);
        auto device = Connect(c.index);
        horizonClock.SetHorizon(horizonClock.NowMs() + 2500);
        const std::int64_t t0 = horizonClock.NowMs();
        // The header asks for 8 pairs, but only 8 bytes arrive, so the upload cannot be taken.
        device->Schedule(t0 + 100, Hex("AA 00 08 10 00 00 00 00"));
        link->SetLearning(true);
        ASSERT_TRUE(WaitUntil([&] { return horizonClock.PastHorizon(); }));
        const auto starts = StartTimes(*device, c.start, t0 + 2500);
        ASSERT_EQ(starts.size(), c.startedAgain ? 2u : 1u) << c.index;
        if (c.startedAgain) {
            // Hand-over at 600 ms (100 + 500), then one second before the new start; each wait may
            // run one read and one pause long, hence the 62 ms margins.
            EXPECT_GT(starts[1] - t0, 600 + 1000) << "hand-over after 600 ms, then a second";
            EXPECT_LE(starts[1] - t0, 600 + 62 + 1000 + 62);
        }
        link.reset();
    }
}

TEST_F(HidLinkTest, StoppingTheListenerSendsTheStopToDevicesThatCanCancel) {
    for (const std::int32_t index : {1, 5}) {
        devices.clear();
        auto device = Connect(index);
        link->SetLearning(true);
        // Waiting for the first write ensures the listener has sent its start before it is
        // stopped.
        ASSERT_TRUE(WaitUntil([&] { return !device->Writes().empty(); }));
        link->SetLearning(false);
        EXPECT_FALSE(link->Listening());
        const auto commands = device->WrittenCommands();
        // Only device 5 receives the FF stop report when the listener stops; device 1 does not get
        // it last.
        EXPECT_EQ(commands.back() == "FF FF FF FF FF FF FF FF", index == 5) << index;
        link.reset();
    }
}

TEST_F(HidLinkTest, WithADispatcherTheHandOverRunsOnTheOwnersThread) {
    std::mutex queueMutex;
    std::deque<std::function<void()>> queue;
    auto device = Connect(0);
    // The link now queues the hand-over as a task instead of calling OnLearned from its own
    // thread.
    link->SetOwnerDispatcher([&](std::function<void()> task) {
        std::lock_guard lock(queueMutex);
        queue.push_back(std::move(task));
    });
    std::thread::id learnedOn;
    link->SetOnLearned([&](const Int32List&, std::int32_t) { learnedOn = std::this_thread::get_id(); });
    Int32List expected;
    ScheduleUpload(*device, horizonClock.NowMs() + 100, 30, LongGenericUpload(expected));
    link->SetLearning(true);
    // The owner's loop: run what the link queued until the signal came.
    ASSERT_TRUE(WaitUntil([&] {
        std::function<void()> task;
        {
            std::lock_guard lock(queueMutex);
            if (queue.empty()) return false;
            task = std::move(queue.front());
            queue.pop_front();
        }
        task();
        return learnedOn != std::thread::id();
    }));
    // The callback ran inside a task the test thread executed.
    EXPECT_EQ(learnedOn, std::this_thread::get_id());
    EXPECT_EQ(link->LearnWave(), expected);
}

TEST_F(HidLinkTest, NoThreadOutlivesTheLinkEvenWhileItsHandOverWaits) {
    const int baseline = testing::ThreadCount();
    std::vector<std::function<void()>> neverRun;
    std::mutex queueMutex;
    auto device = Connect(0);
    // Tasks are stored but not run while the link lives, so the listener sits waiting for its
    // hand-over.
    link->SetOwnerDispatcher([&](std::function<void()> task) {
        std::lock_guard lock(queueMutex);
        neverRun.push_back(std::move(task));
    });
    int fired = 0;
    link->SetOnLearned([&](const Int32List&, std::int32_t) { ++fired; });
    Int32List expected;
    ScheduleUpload(*device, horizonClock.NowMs() + 100, 30, LongGenericUpload(expected));
    link->SetLearning(true);
    // The listener thread exists once learning is on, giving the later count a real drop to check.
    ASSERT_GT(testing::ThreadCount(), baseline);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(queueMutex);
        return !neverRun.empty();
    })) << "the listener is waiting for its hand-over";
    // Destroying the link must end the listener even while its hand-over task is still unrun.
    link.reset();
    EXPECT_EQ(testing::ThreadCount(), baseline);
    // The stored tasks run after the link is gone and must not reach OnLearned, so fired stays 0.
    for (auto& task : neverRun)
        task(); // the owner's queue runs after the link is gone
    EXPECT_EQ(fired, 0);
}

TEST_F(HidLinkTest, NoThreadOutlivesTheLinkWhileTheListenerReads) {
    const int baseline = testing::ThreadCount();
    // Device 6 has nothing scheduled, so the listener blocks in real-time reads when the link is
    // destroyed.
    horizonClock.SetHorizon(0); // real time: the listener sits in its reads
    Connect(6);
    link->SetLearning(true);
    ASSERT_GT(testing::ThreadCount(), baseline);
    link.reset();
    EXPECT_EQ(testing::ThreadCount(), baseline);
}

} // namespace
} // namespace ir::device

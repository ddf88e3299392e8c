// The HID link against the simulated programmer over the local-socket backend: every product
// index found by its product string, reports exchanged with the remote's memory, learned uploads
// of each family arriving whole, device changes debounced, and the listener's end. The link runs
// on a scaled clock; the simulator is a child process.
#include "HidTestDoubles.h"
#include "SerialTestDoubles.h"
#include "device/link/DeviceManager.h"
#include "device/link/DeviceReports.h"
#include "device/link/HidSocketBackend.h"
#include "device/link/HidapiBackend.h"
#include "device/link/ProductTable.h"
#include "device/link/SteadyLinkClock.h"
#include "device/link/TermiosPort.h"
#include "sim_support/SimProcess.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace ir::device {
namespace {

using engine::Int32List;
using testing::Hex;
using testing::SimProcess;
using testing::ToHex;

// The simulator and the link's SteadyLinkClock get the same scale, so both count time alike.
constexpr double kTimeScale = 0.25;

// Real-time polling every 2 ms, with a limit the caller can shorten.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The leading space keeps a name from matching the tail of another field, so the first token never
// matches. A missing field gives an empty string, and the value runs to the next space or to the
// end; from "ok learning=1 x=2", "learning" gives "1".
std::string StatusField(SimProcess& sim, const std::string& name) {
    const std::string status = sim.Command("status");
    const auto at = status.find(" " + name + "=");
    if (at == std::string::npos) return {};
    const auto from = at + name.size() + 2;
    return status.substr(from, status.find(' ', from) - from);
}

// A leader, `bits` bits of 560 us marks with 560 or 1690 us spaces, and a final mark.
std::vector<std::int32_t> SignalUs(int bits) {
    // Output holds 2 * bits + 3 values; for 2 bits it is 9000, 4500, 560, 1690, 560, 560, 560,
    // since i = 0 gives 1690 and i = 1 gives 560.
    std::vector<std::int32_t> us = {9000, 4500};
    for (int i = 0; i < bits; ++i) {
        us.push_back(560);
        us.push_back((i * 7) % 3 == 0 ? 1690 : 560);
    }
    us.push_back(560);
    return us;
}

// Marks sit at even positions and stay positive, spaces turn negative, and all are multiplied by
// 10; 9000, 4500 becomes 90000, -45000.
Int32List In01us(const std::vector<std::int32_t>& us) {
    Int32List durations;
    for (std::size_t i = 0; i < us.size(); ++i)
        durations.push_back(i % 2 == 0 ? us[i] * 10 : -us[i] * 10);
    return durations;
}

// Builds the simulator command carrying the carrier and durations, for example "learn 38000 9000
// 4500 …".
std::string LearnLine(std::int32_t carrierHz, const std::vector<std::int32_t>& us) {
    std::string line = "learn " + std::to_string(carrierHz);
    for (const std::int32_t d : us)
        line += " " + std::to_string(d);
    return line;
}

class HidSimTest : public ::testing::Test {
  protected:
    void StartSim(SimProcess& process, std::int32_t index, std::vector<std::string> extra = {}) {
        // The product index goes first as "--hid <index>", ahead of any extra arguments.
        extra.insert(extra.begin(), {"--hid", std::to_string(index)});
        std::string error;
        // An ASSERT in this void helper returns only from the helper, so callers keep running
        // after a failed start.
        ASSERT_TRUE(process.Start(100, kTimeScale, extra, error)) << error;
    }

    void MakeLink(std::vector<std::string> sockets, bool watch = false) {
        HidLinkParts parts;
        // The socket paths are the enumeration order, which the interface-order test relies on.
        parts.hid = std::make_unique<HidSocketBackend>(std::move(sockets));
        // No serial ports, so only HID can connect.
        parts.serialPorts = [] { return std::vector<std::string>{}; };
        parts.clock = &clock;
        parts.watchDevices = watch;
        link = std::make_unique<DeviceManager>(std::move(parts));
        // Detection and listener threads may call these while the test reads, so both lists share
        // the fixture's mutex.
        link->SetOnChange([this](bool connected) {
            std::lock_guard lock(mutex);
            changes.push_back(connected);
        });
        link->SetOnLearned([this](const Int32List& durations, std::int32_t carrierHz) {
            std::lock_guard lock(mutex);
            learned.push_back({durations, carrierHz});
            learnedAtMs.push_back(clock.NowMs());
        });
    }

    void Connect(std::int32_t index, SimProcess& process) {
        StartSim(process, index);
        MakeLink({process.PortPath()});
        // 0xFF accepts every index, so any simulated product connects.
        link->SetWorkModeDevices(0xFF);
        ASSERT_TRUE(link->Connected());
        ASSERT_EQ(link->DeviceIndex(), index);
    }

    std::vector<bool> Changes() {
        std::lock_guard lock(mutex);
        return changes;
    }

    std::size_t LearnedCount() {
        std::lock_guard lock(mutex);
        return learned.size();
    }

    void Connect(std::int32_t index) { Connect(index, sim); }

    void StartLearningAndWait(SimProcess& process) {
        link->SetLearning(true);
        // The learn line must not be sent before the simulator says it is armed.
        ASSERT_TRUE(WaitUntil([&] { return StatusField(process, "learning") == "1"; }));
    }

    // A report and its reply, repeated a few times like the programming thread does.
    std::optional<ByteArray> Exchange(const ByteArray& report) {
        // Up to five write-and-read attempts; the first reply wins, and nullopt means all five
        // failed.
        for (int attempt = 0; attempt < 5; ++attempt) {
            ByteArray reply;
            if (link->WriteReport(report) && link->ReadDeviceReply(reply)) return reply;
        }
        return std::nullopt;
    }

    // Sleeps on the scaled link clock, not in real time.
    void SleepLinkMs(std::int64_t ms) { clock.SleepMs(ms); }

    SteadyLinkClock clock{kTimeScale};
    SimProcess sim;
    std::unique_ptr<DeviceManager> link;
    std::mutex mutex;
    std::vector<bool> changes;
    std::vector<LearnedSignal> learned;
    std::vector<std::int64_t> learnedAtMs;
};

TEST_F(HidSimTest, EveryProductIndexIsFoundByItsProductString) {
    for (std::int32_t index = 0; index < kHidProductCount; ++index) {
        SimProcess process;
        StartSim(process, index);
        MakeLink({process.PortPath()});
        // The link should connect in mode 0 exactly when the index is one of the mode 0 indexes.
        const auto mode0 = AllowedIndexesForWorkMode(0);
        link->SetWorkModeDevices(0);
        EXPECT_EQ(link->Connected(), std::count(mode0.begin(), mode0.end(), index) == 1) << index;
        link->SetWorkModeDevices(0xFF);
        ASSERT_TRUE(link->Connected()) << index;
        EXPECT_EQ(link->DeviceIndex(), index);
        // Both lengths, 65, come from the simulated interface's report descriptor.
        EXPECT_EQ(link->WriteLength(), 65);
        EXPECT_EQ(link->ReadLength(), 65);
        // The link is destroyed before the loop's process, so it never outlives its socket's
        // simulator.
        link.reset();
    }
}

TEST_F(HidSimTest, ReportsReadAndWriteTheRemotesMemory) {
    Connect(3);
    const auto identify = Exchange(IdentifyReport());
    ASSERT_TRUE(identify);
    ByteArray info;
    ASSERT_TRUE(ParseIdentifyReply(*identify, info));
    // The identify reply's info bytes are compared as given.
    EXPECT_EQ(ToHex(info), "09 09 00 00");
    EXPECT_EQ(identify->size(), 65u);

    const ByteArray write = WriteWordReport(0x0120, {0xDE, 0xAD, 0xBE, 0xEF});
    const auto echo = Exchange(write);
    ASSERT_TRUE(echo);
    EXPECT_TRUE(IsEchoReply(write, *echo));
    // 0x0120 is 288, the simulator's address for the peek.
    EXPECT_EQ(sim.Command("peek 288 4"), "ok DEADBEEF");
    const auto read = Exchange(ReadWordReport(0x0120));
    ASSERT_TRUE(read);
    DeviceWord word{};
    ASSERT_TRUE(ParseReadWordReply(*read, 0x0120, word));
    EXPECT_EQ(ToHex(ByteArray(word.begin(), word.end())), "DE AD BE EF");

    // The simulator damages a reply. The link still delivers it, and CheckReplySum rejects it.
    ASSERT_EQ(sim.Command("corrupt 1 3"), "ok");
    ByteArray damaged;
    ASSERT_TRUE(link->WriteReport(ReadWordReport(0x0120)));
    ASSERT_TRUE(link->ReadDeviceReply(damaged));
    EXPECT_FALSE(CheckReplySum(damaged));

    // With the reply dropped, ReadDeviceReply must fail instead of returning stale data.
    ASSERT_EQ(sim.Command("drop 1"), "ok");
    ByteArray none;
    ASSERT_TRUE(link->WriteReport(ReadWordReport(0x0120)));
    EXPECT_FALSE(link->ReadDeviceReply(none));
}

TEST_F(HidSimTest, APacketSentToDevice11ArrivesWithoutItsMarker) {
    Connect(11);
    ByteArray packet = Hex("AA F1 FF 50 00 00 00 00");
    // 8 header bytes plus 0x50 data bytes make 88, more than one report, so the simulator has to
    // reassemble the packet.
    for (int i = 0; i < 0x50; ++i)
        packet.push_back(static_cast<std::uint8_t>(i));
    EXPECT_TRUE(link->SendBuffer(packet));
    std::string hex = ToHex(packet);
    // The simulator prints the packet without spaces.
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    EXPECT_EQ(sim.Command("packet"), "ok " + hex);
}

TEST_F(HidSimTest, LearnedUploadsOfEachFamilyArriveWhole) {
    struct Case {
        std::int32_t index;
        std::int32_t carrierHz;
        int bits;
        std::int32_t decodedCarrierHz;
    };
    for (const Case& c : {
             Case{0, 38000, 120, 38000},  // generic, two reports
             Case{11, 38000, 120, 38000}, // varint, fixed carrier
             Case{11, 36000, 8, 36036},   // varint, every carrier pulse: 4 periods of 333 ticks
             Case{12, 38000, 120, 38000}, // big-endian pairs
         }) {
        learned.clear();
        learnedAtMs.clear();
        SimProcess process;
        Connect(c.index, process);
        // Each case gets its own process and link, both destroyed at the end of the iteration.
        StartLearningAndWait(process);
        const auto us = SignalUs(c.bits);
        const std::int64_t sentMs = clock.NowMs();
        const std::string answer = process.Command(LearnLine(c.carrierHz, us));
        ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;
        ASSERT_TRUE(WaitUntil([&] { return LearnedCount() == 1; })) << c.index;
        std::lock_guard lock(mutex);
        EXPECT_EQ(learned[0].durations01us, In01us(us)) << c.index;
        EXPECT_EQ(learned[0].carrierHz, c.decodedCarrierHz) << c.index;
        // The hand-over comes at least 500 ms, on the link clock, after the learn command.
        EXPECT_GE(learnedAtMs[0] - sentMs, 500) << "handed over 500 ms after the last data";
        link.reset();
    }
}

TEST_F(HidSimTest, UnplugAndPlugWithinTheDebounceAreOneReDetection) {
    StartSim(sim, 0);
    MakeLink({sim.PortPath()}, true);
    link->SetWorkModeDevices(0);
    ASSERT_EQ(Changes(), std::vector<bool>{true});

    ASSERT_EQ(sim.Command("unplug"), "ok");
    // The interface returns 100 ms after leaving, inside the debounce, so one re-detection sees it
    // already back and records true without a false.
    SleepLinkMs(100);
    ASSERT_EQ(sim.Command("plug").rfind("ok", 0), 0u);
    SleepLinkMs(1500);
    EXPECT_EQ(Changes(), (std::vector<bool>{true, true})) << "one re-detection opened the new attachment";
    EXPECT_TRUE(Exchange(IdentifyReport()));

    ASSERT_EQ(sim.Command("unplug"), "ok");
    // Without a plug, the debounce expires and a false arrives.
    ASSERT_TRUE(WaitUntil([&] { return Changes().size() == 3; }));
    EXPECT_FALSE(Changes().back());
    EXPECT_FALSE(link->Connected());
    ASSERT_EQ(sim.Command("plug").rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitUntil([&] { return Changes().size() == 4; }));
    EXPECT_TRUE(Changes().back());
    EXPECT_TRUE(Exchange(IdentifyReport()));
}

TEST_F(HidSimTest, TheFirstAllowedInterfaceInEnumerationOrderIsOpened) {
    SimProcess dalo;
    SimProcess tk47;
    StartSim(dalo, 0);
    StartSim(tk47, 2);
    for (const bool daloFirst : {true, false}) {
        MakeLink(daloFirst ? std::vector<std::string>{dalo.PortPath(), tk47.PortPath()}
                           : std::vector<std::string>{tk47.PortPath(), dalo.PortPath()});
        link->SetWorkModeDevices(0);
        EXPECT_EQ(link->DeviceIndex(), daloFirst ? 0 : 2);
        link->SetWorkModeDevices(1); // neither is a mode 1 device
        EXPECT_FALSE(link->Connected());
        link.reset();
    }
}

TEST_F(HidSimTest, AnotherDeviceComingAndGoingLeavesTheLinkAlone) {
    SimProcess other;
    StartSim(sim, 0);
    StartSim(other, 3); // not a mode 0 device
    // Index 3 is listed first, but mode 0 skips it.
    MakeLink({other.PortPath(), sim.PortPath()}, true);
    link->SetWorkModeDevices(0);
    ASSERT_EQ(Changes(), std::vector<bool>{true});
    ASSERT_EQ(other.Command("unplug"), "ok");
    SleepLinkMs(1000);
    ASSERT_EQ(other.Command("plug").rfind("ok", 0), 0u);
    SleepLinkMs(1000);
    // The other interface leaving and returning fires no OnChange, and the open link still
    // answers.
    EXPECT_EQ(Changes(), std::vector<bool>{true});
    EXPECT_TRUE(Exchange(IdentifyReport()));
}

TEST_F(HidSimTest, StoppingLearningEndsTheListenerWithoutWaitingForTheEcho) {
    Connect(5);
    StartLearningAndWait(sim);
    ASSERT_EQ(sim.Command("delay 5000"), "ok"); // the stop's echo comes too late to wait for
    const auto before = std::chrono::steady_clock::now();
    // Timed in real time, since the delay the simulator applies is what matters.
    link->SetLearning(false);
    // Well below the echo's delay, so a stop that waited for it fails, yet room for a loaded
    // machine: the stop itself takes milliseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
    EXPECT_FALSE(link->Listening());
    // The stop report reached the simulator even though its echo was not awaited.
    EXPECT_TRUE(WaitUntil([&] { return StatusField(sim, "learning") == "0"; })) << "the stop report came";
}

TEST_F(HidSimTest, DestroyingTheLinkWhileItsHandOverWaitsLeavesNoThread) {
    const int baseline = testing::ThreadCount();
    Connect(0);
    std::mutex queueMutex;
    std::vector<std::function<void()>> neverRun;
    link->SetOwnerDispatcher([&](std::function<void()> task) {
        std::lock_guard lock(queueMutex);
        neverRun.push_back(std::move(task));
    });
    StartLearningAndWait(sim);
    // A 16-bit signal queues one hand-over task, which the test never runs.
    ASSERT_EQ(sim.Command(LearnLine(38000, SignalUs(16))).rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(queueMutex);
        return !neverRun.empty();
    }));
    link.reset();
    // Destroying the link while its hand-over waits leaves no thread behind.
    EXPECT_EQ(testing::ThreadCount(), baseline);
    for (auto& task : neverRun)
        task();
    // Running the stale tasks reaches no OnLearned.
    EXPECT_EQ(LearnedCount(), 0u);
}

TEST_F(HidSimTest, ASerialProgrammerLearnsThroughTheSameLink) {
    for (const std::int32_t kind : {100, 101}) {
        learned.clear();
        SimProcess serial;
        std::string error;
        ASSERT_TRUE(serial.Start(kind, kTimeScale, {}, error)) << error;
        HidLinkParts parts;
        // No HID sockets, so the only way to connect is the serial programmer.
        parts.hid = std::make_unique<HidSocketBackend>(std::vector<std::string>{});
        parts.serialPort = std::make_unique<TermiosPort>();
        // The only serial path offered is the simulator's.
        parts.serialPorts = [port = serial.PortPath()] { return std::vector<std::string>{port}; };
        parts.clock = &clock;
        parts.watchDevices = false;
        link = std::make_unique<DeviceManager>(std::move(parts));
        link->SetOnLearned([this](const Int32List& durations, std::int32_t carrierHz) {
            std::lock_guard lock(mutex);
            learned.push_back({durations, carrierHz});
        });
        link->SetAllowSerial(true);
        link->SetWorkModeDevices(0);
        ASSERT_TRUE(link->Connected()) << kind;
        // The serial programmer's kind number becomes the device index.
        ASSERT_EQ(link->DeviceIndex(), kind);

        StartLearningAndWait(serial);
        const auto us = SignalUs(16);
        ASSERT_EQ(serial.Command(LearnLine(38000, us)).rfind("ok ", 0), 0u);
        ASSERT_TRUE(WaitUntil([&] { return LearnedCount() == 1; })) << kind;
        Int32List expected = In01us(us);
        expected.push_back(-200000); // the serial upload closes with a 20 ms space
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(learned[0].durations01us, expected) << kind;
            EXPECT_EQ(learned[0].carrierHz, 38085) << kind; // 3.58 MHz / 94
        }
        link->SetLearning(false);
        EXPECT_FALSE(link->Listening());
        // Eight 00 bytes end learning on the 38400-baud kind; the other learns one signal per start.
        if (kind == 100) EXPECT_TRUE(WaitUntil([&] { return StatusField(serial, "learning") == "0"; }));
        link.reset();
    }
}

// Detection goes through the kernel's hidraw nodes instead of the socket backend, so the test
// needs a writable /dev/uhid.
TEST_F(HidSimTest, HidrawPathFindsTheUhidDevice) {
    if (::access("/dev/uhid", R_OK | W_OK) != 0) GTEST_SKIP() << "no writable /dev/uhid on this machine";
    StartSim(sim, 7, {"--uhid"});
    HidLinkParts parts;
    parts.hid = std::make_unique<HidapiBackend>();
    parts.serialPorts = [] { return std::vector<std::string>{}; };
    parts.clock = &clock;
    parts.watchDevices = false;
    link = std::make_unique<DeviceManager>(std::move(parts));
    // The kernel announces the new hidraw node a moment after the device is created.
    ASSERT_TRUE(WaitUntil([&] {
        // Detection is retried until the hidraw node appears.
        link->SetWorkModeDevices(0xFF);
        return link->Connected();
    }));
    EXPECT_EQ(link->DeviceIndex(), 7);
    // 65 comes from the uhid device's report descriptor, read the way the descriptor tests check.
    EXPECT_EQ(link->WriteLength(), 65);
    const auto identify = Exchange(IdentifyReport());
    ASSERT_TRUE(identify);
    ByteArray info;
    EXPECT_TRUE(ParseIdentifyReply(*identify, info));
}

} // namespace
} // namespace ir::device

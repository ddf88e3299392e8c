// The program's link on its serial fall-back against the simulated programmer over a real
// pseudo-terminal: finding both kinds, exchanging frames with the remote's memory, and dropped,
// damaged and late replies, an unplugged programmer (noticed by the device watch), a test send
// and a learned signal. The simulator and the link share a scaled clock,
// so the protocol's read windows and pauses pass twice as fast as real time. Like the programming
// thread, a test repeats an exchange whose reply did not come in time.
#include "SerialTestDoubles.h"
#include "device/link/DeviceManager.h"
#include "device/link/DeviceReports.h"
#include "device/link/PortRoutines.h"
#include "device/link/ProductTable.h"
#include "device/link/SerialFrames.h"
#include "device/link/SteadyLinkClock.h"
#include "device/link/TermiosPort.h"
#include "sim_support/SimProcess.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace ir::device {
namespace {

using testing::Hex;
using testing::SimProcess;
using testing::ToHex;

constexpr double kTimeScale = 0.5;
constexpr int kTries = 5;

class SerialSimTest : public ::testing::Test {
  protected:
    // Starts the simulator and a link with no HID devices that knows only its port. The device
    // watch runs only where a test needs it, so no re-detection comes between a test's exchanges.
    void Start(std::int32_t kind, const std::vector<std::string>& extraArgs = {}, bool watch = false) {
        std::string error;
        ASSERT_TRUE(sim.Start(kind, kTimeScale, extraArgs, error)) << error;
        HidLinkParts parts;
        parts.serialPort = std::make_unique<TermiosPort>();
        parts.serialPorts = [port = sim.PortPath()] { return std::vector<std::string>{port}; };
        parts.clock = &clock;
        parts.watchDevices = watch;
        link = std::make_unique<DeviceManager>(std::move(parts));
        link->SetAllowSerial(true);
        link->SetOnChange([this](bool connected) {
            std::lock_guard lock(changesMutex);
            changes.push_back(connected);
        });
    }

    void StartConnected(std::int32_t kind, const std::vector<std::string>& extraArgs = {},
                        bool watch = false) {
        Start(kind, extraArgs, watch);
        ASSERT_TRUE(Redetect());
        ASSERT_EQ(link->DeviceIndex(), kind);
    }

    bool Redetect() {
        link->RedetectDevice();
        return link->Connected();
    }

    std::vector<bool> Changes() {
        std::lock_guard lock(changesMutex);
        return changes;
    }

    // Waits in real time for the device watch; false after a generous limit.
    static bool WaitUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // The sim's frame counter, from its status line.
    int FramesSeen() {
        const std::string status = sim.Command("status");
        const auto at = status.find("frames=");
        return at == std::string::npos ? -1 : std::stoi(status.substr(at + 7));
    }

    // One read frame, as the programming thread sends it; the 8 bytes when the reply holds them.
    std::optional<ByteArray> ReadChunk(std::uint16_t address) {
        ByteArray bytes = Kind101Read(address);
        if (link->SerialTransact(bytes, 16) <= 0) return std::nullopt;
        std::array<std::uint8_t, kSerialDataChunk> data{};
        if (!FindReadData(bytes, address, true, data)) return std::nullopt;
        return ByteArray(data.begin(), data.end());
    }

    std::optional<ByteArray> ReadChunkRetrying(std::uint16_t address) {
        std::optional<ByteArray> chunk;
        for (int attempt = 0; attempt < kTries && !chunk; ++attempt)
            chunk = ReadChunk(address);
        return chunk;
    }

    // Sends the frame until accept takes the reply; the reply, or nothing after kTries.
    std::optional<ByteArray> Exchange(const ByteArray& frame, std::int32_t wanted,
                                      const std::function<bool(const ByteArray&)>& accept) {
        for (int attempt = 0; attempt < kTries; ++attempt) {
            ByteArray bytes = frame;
            if (link->SerialTransact(bytes, wanted) > 0 && accept(bytes)) return bytes;
        }
        return std::nullopt;
    }

    // A report and its reply, until the reply passes check.
    std::optional<ByteArray> ReportExchange(const ByteArray& report,
                                            const std::function<bool(const ByteArray&)>& check) {
        for (int attempt = 0; attempt < kTries; ++attempt) {
            ByteArray reply = report;
            if (link->WriteRead(reply) && check(reply)) return reply;
        }
        return std::nullopt;
    }

    SteadyLinkClock clock{kTimeScale};
    SimProcess sim;
    std::unique_ptr<DeviceManager> link;
    std::mutex changesMutex;
    std::vector<bool> changes;
};

class SerialSimKindTest : public SerialSimTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(SerialSimKindTest, FindsTheProgrammer) {
    Start(GetParam());
    ASSERT_TRUE(Redetect());
    EXPECT_EQ(link->DeviceIndex(), GetParam());
    EXPECT_EQ(link->Transport(), ProgrammerLink::TransportSerial);
    EXPECT_EQ(link->Com().PortName(), sim.PortPath());
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(link->CanTransmit(), GetParam() == kSerialKind38400);
}

TEST_P(SerialSimKindTest, ByteFramesReadAndWriteTheRemoteMemory) {
    StartConnected(GetParam(), {"--device-number", "305419896"});
    std::uint32_t number = 0;
    ASSERT_TRUE(Exchange(Kind101Identify(), 8, [&number](const ByteArray& reply) {
        return ParseKind101IdentifyReply(reply, number);
    }));
    EXPECT_EQ(number, 0x12345678u);

    ASSERT_TRUE(Exchange(Kind101Write(0x0140, Hex("01 23 45 67 89 AB CD EF")), 10,
                         [](const ByteArray& reply) { return IsWriteAck(reply, 0x0140); }));
    EXPECT_EQ(sim.Command("peek 320 8"), "ok 0123456789ABCDEF");

    ASSERT_EQ(sim.Command("poke 328 1122334455667788"), "ok");
    const auto chunk = ReadChunkRetrying(0x0148);
    ASSERT_TRUE(chunk.has_value());
    EXPECT_EQ(ToHex(*chunk), "11 22 33 44 55 66 77 88");
}

TEST_P(SerialSimKindTest, UnpluggedProgrammerIsReportedDisconnected) {
    StartConnected(GetParam(), {}, true);
    ASSERT_EQ(sim.Command("unplug"), "ok");
    ByteArray bytes = Kind101Identify();
    EXPECT_LE(link->SerialTransact(bytes, 8), 0);
    ASSERT_TRUE(WaitUntil([this] { return !link->Connected(); }));
    EXPECT_EQ(Changes(), (std::vector<bool>{true, false}));

    ASSERT_EQ(sim.Command("plug").rfind("ok /dev/", 0), 0u);
    ASSERT_TRUE(WaitUntil([this] { return link->Connected(); }));
    EXPECT_EQ(Changes(), (std::vector<bool>{true, false, true}));
    std::uint32_t number = 0;
    EXPECT_TRUE(Exchange(Kind101Identify(), 8, [&number](const ByteArray& reply) {
        return ParseKind101IdentifyReply(reply, number);
    }));
}

TEST_P(SerialSimKindTest, DroppedRepliesAreRetriedByTheProbe) {
    Start(GetParam());
    ASSERT_EQ(sim.Command("drop 3"), "ok");
    ASSERT_TRUE(Redetect());
    EXPECT_EQ(link->DeviceIndex(), GetParam());
    EXPECT_GE(FramesSeen(), 4); // three probes went unanswered
}

TEST_P(SerialSimKindTest, AProgrammerSilentForEveryTryIsNotFound) {
    Start(GetParam());
    ASSERT_EQ(sim.Command("drop 7"), "ok");
    EXPECT_FALSE(Redetect());
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(Redetect());
}

TEST_P(SerialSimKindTest, ADroppedOrDamagedReadIsSentAgain) {
    StartConnected(GetParam());
    ASSERT_EQ(sim.Command("poke 64 A1A2A3A4A5A6A7A8"), "ok");
    ASSERT_EQ(sim.Command("drop 1"), "ok");
    EXPECT_FALSE(ReadChunk(0x0040).has_value());
    ASSERT_EQ(sim.Command("corrupt 1 4"), "ok"); // the AB of the marker
    EXPECT_FALSE(ReadChunk(0x0040).has_value());
    const auto chunk = ReadChunkRetrying(0x0040);
    ASSERT_TRUE(chunk.has_value());
    EXPECT_EQ(ToHex(*chunk), "A1 A2 A3 A4 A5 A6 A7 A8");
}

TEST_P(SerialSimKindTest, ALateReplyIsNeverTakenForTheNextFramesReply) {
    StartConnected(GetParam());
    ASSERT_EQ(sim.Command("poke 64 A1A2A3A4A5A6A7A8B1B2B3B4B5B6B7B8"), "ok");
    ASSERT_EQ(sim.Command("delay 250"), "ok"); // beyond the read window
    const auto late = ReadChunk(0x0040);
    if (late) EXPECT_EQ(ToHex(*late), "A1 A2 A3 A4 A5 A6 A7 A8");
    ASSERT_EQ(sim.Command("delay 0"), "ok");
    const auto next = ReadChunkRetrying(0x0048);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(ToHex(*next), "B1 B2 B3 B4 B5 B6 B7 B8");
}

INSTANTIATE_TEST_SUITE_P(BothKinds, SerialSimKindTest, ::testing::Values(kSerialKind38400, kSerialKind19200));

TEST_F(SerialSimTest, A38400IdentifyReplyDamagedOnceIsFoundOnTheNextTry) {
    Start(kSerialKind38400);
    ASSERT_EQ(sim.Command("corrupt 1"), "ok");
    ASSERT_TRUE(Redetect());
    EXPECT_EQ(link->DeviceIndex(), kSerialKind38400);
    EXPECT_GE(FramesSeen(), 2); // the damaged reply was not taken
}

TEST_F(SerialSimTest, A38400ReplyThatTricklesInByteByByteIsFound) {
    Start(kSerialKind38400, {"--byte-us", "2000"});
    ASSERT_TRUE(Redetect());
    EXPECT_EQ(link->DeviceIndex(), kSerialKind38400);
}

// The owner's probe of the main window: the 19200-baud identify only.
void OwnerProbe(SerialTransport& port, const std::string& name, bool& handled, bool& found,
                LinkClock& clock) {
    handled = true;
    found = port.Open(name, 19200);
    if (!found) return;
    found = false;
    for (int attempt = 0; attempt < 5 && !found; ++attempt) {
        clock.SleepMs(20);
        ByteArray bytes = WithZeroPrefix(Kind101IdentifyProbe());
        found = PortTransact(port, bytes, 52, clock) && bytes.size() >= 52;
    }
}

TEST_P(SerialSimKindTest, TheOwnersProbeLeavesNeitherKindUnfound) {
    Start(GetParam());
    link->SetOnSerialProbe([this](SerialTransport& port, const std::string& name, bool& found) {
        bool handled = false;
        OwnerProbe(port, name, handled, found, clock);
    });
    ASSERT_TRUE(Redetect());
    EXPECT_EQ(link->DeviceIndex(), GetParam());
}

TEST_F(SerialSimTest, Kind100WrappedReportsReachTheRemoteMemory) {
    StartConnected(kSerialKind38400);
    ByteArray info;
    ASSERT_TRUE(ReportExchange(IdentifyReport(),
                               [&info](const ByteArray& reply) { return ParseIdentifyReply(reply, info); }));
    EXPECT_EQ(ToHex(info), "09 09 00 00");

    const ByteArray write = WriteWordReport(0x0020, {0xA1, 0xB2, 0xC3, 0xD4});
    ASSERT_TRUE(
        ReportExchange(write, [&write](const ByteArray& reply) { return IsEchoReply(write, reply); }));
    EXPECT_EQ(sim.Command("peek 32 4"), "ok A1B2C3D4");

    ASSERT_EQ(sim.Command("corrupt 1 8"), "ok"); // a data byte of the wrapped reply
    DeviceWord word{};
    ByteArray report = ReadWordReport(0x0020);
    if (link->WriteRead(report)) EXPECT_FALSE(ParseReadWordReply(report, 0x0020, word));
    ASSERT_TRUE(ReportExchange(ReadWordReport(0x0020), [&word](const ByteArray& reply) {
        return ParseReadWordReply(reply, 0x0020, word);
    }));
    EXPECT_EQ(ToHex(ByteArray(word.begin(), word.end())), "A1 B2 C3 D4");
}

TEST_F(SerialSimTest, ATestSendArrivesWhole) {
    StartConnected(kSerialKind38400);
    // A single-key packet: 8-byte head, then a 34-byte body with a 20-byte template.
    ByteArray packet = Hex("AA F1 FF 22 00 02 1F 00 01 1A 00 01 06 00");
    for (int i = 0; i < 20; ++i)
        packet.push_back(static_cast<std::uint8_t>(0x40 + i));
    const ByteArray tail = Hex("01 1D 00 01 03 5A 6B 7C");
    packet.insert(packet.end(), tail.begin(), tail.end());
    ASSERT_EQ(packet.size(), 42u);
    bool sent = false;
    for (int attempt = 0; attempt < kTries && !sent; ++attempt)
        sent = link->SendBuffer(packet);
    EXPECT_TRUE(sent);
    std::string hex = ToHex(packet);
    std::erase(hex, ' ');
    EXPECT_EQ(sim.Command("packet"), "ok " + hex);
}

TEST_F(SerialSimTest, Kind101LearnsOneSignalPerStart) {
    StartConnected(kSerialKind19200);
    ByteArray bytes = Kind101LearnStart();
    ASSERT_GT(link->SerialTransact(bytes, 0), 0);
    ASSERT_EQ(sim.Command("learn 38000 560 -560 560 -1690 560 -560").rfind("ok ", 0), 0u);
    ASSERT_EQ(link->Com().ReadAtLeast(bytes, 20), 20);
    EXPECT_EQ(ToHex(bytes), "AC FF FF 00 5D 02 C0 08 C0 08 00 C0 08 68 1A 00 03 00 10 00");
    EXPECT_EQ(sim.Command("learn 38000 560 -560"), "error not learning");
}

TEST_F(SerialSimTest, Kind100LearnsUntilStopped) {
    StartConnected(kSerialKind38400);
    const auto started = Exchange(Kind100LearnStart(), 6, [](const ByteArray&) { return true; });
    ASSERT_TRUE(started);
    EXPECT_EQ(ToHex(*started), "00 FF AC 04 01 B1");
    ByteArray bytes;
    ASSERT_EQ(sim.Command("learn 0 900 -450 900 -450 900 -450").rfind("ok ", 0), 0u);
    ASSERT_EQ(link->Com().ReadAtLeast(bytes, 12), 12);
    EXPECT_EQ(ToHex(bytes), "00 00 01 10 0E 08 07 00 03 00 00 00");
    const auto stopped = Exchange(Kind100LearnStop(), 6, [](const ByteArray&) { return true; });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(ToHex(*stopped), "00 FF AC 04 00 B0");
    EXPECT_EQ(sim.Command("learn 0 900 -450"), "error not learning");
}

// A remote leaves the factory with its model id: the simulator stands in for one of the model
// named on its command line, where the program reads the id on that chip.
TEST(SimModelOption, TheRemoteHoldsTheNamedModelWhereItsChipKeepsIt) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* peek;
        const char* bytes;
    };
    const Case cases[] = {
        {"serial", {"--model", "0402"}, "peek 8 8", "ok FFFFFFFF0204FDFB"},
        {"HID chip type 3",
         {"--hid", "0", "--chip", "09090000", "--model", "0103"},
         "peek 8 8",
         "ok FFFFFFFF0301FCFE"},
        {"HID chip type 1",
         {"--hid", "0", "--chip", "08080000", "--model", "0103"},
         "peek 8 8",
         "ok 0103FFFFFFFFFFFF"},
        {"none", {}, "peek 8 8", "ok FFFFFFFFFFFFFFFF"},
    };
    for (const Case& c : cases) {
        SimProcess sim;
        std::string error;
        ASSERT_TRUE(sim.Start(100, kTimeScale, c.args, error)) << c.what << ": " << error;
        EXPECT_EQ(sim.Command(c.peek), c.bytes) << c.what;
    }
    for (const char* bad : {"402", "04020", "FFFF", "NV-X"}) {
        SimProcess sim;
        std::string error;
        EXPECT_FALSE(sim.Start(100, kTimeScale, {"--model", bad}, error)) << bad;
    }
}

} // namespace
} // namespace ir::device

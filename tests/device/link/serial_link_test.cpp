// The serial side of the link's probing, read windows and transactions against a scripted port on
// a virtual clock: replies in pieces, late, short, stale or endless, and ports that fail.
#include "SerialTestDoubles.h"
#include "device/link/DeviceManager.h"
#include "device/link/PortRoutines.h"
#include "device/link/ProductTable.h"
#include "device/link/SerialFrames.h"
#include "device/link/SerialPortSession.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace ir::device {
namespace {

using testing::FakeLinkClock;
using testing::FakeSerialPort;
using testing::Hex;
using testing::ToHex;
using Arrivals = std::vector<FakeSerialPort::Arrival>;

// A whole 15-byte identify reply of the 38400 programmer; Probe38400 checks all of it, so flipping
// one byte makes it fail.
const ByteArray kIdentifyFrame100 = Hex("00 FF B0 0D 00 00 FF FF 32 39 36 31 00 00 8D");

// True when tail ends bytes; 19200 writes carry zeros ahead of the frame, so an exact match would
// miss them.
bool EndsWith(const ByteArray& bytes, const ByteArray& tail) {
    return bytes.size() >= tail.size() && std::equal(tail.begin(), tail.end(), bytes.end() - tail.size());
}

// A 19200-baud programmer answering its identify probe with replySize bytes.
FakeSerialPort::Responder Programmer19200(std::size_t replySize) {
    return [replySize](const std::string&, std::int32_t baud, const ByteArray& written) {
        // Answers only at 19200 and only a write that ends with the probe frame, so the leading
        // zeros do not matter. The reply is replySize bytes of 0x33 arriving at offset 1.
        if (baud != 19200 || !EndsWith(written, Kind101IdentifyProbe())) return Arrivals{};
        return Arrivals{{1, ByteArray(replySize, 0x33)}};
    };
}

// A 38400-baud programmer answering its identify probe with the given pieces.
FakeSerialPort::Responder Programmer38400(Arrivals reply) {
    return [reply](const std::string&, std::int32_t baud, const ByteArray& written) {
        // Requires the probe exactly, with nothing ahead of it, since 38400 frames are written
        // bare.
        if (baud != 38400 || written != Kind100IdentifyProbe()) return Arrivals{};
        return reply;
    };
}

class SerialPortSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto fake = std::make_unique<FakeSerialPort>(clock);
        // The session owns the port; port stays a raw pointer for scripting and inspecting it
        // while com lives.
        port = fake.get();
        // The lister reads ports through this on each call, so a test can change the list after
        // SetUp.
        com = std::make_unique<SerialPortSession>(
            std::move(fake), [this] { return ports; }, clock);
    }

    // Counts the writes made while the port was open at baud, showing which probe rates ran.
    std::size_t WritesAt(std::int32_t baud) const {
        std::size_t count = 0;
        for (const auto& w : port->writes)
            count += w.baud == baud ? 1 : 0;
        return count;
    }

    FakeLinkClock clock;
    FakeSerialPort* port = nullptr;
    std::vector<std::string> ports{"/dev/ttyUSB0"};
    std::unique_ptr<SerialPortSession> com;
};

TEST_F(SerialPortSessionTest, Probe19200NeedsFiftyTwoBytes) {
    port->responder = Programmer19200(51);
    EXPECT_FALSE(com->Probe19200("/dev/ttyUSB0"));
    // 51 bytes is one short, so all seven tries run. The first write shows 20 zero bytes ahead of
    // the probe frame.
    ASSERT_EQ(port->writes.size(), 7u); // every try used
    EXPECT_EQ(ToHex(port->writes[0].bytes),
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 AF 06 00 00 30 E5");

    port->writes.clear();
    port->responder = Programmer19200(52);
    // With 52 bytes the first try succeeds and the port is left open.
    EXPECT_TRUE(com->Probe19200("/dev/ttyUSB0"));
    EXPECT_EQ(port->writes.size(), 1u);
    EXPECT_TRUE(com->IsOpen());
}

TEST_F(SerialPortSessionTest, Probe38400FindsTheReplyAfterLeadingBytes) {
    ByteArray reply = Hex("12 34 56");
    reply.insert(reply.end(), kIdentifyFrame100.begin(), kIdentifyFrame100.end());
    // Three unrelated bytes ahead of the frame do not keep the probe from finding it.
    port->responder = Programmer38400({{1, reply}});
    EXPECT_TRUE(com->Probe38400("/dev/ttyUSB0"));
}

TEST_F(SerialPortSessionTest, Probe38400WaitsForTheEndOfTheIdentifyFrame) {
    // The first 13 bytes of the frame come at once, its last two a little later: a read that
    // stopped at 13 bytes would miss the programmer on every try.
    const ByteArray head(kIdentifyFrame100.begin(), kIdentifyFrame100.begin() + 13);
    const ByteArray tail(kIdentifyFrame100.begin() + 13, kIdentifyFrame100.end());
    port->responder = Programmer38400({{1, head}, {30, tail}});
    EXPECT_TRUE(com->Probe38400("/dev/ttyUSB0"));
    EXPECT_EQ(port->writes.size(), 1u);
}

TEST_F(SerialPortSessionTest, Probe38400RejectsADamagedFrame) {
    ByteArray damaged = kIdentifyFrame100;
    // One flipped bit fails the frame on all seven tries, and the port is closed afterwards.
    damaged[9] ^= 0x01;
    port->responder = Programmer38400({{1, damaged}});
    EXPECT_FALSE(com->Probe38400("/dev/ttyUSB0"));
    EXPECT_EQ(port->writes.size(), 7u);
    EXPECT_FALSE(com->IsOpen());
}

TEST_F(SerialPortSessionTest, ScanTriesEveryPortAtBothRates) {
    ports = {"/dev/ttyS0", "/dev/ttyUSB0"};
    port->missingPorts = {"/dev/ttyS0"};
    port->responder = Programmer38400({{1, kIdentifyFrame100}});
    ASSERT_TRUE(com->FindSerialDevice());
    EXPECT_EQ(com->DeviceKind(), kSerialKind38400);
    EXPECT_EQ(com->PortName(), "/dev/ttyUSB0");
    const std::vector<std::pair<std::string, std::int32_t>> opens = {
        {"/dev/ttyS0", 19200}, {"/dev/ttyS0", 38400}, {"/dev/ttyUSB0", 19200}, {"/dev/ttyUSB0", 38400}};
    // ttyS0 cannot be opened but is still tried at both rates, 19200 first, before ttyUSB0.
    EXPECT_EQ(port->opens, opens);
    EXPECT_TRUE(com->IsOpen()); // left open at the rate that found it
}

TEST_F(SerialPortSessionTest, ScanFindsThe19200ProgrammerFirst) {
    port->responder = Programmer19200(60);
    ASSERT_TRUE(com->FindSerialDevice());
    EXPECT_EQ(com->DeviceKind(), kSerialKind19200);
    // A 19200 programmer is found before any write at 38400.
    EXPECT_EQ(WritesAt(38400), 0u);
}

TEST_F(SerialPortSessionTest, OwnerProbeThatFindsNothingStillLetsThe38400ProgrammerBeFound) {
    port->responder = Programmer38400({{1, kIdentifyFrame100}});
    int ownerCalls = 0;
    // The owner's hook takes the place of the built-in 19200 probe. Handled with found false skips
    // that rate, yet the scan still goes on to 38400.
    com->SetOnProbe([&ownerCalls](SerialTransport&, const std::string&, bool& handled, bool& found) {
        ++ownerCalls;
        handled = true;
        found = false;
    });
    ASSERT_TRUE(com->FindSerialDevice());
    EXPECT_EQ(com->DeviceKind(), kSerialKind38400);
    EXPECT_EQ(ownerCalls, 1);
    EXPECT_EQ(WritesAt(19200), 0u); // the owner already probed that rate
}

TEST_F(SerialPortSessionTest, OwnerProbeThatFindsDecidesTheKind) {
    com->SetOnProbe([](SerialTransport& p, const std::string& name, bool& handled, bool& found) {
        handled = true;
        // Opening at 19200 and reporting found is enough for the session to take the 19200 kind;
        // no probe bytes are written.
        found = p.Open(name, 19200);
    });
    ASSERT_TRUE(com->FindSerialDevice());
    EXPECT_EQ(com->DeviceKind(), kSerialKind19200);
    EXPECT_TRUE(port->writes.empty());
}

TEST_F(SerialPortSessionTest, OwnerProbeThatThrowsCountsAsNotHandled) {
    port->responder = Programmer19200(52);
    // A throwing hook counts as not handled, so the built-in 19200 probe runs and finds the
    // programmer.
    com->SetOnProbe([](SerialTransport&, const std::string&, bool& handled, bool&) {
        handled = true;
        throw std::runtime_error("probe failed");
    });
    ASSERT_TRUE(com->FindSerialDevice());
    EXPECT_EQ(com->DeviceKind(), kSerialKind19200);
}

TEST_F(SerialPortSessionTest, ScanWithoutPortsFindsNothing) {
    ports.clear();
    EXPECT_FALSE(com->FindSerialDevice());
    // A lister that throws ends the scan with nothing found and no exception, as an empty list
    // does.
    SerialPortSession throwing(
        std::make_unique<FakeSerialPort>(clock),
        []() -> std::vector<std::string> { throw std::runtime_error("no list"); }, clock);
    EXPECT_FALSE(throwing.FindSerialDevice());
}

TEST_F(SerialPortSessionTest, ReadAtLeastReturnsWhatCameWhenTheWindowEnds) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 19200));
    port->Inject(Hex("01 02 03 04 05"));
    const std::int64_t start = clock.now;
    ByteArray bytes;
    // Only five of ten wanted bytes ever come, and the read returns them after the whole window
    // has passed.
    EXPECT_EQ(com->ReadAtLeast(bytes, 10), 5);
    EXPECT_EQ(ToHex(bytes), "01 02 03 04 05");
    EXPECT_GE(clock.now - start, SerialPortSession::kReadWindowMs);
}

TEST_F(SerialPortSessionTest, ReadAtLeastCollectsPiecesUntilQuiet) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 19200));
    // Each read gives at most 3 bytes and the last two arrive at 50; the pieces are joined until
    // all 9 wanted are there.
    port->maxPerRead = 3;
    port->Inject(Hex("01 02 03 04 05 06 07"));
    port->Inject(Hex("08 09"), 50);
    ByteArray bytes;
    EXPECT_EQ(com->ReadAtLeast(bytes, 9), 9);
    EXPECT_EQ(ToHex(bytes), "01 02 03 04 05 06 07 08 09");
}

// A port that can wait for input ends the read when the last piece is there, not at the next
// 20 ms pause; one that cannot (or a clock that is not real time) pauses as before. The bytes and
// the 200 ms window are the same either way.
TEST_F(SerialPortSessionTest, ReadAtLeastWaitsOnThePortForTheRestOfTheReply) {
    // lastPieceAt is when the final five bytes arrive, took is the clock time the read should use,
    // and paused tells whether the clock slept.
    struct Case {
        const char* what;
        bool portWaits;
        bool realClock;
        std::int64_t lastPieceAt;
        std::int32_t wanted;
        std::int32_t received;
        std::int64_t took;
        bool paused;
    };
    const Case cases[] = {
        {"waits: done when the reply is whole", true, true, 7, 9, 9, 7, false},
        {"waits: a short reply ends with the window", true, true, 7, 20, 9, SerialPortSession::kReadWindowMs,
         false},
        {"port cannot wait: 20 ms pauses", false, true, 7, 9, 9, SerialPortSession::kReadPauseMs, true},
        {"clock not real time: 20 ms pauses", true, false, 7, 9, 9, SerialPortSession::kReadPauseMs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp again gives each case a fresh port and session. The clock carries on, so time is
        // measured from start and the sleep count is reset.
        SetUp();
        clock.sleeps = 0;
        port->canWait = c.portWaits;
        clock.realTime = c.realClock;
        ASSERT_TRUE(port->Open("/dev/ttyUSB0", 19200));
        port->Inject(Hex("01 02 03 04"), 2);
        port->Inject(Hex("05 06 07 08 09"), c.lastPieceAt);
        const std::int64_t start = clock.now;
        ByteArray bytes;
        EXPECT_EQ(com->ReadAtLeast(bytes, c.wanted), c.received);
        EXPECT_EQ(ToHex(bytes), "01 02 03 04 05 06 07 08 09");
        EXPECT_EQ(clock.now - start, c.took);
        EXPECT_EQ(clock.sleeps > 0, c.paused);
    }
}

TEST_F(SerialPortSessionTest, ReadBuffersAreBounded) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 19200));
    // An endless stream stops each read at its buffer size, for the session and for the free port
    // routines alike.
    port->flood = true;
    ByteArray bytes;
    EXPECT_EQ(com->ReadAtLeast(bytes, 100000), static_cast<std::int32_t>(SerialPortSession::kReadBufferSize));
    EXPECT_EQ(bytes.size(), SerialPortSession::kReadBufferSize);
    EXPECT_EQ(com->ReadAvailable(bytes), static_cast<std::int32_t>(SerialPortSession::kAvailableReadSize));
    EXPECT_EQ(PortReadAvailable(*port, bytes),
              static_cast<std::int32_t>(SerialPortSession::kAvailableReadSize));
    EXPECT_LE(PortReadAtLeast(*port, bytes, 100000, clock),
              static_cast<std::int32_t>(SerialPortSession::kReadBufferSize));
}

TEST_F(SerialPortSessionTest, TransactDropsStaleInputBeforeWriting) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 19200));
    // Three stale bytes wait in the input before the write; only the 3-byte reply comes back.
    port->Inject(Hex("EE EE EE"));
    port->responder = [](const std::string&, std::int32_t, const ByteArray&) {
        return Arrivals{{2, Hex("01 02 03")}};
    };
    ByteArray bytes = Hex("55 AE 03 B1");
    EXPECT_EQ(com->Transact(bytes, 3), 3);
    EXPECT_EQ(ToHex(bytes), "01 02 03");

    bytes = Hex("55 AD 03 B0");
    EXPECT_EQ(com->Transact(bytes, 0), 1); // nothing wanted: the frame stays
    EXPECT_EQ(ToHex(bytes), "55 AD 03 B0");
}

TEST_F(SerialPortSessionTest, ClosedPortAnswersMinusOne) {
    ByteArray bytes = Hex("01");
    // With no port open, transactions and reads give -1 and available reads give 0. No port was
    // lost, so there is nothing to report.
    EXPECT_EQ(com->Transact(bytes, 1), -1);
    EXPECT_EQ(com->ReadAtLeast(bytes, 1), -1);
    EXPECT_EQ(com->ReadAvailable(bytes), 0);
    EXPECT_FALSE(com->Write(bytes));
    EXPECT_FALSE(com->TakePortLost());
}

TEST_F(SerialPortSessionTest, WriteKeepsOutputThatIsStillOnItsWay) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 38400));
    EXPECT_TRUE(com->Write(Hex("01 02")));
    EXPECT_TRUE(com->Write(Hex("03 04")));
    // Each write drops only pending input, so earlier output still on its way is kept; only Purge
    // clears both.
    EXPECT_EQ(port->inputPurges, 2);
    EXPECT_EQ(port->fullPurges, 0);
    com->Purge();
    EXPECT_EQ(port->fullPurges, 1);
}

TEST_F(SerialPortSessionTest, AFailingPortIsClosedAndReportedOnce) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 38400));
    port->failReads = true;
    ByteArray bytes = Hex("01");
    // A failed read closes the port and sets the lost flag, which TakePortLost returns once and
    // then clears.
    EXPECT_EQ(com->Transact(bytes, 4), -1);
    EXPECT_FALSE(com->IsOpen());
    EXPECT_TRUE(com->TakePortLost());
    EXPECT_FALSE(com->TakePortLost());

    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 38400));
    port->failReads = false;
    port->failWrites = true;
    // A failed write closes the port and sets the flag in the same way.
    EXPECT_FALSE(com->Write(bytes));
    EXPECT_FALSE(com->IsOpen());
    EXPECT_TRUE(com->TakePortLost());
}

TEST_F(SerialPortSessionTest, The19200KindGetsTwentyZerosAheadOfEveryTransaction) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 19200));
    port->responder = [](const std::string&, std::int32_t, const ByteArray& written) {
        if (!EndsWith(written, Kind101Identify())) return Arrivals{};
        return Arrivals{{1, Hex("55 AE 07 01 00 00 00 B6")}};
    };
    ByteArray bytes = Kind101Identify();
    // TransactFor puts 20 zeros ahead of the frame only for the 19200 kind; the reply comes back
    // without them.
    EXPECT_EQ(com->TransactFor(kSerialKind19200, bytes, 8), 8);
    EXPECT_EQ(ToHex(bytes), "55 AE 07 01 00 00 00 B6");
    EXPECT_EQ(port->writes.back().bytes, WithZeroPrefix(Kind101Identify()));

    bytes = Kind101Run();
    // Nothing wanted returns 1 and leaves the frame in the buffer, as Transact does.
    EXPECT_EQ(com->TransactFor(kSerialKind19200, bytes, 0), 1);
    EXPECT_EQ(bytes, Kind101Run());
    EXPECT_EQ(port->writes.back().bytes, WithZeroPrefix(Kind101Run()));

    bytes = Kind101Identify();
    EXPECT_EQ(com->TransactFor(kSerialKind38400, bytes, 8), 8);
    // The 38400 kind writes the same frame bare.
    EXPECT_EQ(port->writes.back().bytes, Kind101Identify());
}

TEST_F(SerialPortSessionTest, ReportsTravelWrapped) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 38400));
    EXPECT_TRUE(com->WriteReport(Hex("00 BB 34 12 AA AA AA AA A9 00 00")));
    // Only report bytes 1 to 8 travel, after the 00 FF AE 0B head and before a trailing sum byte;
    // the report's last two zeros are left out.
    EXPECT_EQ(ToHex(port->writes.back().bytes), "00 FF AE 0B BB 34 12 AA AA AA AA A9 0B");

    ByteArray reply;
    port->Inject(Hex("00 FF AE 0C 00 BB 34 12 01 02 03 04 0B 12"));
    ASSERT_TRUE(com->ReadReport(reply));
    EXPECT_EQ(ToHex(reply), "00 BB 34 12 01 02 03 04 0B");
    port->Inject(Hex("00 FF AE 0C 00 BB 34 12 01 02 03 04"));
    // Without the wrapper's last byte the reply is 12 bytes and would lose report byte 8, so it is
    // refused.
    EXPECT_FALSE(com->ReadReport(reply));
}

TEST_F(SerialPortSessionTest, LongPacketsGoOutWholeInEightByteReports) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 38400));
    ByteArray packet;
    for (int i = 0; i < 20; ++i)
        packet.push_back(static_cast<std::uint8_t>(0x80 + i));
    port->responder = [this](const std::string&, std::int32_t, const ByteArray&) {
        // The scripted reply comes only once three reports have been written.
        if (port->writes.size() < 3) return Arrivals{};
        return Arrivals{{5, Hex("00 FF AE 0C 00 AA F1 00 14 00 00 00 AF 98")}};
    };
    EXPECT_TRUE(com->SendReports(packet));
    ASSERT_EQ(port->writes.size(), 3u);
    EXPECT_EQ(ToHex(port->writes[0].bytes), "00 FF AE 0B 80 81 82 83 84 85 86 87 D5");
    EXPECT_EQ(ToHex(port->writes[1].bytes), "00 FF AE 0B 88 89 8A 8B 8C 8D 8E 8F 15");
    // 20 bytes make three reports of eight; the last four places of the third are filled with FF.
    EXPECT_EQ(ToHex(port->writes[2].bytes), "00 FF AE 0B 90 91 92 93 FF FF FF FF FB");
}

TEST_F(SerialPortSessionTest, APacketWithoutReplyOrWithAFailedWriteIsNotSent) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 38400));
    // With no responder no reply comes, so the packet counts as not sent; with writes failing
    // after the port is reopened, it is not sent either.
    EXPECT_FALSE(com->SendReports(ByteArray(10, 0x01)));
    port->failWrites = true;
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 38400));
    EXPECT_FALSE(com->SendReports(ByteArray(10, 0x01)));
}

TEST_F(SerialPortSessionTest, PortRoutinesOnAPortOpenedElsewhere) {
    ASSERT_TRUE(port->Open("/dev/ttyUSB0", 19200));
    port->responder = Programmer19200(52);
    ByteArray bytes = WithZeroPrefix(Kind101IdentifyProbe());
    // The free routines work on a port opened directly, without the session.
    EXPECT_TRUE(PortTransact(*port, bytes, 52, clock));
    EXPECT_EQ(bytes.size(), 52u);

    port->responder = Programmer19200(51);
    bytes = WithZeroPrefix(Kind101IdentifyProbe());
    EXPECT_FALSE(PortTransact(*port, bytes, 52, clock)); // time ran out short of 52
    port->Close();
    // A closed port fails the transaction and reads as -1.
    EXPECT_FALSE(PortTransact(*port, bytes, 52, clock));
    EXPECT_EQ(PortReadAtLeast(*port, bytes, 1, clock), -1);
}

// The program's link with no HID devices, falling back to the scripted port: connection state and
// the events it fires. No device watch runs on the virtual clock; a test re-detects where the
// watch would, after a device change.
class SerialFallbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto fake = std::make_unique<FakeSerialPort>(clock);
        port = fake.get();
        HidLinkParts parts;
        parts.serialPort = std::move(fake);
        parts.serialPorts = [this] { return ports; };
        parts.clock = &clock;
        // No background watch runs on the virtual clock, so the tests call Redetect where it would
        // act.
        parts.watchDevices = false;
        link = std::make_unique<DeviceManager>(std::move(parts));
        // Serial fallback is switched on, and every connection change is recorded in changes.
        link->SetAllowSerial(true);
        link->SetOnChange([this](bool connected) { changes.push_back(connected); });
    }

    // Runs detection as the device watch would and returns the connection state afterwards.
    bool Redetect() {
        link->RedetectDevice();
        return link->Connected();
    }

    FakeLinkClock clock;
    FakeSerialPort* port = nullptr;
    std::vector<std::string> ports{"/dev/ttyUSB0"};
    std::unique_ptr<DeviceManager> link;
    std::vector<bool> changes;
};

TEST_F(SerialFallbackTest, DetectionSetsKindAndFiresChange) {
    EXPECT_FALSE(Redetect());
    EXPECT_TRUE(changes.empty()); // was not connected: nothing changed

    port->responder = Programmer38400({{1, kIdentifyFrame100}});
    // Finding the 38400 programmer fires one change and takes index 100's row: transmit and cancel
    // learning, no far learning, 64-byte lengths on the serial transport.
    ASSERT_TRUE(Redetect());
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(link->DeviceIndex(), kSerialKind38400);
    EXPECT_EQ(link->Transport(), ProgrammerLink::TransportSerial);
    EXPECT_EQ(link->WriteLength(), 64);
    EXPECT_EQ(link->ReadLength(), 64);
    EXPECT_TRUE(link->CanTransmit());
    EXPECT_TRUE(link->CanCancelLearn());
    EXPECT_FALSE(link->CanFarLearn());
    EXPECT_EQ(link->Mode(), 1);
}

TEST_F(SerialFallbackTest, AFailingPortEndsInOneDisconnection) {
    port->responder = Programmer19200(52);
    ASSERT_TRUE(Redetect());
    // Index 101 cannot transmit, as the table says.
    EXPECT_FALSE(link->CanTransmit());
    port->failReads = true;
    ByteArray bytes = Kind101Identify();
    // The failed read returns -1 and loses the port; the next Redetect reports the one
    // disconnection.
    EXPECT_EQ(link->SerialTransact(bytes, 8), -1);
    EXPECT_FALSE(Redetect()); // as the device watch does after the failure
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(link->SerialTransact(bytes, 8), -1);
    EXPECT_FALSE(link->SendBuffer(Hex("AA F1 FF 00 00")));
    // Calls on the lost link fail, and a further Redetect has nothing new to report, so changes
    // keeps its two entries.
    EXPECT_FALSE(Redetect());
    EXPECT_EQ(changes.size(), 2u);
}

} // namespace
} // namespace ir::device

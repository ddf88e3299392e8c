#pragma once
// A virtual clock and a scripted serial port, so the link's probing and read windows run without
// waiting and a reply can arrive in pieces at chosen times.

#include "device/link/LinkClock.h"
#include "device/link/SerialTransport.h"
#include "engine/IrTypes.h"

#include <deque>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace ir::device::testing {

using engine::ByteArray;

ByteArray Hex(const std::string& text);
std::string ToHex(const ByteArray& bytes);

class FakeLinkClock : public LinkClock {
  public:
    std::int64_t NowMs() noexcept override { return now; }
    void SleepMs(std::int64_t ms) noexcept override {
        if (ms > 0) {
            now += ms;
            ++sleeps;
        }
    }
    // As a real clock, so a port's wait stands in for pauses.
    std::int64_t RealMs(std::int64_t ms) noexcept override { return realTime ? ms : -1; }
    std::int64_t now = 1000;
    bool realTime = false;
    int sleeps = 0;
};

class FakeSerialPort : public SerialTransport {
  public:
    // Bytes the device sends delayMs after the write that caused them.
    struct Arrival {
        std::int64_t delayMs = 0;
        ByteArray bytes;
    };
    using Responder = std::function<std::vector<Arrival>(const std::string& port, std::int32_t baud,
                                                         const ByteArray& written)>;

    explicit FakeSerialPort(FakeLinkClock& clock) : clock_(clock) {}

    bool Open(const std::string& portName, std::int32_t baud) noexcept override;
    void Close() noexcept override { open_ = false; }
    bool IsOpen() const noexcept override { return open_; }
    std::int32_t Read(std::uint8_t* buffer, std::size_t maxCount) noexcept override;
    bool Write(const std::uint8_t* data, std::size_t count) noexcept override;
    bool PurgeInput() noexcept override;
    bool PurgeInputOutput() noexcept override;
    // With canWait, moves the clock to the next arrival, or by timeoutMs when none comes sooner.
    bool WaitReadable(std::int64_t timeoutMs) noexcept override;

    void Inject(ByteArray bytes, std::int64_t delayMs = 0);

    Responder responder;
    std::set<std::string> missingPorts;
    std::size_t maxPerRead = std::numeric_limits<std::size_t>::max();
    bool flood = false;     // every read brings as many bytes as asked for
    bool failReads = false; // reads fail as on a vanished device
    bool failWrites = false;
    bool canWait = false;

    struct Written {
        std::string port;
        std::int32_t baud;
        ByteArray bytes;
    };
    std::vector<std::pair<std::string, std::int32_t>> opens;
    std::vector<Written> writes;
    int inputPurges = 0;
    int fullPurges = 0;

  private:
    struct Pending {
        std::int64_t atMs;
        ByteArray bytes;
    };

    FakeLinkClock& clock_;
    bool open_ = false;
    std::string port_;
    std::int32_t baud_ = 0;
    std::deque<Pending> input_;
};

} // namespace ir::device::testing

// Replies come from a device (or anything that answers on a serial port): every parser of reports
// and frames, and the link's read loop fed the bytes in pieces, must stay within the data and
// within their buffers.
#include "device/link/DeviceReports.h"
#include "device/link/LinkClock.h"
#include "device/link/ProductTable.h"
#include "device/link/SerialFrames.h"
#include "device/link/SerialPortSession.h"
#include "device/link/SerialTransport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using ir::device::ByteArray;

// Time here moves only when the session sleeps, and each sleep advances it by at least 1 ms, so a
// loop waiting on a deadline still reaches it even when asked to sleep 0 ms or less.
class VirtualClock : public ir::device::LinkClock {
  public:
    std::int64_t NowMs() noexcept override { return now; }
    void SleepMs(std::int64_t ms) noexcept override { now += std::max<std::int64_t>(ms, 1); }
    std::int64_t now = 0;
};

// Hands out the fuzz bytes in pieces of the sizes the data itself chooses.
class ReplayPort : public ir::device::SerialTransport {
  public:
    ReplayPort(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Open(const std::string&, std::int32_t) noexcept override { return open_ = true; }
    void Close() noexcept override { open_ = false; }
    bool IsOpen() const noexcept override { return open_; }
    // The size of each piece comes from the byte at the current position, 1 + byte % 17, so 1 to
    // 17 bytes, cut down to maxCount and to what remains. A byte of 37 gives 37 % 17 = 3, so 4
    // bytes. An exhausted port returns 0, and a closed one returns -1.
    std::int32_t Read(std::uint8_t* buffer, std::size_t maxCount) noexcept override {
        if (!open_) return -1;
        if (at_ >= size_) return 0;
        const std::size_t piece = std::min<std::size_t>({maxCount, size_ - at_, 1u + data_[at_] % 17});
        std::copy_n(data_ + at_, piece, buffer);
        at_ += piece;
        return static_cast<std::int32_t>(piece);
    }
    bool Write(const std::uint8_t*, std::size_t) noexcept override { return open_; }
    bool PurgeInput() noexcept override { return open_; }
    bool PurgeInputOutput() noexcept override { return open_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool open_ = false;
};

// Aborting turns a broken property into a crash that the fuzzer reports.
void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ir::device;
    const ByteArray reply(data, data + size);
    // The first two bytes, little-endian, give the address the parsers are asked about: 0x34 0x12
    // gives 0x1234. Shorter input uses 0. The same bytes are also the reply.
    const std::uint16_t address = size >= 2 ? static_cast<std::uint16_t>(data[0] | (data[1] << 8)) : 0;

    ByteArray info;
    // Sizes and sums are checked only when a parser accepts the reply. Calls whose results go
    // unchecked run so that any read outside the data is caught.
    if (ParseIdentifyReply(reply, info)) Check(info.size() == 4 || info.size() == 6);
    DeviceWord word{};
    if (ParseReadWordReply(reply, address, word)) Check(CheckReplySum(reply));
    IsEchoReply(ReadWordReport(address), reply);
    IsLearnAckPayload(reply.data(), reply.size());
    ByteArray report;
    if (UnwrapReply(reply, report)) Check(report.size() == 9);
    std::uint32_t number = 0;
    ParseKind101IdentifyReply(reply, number);
    std::array<std::uint8_t, kSerialDataChunk> chunk{};
    FindReadData(reply, address, false, chunk);
    FindReadData(reply, address, true, chunk);
    IsWriteAck(reply, address);
    // An offset that is found lies between 3 and the end of the reply.
    if (const auto at = FindLearnedUpload(reply, size)) Check(*at >= 3 && *at <= size);
    ContainsBytes(reply, Kind100IdentifyReply());

    VirtualClock clock;
    auto port = std::make_unique<ReplayPort>(data, size);
    // The raw pointer is kept before the session takes ownership, so the port can be opened
    // directly. A port that was never opened would return -1 on every read.
    ReplayPort* raw = port.get();
    SerialPortSession com(std::move(port), {}, clock);
    raw->Open("fuzz", 38400);
    // The last byte chooses how many bytes to ask for, last * 64 - 100, which ranges from -100 to
    // 16220: 0 asks for -100, 2 asks for 28. Empty input asks for 14.
    const std::int32_t wanted = size > 0 ? static_cast<std::int32_t>(data[size - 1]) * 64 - 100 : 14;
    ByteArray bytes;
    const std::int32_t count = com.ReadAtLeast(bytes, wanted);
    Check(count >= 0 && static_cast<std::size_t>(count) == bytes.size() &&
          bytes.size() <= SerialPortSession::kReadBufferSize);
    ByteArray wrapped;
    if (com.ReadReport(wrapped)) Check(wrapped.size() == 9);
    // The transaction reuses the same port, so it reads whatever bytes the earlier reads left
    // behind.
    bytes = Kind101Read(address);
    com.TransactFor(kSerialKind19200, bytes, 16);
    Check(bytes.size() <= SerialPortSession::kReadBufferSize + kKind101ZeroPrefix + 7);
    return 0;
}

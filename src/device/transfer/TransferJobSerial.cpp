// The serial family's steps of the programming thread: 55-frames through SerialTransact. The
// operations themselves are shared with the HID family (TransferJob.cpp).

#include "device/image/DeviceHeaderBlock.h"
#include "device/image/RemoteImageLayout.h"
#include "device/link/SerialFrames.h"
#include "device/transfer/TransferJob.h"

#include <algorithm>

namespace ir::device {

namespace {
constexpr std::int32_t kSerialChipType = 101;
constexpr std::uint16_t kImageAddress = 16;
constexpr std::size_t kImageChunk = kSerialImageChunk;
} // namespace

// A transaction counts as done only when SerialTransact returns a positive count; on return, frame
// holds whatever the link put there in place of the command.
bool TransferJob::Transact(ByteArray& frame, std::int32_t wanted) {
    return link_.SerialTransact(frame, wanted) > 0;
}

// Runs items 0..count-1 in order, retrying each until tryItem accepts it, with a pause after every
// try. A dropped link restarts from item 0 with the bar reset. Returns true only when every item
// passed; a stop gives false, and a count of 0 gives true at once.
bool TransferJob::SerialItems(std::int32_t count, std::int32_t pauseMs,
                              const std::function<bool(std::int32_t item)>& tryItem) {
    BeginStep(count);
    std::int32_t k = 0;
    while (k < count && !Stopped()) {
        if (!link_.Connected()) {
            k = 0;
            progress_ = 0;
            ShowBar();
            Pause(pauseMs);
            continue;
        }
        if (tryItem(k)) {
            ++k;
            progress_ = k;
            ShowBar();
        }
        Pause(pauseMs);
    }
    return k >= count;
}

// Used only for the identify frame: a reply counts only if it parses as an identify reply. On
// success frame holds that reply.
bool TransferJob::SerialCommand(ByteArray& frame) {
    BeginStep(1);
    const ByteArray command = frame;
    while (!Stopped()) {
        if (!link_.Connected()) {
            Pause(10);
            continue;
        }
        // Transact replaced the frame with the last reply, so each retry sends the saved command
        // again.
        frame = command;
        std::uint32_t unused = 0;
        if (Transact(frame, 8) && ParseKind101IdentifyReply(frame, unused)) {
            progress_ = 1;
            ShowBar();
            return true;
        }
        Pause(20);
    }
    return false;
}

// Besides the serial number, reads 40 bytes from address 8: the four mode bytes, then the
// configuration block kept in config_.
bool TransferJob::IdentifySerial() {
    pub_.ChipType = kSerialChipType;
    ByteArray reply = Kind101Identify();
    if (!SerialCommand(reply)) return false;
    std::uint32_t number = 0;
    ParseKind101IdentifyReply(reply, number);
    SerialNumber = static_cast<std::int32_t>(number);
    ByteArray bytes;
    // The buffer is rounded up to whole chunks, so it holds at least the 40 bytes asked for.
    if (!ReadBytesSerial(8, 40, bytes)) return false;
    std::copy_n(bytes.begin(), 4, pub_.BlockModes.begin());
    config_.assign(bytes.begin() + 4, bytes.begin() + 4 + kConfigBlockSize);
    return true;
}

// Reads ceil(count / kSerialDataChunk) frames, so the buffer may run past count and callers keep
// only the first count bytes; a count of 0 or less reads nothing and succeeds.
bool TransferJob::ReadBytesSerial(std::uint16_t start, std::int32_t count, ByteArray& buffer) {
    const auto frames =
        static_cast<std::int32_t>((std::max(count, 0) + kSerialDataChunk - 1) / kSerialDataChunk);
    buffer.assign(static_cast<std::size_t>(frames) * kSerialDataChunk, 0);
    return SerialItems(frames, 10, [&](std::int32_t k) {
        const auto address =
            static_cast<std::uint16_t>(start + kSerialDataChunk * static_cast<std::size_t>(k));
        std::array<std::uint8_t, kSerialDataChunk> data{};
        ByteArray frame = Kind101Read(address);
        if (!Transact(frame, 13) || !FindReadData(frame, address, false, data)) return false;
        std::copy(data.begin(), data.end(),
                  buffer.begin() + static_cast<std::ptrdiff_t>(kSerialDataChunk) * k);
        return true;
    });
}

// data is taken by value so the zero padding stays local; a chunk size of 0 is refused before it
// could divide. Example: 10 bytes in chunks of 4 pad to 12 and go out as 3 frames at start,
// start+4 and start+8, each needing an acknowledgement for its own address.
bool TransferJob::WriteChunksSerial(std::uint16_t start, std::size_t chunkSize, ByteArray data,
                                    std::int32_t wanted) {
    if (chunkSize == 0) return false;
    data.resize((data.size() + chunkSize - 1) / chunkSize * chunkSize, 0);
    return SerialItems(static_cast<std::int32_t>(data.size() / chunkSize), 20, [&](std::int32_t k) {
        const std::size_t offset = chunkSize * static_cast<std::size_t>(k);
        const auto address = static_cast<std::uint16_t>(start + offset);
        const auto from = data.begin() + static_cast<std::ptrdiff_t>(offset);
        ByteArray frame =
            Kind101Write(address, ByteArray(from, from + static_cast<std::ptrdiff_t>(chunkSize)));
        return Transact(frame, wanted) && IsWriteAck(frame, address);
    });
}

bool TransferJob::WriteBytesSerial(std::uint16_t start, std::size_t chunkSize, const ByteArray& data) {
    // Pending I/O on the link is cancelled before the first write frame goes out.
    link_.CancelIoAll();
    return WriteChunksSerial(start, chunkSize, data, 8);
}

bool TransferJob::WriteModesSerial() {
    // One 4-byte frame at address 8, where IdentifySerial read the mode bytes from.
    return WriteBytesSerial(8, 4, ByteArray(pub_.BlockModes.begin(), pub_.BlockModes.end()));
}

// Sends the run frame six times, 5 ms apart, without reading any reply; data_ is overwritten with
// that frame.
void TransferJob::FinishSerial() {
    data_ = Kind101Run();
    for (int i = 0; i < 6; ++i) {
        link_.SerialWrite(data_);
        if (i < 5) Pause(5);
    }
}

// Device addresses are image offsets plus 16, the image's start address. The records' position in
// data is stored in ExtKeyAreaPos even when none are read.
bool TransferJob::ReadKeyAreaSerial(const KeyAreaFields& fields, ByteArray& data) {
    if (fields.nameBytes > 0) {
        ByteArray bytes;
        if (!ReadBytesSerial(static_cast<std::uint16_t>(fields.nameOffset + 16), fields.nameBytes, bytes))
            return false;
        data.insert(data.end(), bytes.begin(), bytes.begin() + fields.nameBytes);
    }
    if (fields.protocols == 0 || pub_.IgnoreExtKeys) return true;
    pub_.ExtKeyAreaPos = static_cast<std::int32_t>(data.size());
    // Records start at image offset 32 (address 48); for example, a recordsEnd of 100 reads 68
    // bytes.
    if (fields.recordsEnd < 33) return true;
    ByteArray records;
    if (!ReadBytesSerial(48, fields.recordsEnd - 32, records)) return false;
    data.insert(data.end(), records.begin(), records.begin() + (fields.recordsEnd - 32));
    return true;
}

bool TransferJob::ReadChunkSerial(std::uint16_t address, std::span<std::uint8_t> chunk) {
    ByteArray frame = Kind101Read(address);
    std::array<std::uint8_t, kSerialDataChunk> data{};
    if (!Transact(frame, 16) || !FindReadData(frame, address, true, data)) return false;
    // A shorter chunk takes the frame's first bytes; a longer one keeps its tail unchanged.
    std::copy_n(data.begin(), std::min(data.size(), chunk.size()), chunk.begin());
    return true;
}

void TransferJob::ProgramRemoteSerial() {
    // The mode bytes read by IdentifySerial and changed below are put back on every return.
    const KeepModes keep{pub_, pub_.BlockModes};
    if (Stopped() || !IdentifySerial()) return;
    const std::span<const std::uint8_t> header =
        std::span<const std::uint8_t>(config_).subspan(4, kDeviceHeaderSize);
    // The remote's write counter counts only when its header checks and the check word is the
    // model id's complement. A genuine model id is the remote's own also before its first image,
    // so another model is asked about from the first Program on.
    const bool genuineModel = IsComplementWord(config_);
    const bool keepCounter = VerifyDeviceHeader(header) && genuineModel;
    if (genuineModel && !MayProgramOver(ImageWord(config_, 0))) return;
    // With the counter not kept, the whole configuration block is written as zeros by SealImage's
    // image.
    if (!keepCounter) std::fill(config_.begin(), config_.end(), 0);
    SealImage();
    if (!data_.empty()) {
        // Padding with zeros leaves the byte sum unchanged.
        data_.resize((data_.size() + kImageChunk - 1) / kImageChunk * kImageChunk, 0);
        std::uint32_t sum = 0;
        for (const std::uint8_t b : data_)
            sum += b;
        WriteChunksSerial(kImageAddress, kImageChunk, data_, 10);
        // The trailer at address 0 holds the image's end address and the low 16 bits of the sum,
        // low byte first, between 0xFF pairs. Example: a padded image of 256 bytes ends at 272,
        // stored as 0x10, 0x01.
        const std::uint32_t end = static_cast<std::uint32_t>(data_.size()) + kImageAddress;
        const ByteArray trailer{0xFF,
                                0xFF,
                                static_cast<std::uint8_t>(end & 0xFF),
                                static_cast<std::uint8_t>((end >> 8) & 0xFF),
                                static_cast<std::uint8_t>(sum & 0xFF),
                                static_cast<std::uint8_t>((sum >> 8) & 0xFF),
                                0xFF,
                                0xFF};
        WriteBytesSerial(0, 8, trailer);
    }
    pub_.BlockModes[0] = kModeProgramProgram;
    pub_.BlockModes[1] = kModeProgramProgram;
    WriteModesSerial();
    // A stop here leaves the remote without the run frames.
    if (Stopped()) return;
    FinishSerial();
    host_.Result(static_cast<std::int32_t>(data_.size()), {}, false);
}

} // namespace ir::device

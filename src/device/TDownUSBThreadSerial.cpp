// The serial family's operations of the programming thread: 55-frames through SerialTransact.

#include "device/DeviceHeaderBlock.h"
#include "device/DeviceReports.h"
#include "device/SerialFrames.h"
#include "device/TDownUSBThread.h"

#include <algorithm>

namespace ir::device {

namespace {
// Text ids passed to Text() for the host's questions and messages below.
constexpr std::int32_t kTextOtherModel = 108;
constexpr std::int32_t kTextBadHeader = 117;
constexpr std::int32_t kTextUnknownModel = 121;
constexpr std::int32_t kTextDeviceNumber = 126;
// Stored as pub_.ChipType at the start of each serial identify.
constexpr std::int32_t kSerialChipType = 101;
// Eight reads at 8-byte steps cover one 64-byte learning block in ReadMemorySerial, and progress
// counts these reads.
constexpr std::int32_t kChunksPerBlock = 8;
} // namespace

// Hands the requested operation to its serial routine; any other operation value does nothing.
void TDownUSBThread::RunSerial() {
    switch (operation_) {
    case DownProgram:
        ProgramRemoteSerial();
        break;
    case DownWriteWords:
        WriteWordsSerial();
        break;
    case DownReadBack:
        ReadRemoteSerial();
        break;
    case DownDeviceInfo:
        DeviceInfoSerial();
        break;
    case DownReadLearning:
        ReadLearningSerial();
        break;
    default:
        break;
    }
}

// SerialTransact works on frame in place, and callers parse frame afterwards as the reply. Only a
// positive result counts as success; wanted is passed through unchanged.
bool TDownUSBThread::Transact(TSSByteArray& frame, std::int32_t wanted) {
    return link_.SerialTransact(frame, wanted) > 0;
}

// Sends frame until a reply that ParseKind101IdentifyReply accepts comes back, pausing after each
// failed exchange and waiting while the link is down, so it returns false only when stopped. The
// command is kept in a copy because each exchange overwrites frame; on success frame holds the
// accepted reply.
bool TDownUSBThread::SerialCommand(TSSByteArray& frame) {
    BeginStep(1);
    const TSSByteArray command = frame;
    while (!Stopped()) {
        if (!link_.Connected()) {
            Pause(10);
            continue;
        }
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

bool TDownUSBThread::IdentifySerial() {
    pub_.ChipType = kSerialChipType;
    TSSByteArray reply = Kind101Identify();
    // SerialCommand leaves the accepted identify reply in reply, so it is parsed a second time
    // here for the serial number.
    if (!SerialCommand(reply)) return false;
    std::uint32_t number = 0;
    ParseKind101IdentifyReply(reply, number);
    SerialNumber = static_cast<std::int32_t>(number);
    TSSByteArray bytes;
    // Forty bytes from address 8: the first four are the block modes and the rest feed config_, so
    // kConfigBlockSize must not exceed 36. config_[0] sits at address 12, which puts the header at
    // config_[4] on address 16.
    if (!ReadBytesSerial(8, 40, bytes)) return false;
    std::copy_n(bytes.begin(), 4, pub_.BlockModes.begin());
    config_.assign(bytes.begin() + 4, bytes.begin() + 4 + kConfigBlockSize);
    return true;
}

bool TDownUSBThread::ReadBytesSerial(std::uint16_t start, std::int32_t count, TSSByteArray& buffer) {
    // Rounds count up to whole 8-byte frames, e.g. count 13 gives 2 frames and a 16-byte buffer,
    // and callers keep only the first count bytes. A count of zero or less reads nothing and
    // returns true.
    const std::int32_t frames = (std::max(count, 0) + 7) / 8;
    buffer.assign(static_cast<std::size_t>(frames) * 8, 0);
    BeginStep(frames);
    std::int32_t k = 0;
    while (k < frames && !Stopped()) {
        // A dropped link restarts the read from the first frame and the progress bar from zero.
        if (!link_.Connected()) {
            k = 0;
            progress_ = 0;
            ShowBar();
            Pause(10);
            continue;
        }
        const auto address = static_cast<std::uint16_t>(start + 8 * k);
        TSSByteArray frame = Kind101Read(address);
        std::array<std::uint8_t, kSerialDataChunk> data{};
        // A failed exchange or a reply that does not match address leaves k unchanged, so the same
        // frame is asked for again after the pause.
        if (Transact(frame, 13) && FindReadData(frame, address, false, data)) {
            std::copy(data.begin(), data.end(), buffer.begin() + 8 * k);
            ++k;
            progress_ = k;
            ShowBar();
        }
        Pause(10);
    }
    // True only when every frame was read; false when stopped early.
    return k >= frames;
}

bool TDownUSBThread::WriteChunksSerial(std::uint16_t start, std::size_t chunkSize, TSSByteArray data,
                                       std::int32_t wanted) {
    // A zero chunk size would divide by zero below.
    if (chunkSize == 0) return false;
    // Pads data with zeros to whole chunks, e.g. 20 bytes in chunks of 8 become 24 bytes and 3
    // writes; empty data writes nothing and succeeds.
    data.resize((data.size() + chunkSize - 1) / chunkSize * chunkSize, 0);
    const auto chunks = static_cast<std::int32_t>(data.size() / chunkSize);
    BeginStep(chunks);
    std::int32_t k = 0;
    while (k < chunks && !Stopped()) {
        if (!link_.Connected()) {
            k = 0;
            progress_ = 0;
            ShowBar();
            Pause(20);
            continue;
        }
        const auto address = static_cast<std::uint16_t>(start + chunkSize * static_cast<std::size_t>(k));
        const auto from = data.begin() + static_cast<std::ptrdiff_t>(chunkSize * static_cast<std::size_t>(k));
        TSSByteArray frame =
            Kind101Write(address, TSSByteArray(from, from + static_cast<std::ptrdiff_t>(chunkSize)));
        // A chunk counts only when IsWriteAck confirms the reply for its address; otherwise it is
        // sent again, and a dropped link starts over at chunk 0.
        if (Transact(frame, wanted) && IsWriteAck(frame, address)) {
            ++k;
            progress_ = k;
            ShowBar();
        }
        Pause(20);
    }
    return k >= chunks;
}

bool TDownUSBThread::WriteModesSerial() {
    link_.CancelIoAll();
    // Writes the four mode bytes as one 4-byte chunk at address 8, where IdentifySerial read them.
    return WriteChunksSerial(8, 4, TSSByteArray(pub_.BlockModes.begin(), pub_.BlockModes.end()), 8);
}

void TDownUSBThread::FinishSerial() {
    // Replaces data_ with the run frame and sends it six times with short pauses, without reading
    // replies.
    data_ = Kind101Run();
    for (int i = 0; i < 6; ++i) {
        link_.SerialWrite(data_);
        if (i < 5) Pause(5);
    }
}

// Maps the first target address to a mode index from 0 to 3: its offset from learnBaseAddress
// divided by one tab's bytes, capped at 3, then raised by 2 for models with fewer than 8 slots and
// capped again. E.g. 4 blocks per tab give 256-byte groups, so base+300 gives 1, or 3 with 6
// slots.
std::uint8_t TDownUSBThread::LearnGroup() const {
    const DownModelFacts& model = settings_.projectModel;
    const std::int32_t groupBytes = model.learnBlocksPerTab * 64;
    std::int32_t group = 0;
    if (groupBytes > 0 && !addresses_.empty()) {
        const auto raw = static_cast<std::uint8_t>((addresses_[0] - model.learnBaseAddress) / groupBytes);
        group = std::min<std::int32_t>(raw, 3);
    }
    if (model.slotCount < 8) group += 2;
    return static_cast<std::uint8_t>(std::min(group, 3));
}

void TDownUSBThread::ProgramRemoteSerial() {
    // Puts the block modes back on every return, early ones included, since IdentifySerial
    // overwrites them with the device's and the steps below set program modes.
    struct RestoreModes {
        UsbPubState& pub;
        std::array<std::uint8_t, 4> saved;
        ~RestoreModes() { pub.BlockModes = saved; }
    } restore{pub_, pub_.BlockModes};

    if (Stopped() || !IdentifySerial()) return;
    const std::span<const std::uint8_t> header =
        std::span<const std::uint8_t>(config_).subspan(4, kDeviceHeaderSize);
    // The device's counter and config are kept only when its header verifies and the complement
    // word holds; a different model id then needs the user's yes, asked only when the name lookup
    // knows that model.
    bool keepCounter = VerifyDeviceHeader(header);
    if (keepCounter) {
        keepCounter = IsComplementWord(config_);
        const std::int64_t remoteId = ImageWord(config_, 0);
        if (keepCounter && remoteId != settings_.projectModelId && !settings_.ignoreModel) {
            const std::string name =
                settings_.serialModelName ? settings_.serialModelName(remoteId) : std::string();
            if (!name.empty()) {
                const bool yes = host_.Ask(Text(kTextOtherModel, {name}), stop_);
                if (Stopped()) return;
                if (!yes) {
                    // A no ends the operation with an empty result before anything is written.
                    host_.Result(0, {}, false);
                    return;
                }
            }
        }
    }
    if (!keepCounter) std::fill(config_.begin(), config_.end(), 0); // write counter 0
    SealImage();
    if (!data_.empty()) {
        // The image is padded to 16 bytes and summed, then written in 16-byte chunks from address
        // 16.
        data_.resize((data_.size() + 15) / 16 * 16, 0);
        std::uint32_t sum = 0;
        for (const std::uint8_t b : data_)
            sum += b;
        WriteChunksSerial(16, 16, data_, 10);
        const std::uint32_t end = static_cast<std::uint32_t>(data_.size()) + 16;
        // Eight bytes for address 0: FF FF, the end address (padded size + 16) and the low 16 bits
        // of the sum, both little-endian, then FF FF. E.g. a 100-byte image pads to 112, so end is
        // 128, stored as 0x80 0x00.
        const TSSByteArray trailer{0xFF,
                                   0xFF,
                                   static_cast<std::uint8_t>(end & 0xFF),
                                   static_cast<std::uint8_t>((end >> 8) & 0xFF),
                                   static_cast<std::uint8_t>(sum & 0xFF),
                                   static_cast<std::uint8_t>((sum >> 8) & 0xFF),
                                   0xFF,
                                   0xFF};
        link_.CancelIoAll();
        WriteChunksSerial(0, 8, trailer, 8);
    }
    // ReadRemoteSerial skips the learning memory when its mode pair reads program-program.
    pub_.BlockModes[0] = kModeProgramProgram;
    pub_.BlockModes[1] = kModeProgramProgram;
    WriteModesSerial();
    if (Stopped()) return;
    FinishSerial();
    host_.Result(static_cast<std::int32_t>(data_.size()), {}, false);
}

void TDownUSBThread::WriteWordsSerial() {
    if (!IdentifySerial()) {
        EndCommand();
        return;
    }
    // Without a target address the operation ends here with no result sent.
    if (addresses_.empty()) return;
    link_.CancelIoAll();
    if (!WriteChunksSerial(addresses_[0], 8, data_, 8)) return;
    const std::uint8_t group = LearnGroup();
    // The learning group's mode is rewritten only when it is not already fixed-learn; a failed
    // mode write sends an empty result unless stopped.
    if (pub_.BlockModes[group] != kModeFixedLearn) {
        pub_.BlockModes[group] = kModeFixedLearn;
        if (!WriteModesSerial()) {
            if (Stopped()) return;
            EndCommand();
            host_.Result(0, {}, false);
            return;
        }
    }
    // DeviceBlockModes records the modes now on the device.
    pub_.DeviceBlockModes = pub_.BlockModes;
    if (Stopped()) return;
    FinishSerial();
    host_.Result(static_cast<std::int32_t>(data_.size()), {}, false);
}

void TDownUSBThread::ReadRemoteSerial() {
    // A failed key area or learning memory read retries the whole pass from identify; a bad header
    // or an unknown model ends it with a message instead.
    while (true) {
        if (Stopped() || !IdentifySerial()) return;
        const std::span<const std::uint8_t> header =
            std::span<const std::uint8_t>(config_).subspan(4, kDeviceHeaderSize);
        if (!VerifyDeviceHeader(header)) {
            EndCommand();
            host_.ShowMessage(Text(kTextBadHeader), stop_);
            if (!Stopped()) host_.Result(0, {}, false);
            return;
        }
        const std::int64_t modelId = ImageWord(config_, 0);
        if (!settings_.serialModelName || settings_.serialModelName(modelId).empty()) {
            EndCommand();
            host_.ShowMessage(Text(kTextUnknownModel), stop_);
            if (!Stopped()) host_.Result(0, {}, false);
            return;
        }
        const DownModelFacts& model = settings_.projectModel;
        // The result begins with the config block, and the key area, when read, is appended to it.
        TSSByteArray data(config_.begin(), config_.begin() + kConfigBlockSize);
        // A header byte of 1 at kHeaderZero skips the key area read.
        if (header[kHeaderZero] != 1 && !ReadKeyAreaSerial(data)) {
            if (Stopped()) return;
            ShowNotIdentified();
            Pause(1000);
            continue;
        }
        pub_.LearnMemory.clear();
        // Models with fewer than 4 slots use mode pair 2-3, others 0-1; when both read
        // program-program the learning memory is not read and stays empty.
        const std::size_t m = model.slotCount < 4 ? 2 : 0;
        const bool skip =
            pub_.BlockModes[m] == kModeProgramProgram && pub_.BlockModes[m + 1] == kModeProgramProgram;
        const std::int32_t blocks = model.learnBlocksPerTab * model.tabCount;
        if (!skip && blocks > 0 && !ReadMemorySerial(pub_.LearnMemory, 0, blocks, model)) {
            pub_.LearnMemory.clear();
            if (Stopped()) return;
            EndCommand();
            Pause(500);
            continue;
        }
        // LearnMemory is not part of data; it stays in pub_.
        host_.Result(static_cast<std::int32_t>(data.size()), data, false);
        EndCommand();
        return;
    }
}

bool TDownUSBThread::ReadKeyAreaSerial(TSSByteArray& data) {
    if (!link_.Connected()) return false;
    link_.CancelIoAll();
    // Reset first so it stays 0 on every early return.
    pub_.ExtKeyAreaPos = 0;
    if (Stopped() || config_.size() < kConfigBlockSize) return false;
    const std::uint8_t* header = config_.data() + 4;
    const std::int32_t protocols = header[kHeaderProtocolCount];
    // Name bytes plus two per protocol, e.g. a 10-byte name and 3 protocols give 16 bytes, read
    // from image offset nameOffset at address nameOffset + 16.
    const std::int32_t count = header[kHeaderNameLength] + 2 * protocols;
    if (count > 0) {
        const std::int32_t nameOffset = header[kHeaderNameOffset] | (header[kHeaderNameOffset + 1] << 8);
        TSSByteArray bytes;
        if (!ReadBytesSerial(static_cast<std::uint16_t>(nameOffset + 16), count, bytes)) return false;
        data.insert(data.end(), bytes.begin(), bytes.begin() + count);
    }
    if (protocols == 0 || pub_.IgnoreExtKeys) return true;
    // Marks where the extended key records begin within data.
    pub_.ExtKeyAreaPos = static_cast<std::int32_t>(data.size());
    const std::int32_t recordsEnd = header[kHeaderRecordsEnd] | (header[kHeaderRecordsEnd + 1] << 8);
    // recordsEnd is an image offset; the records run from offset 32 (address 48) up to it, so 32
    // or less means none. E.g. 100 reads 68 bytes, fetched as 72 and trimmed.
    if (recordsEnd < 33) return true;
    TSSByteArray records;
    if (!ReadBytesSerial(48, recordsEnd - 32, records)) return false;
    data.insert(data.end(), records.begin(), records.begin() + (recordsEnd - 32));
    return true;
}

bool TDownUSBThread::ReadMemorySerial(TSSByteArray& memory, std::int32_t firstBlock, std::int32_t endBlock,
                                      const DownModelFacts& facts) {
    // Reads blocks firstBlock up to but not including endBlock; an empty, negative or out-of-model
    // range is refused before anything is read.
    if (endBlock <= 0 || endBlock <= firstBlock || firstBlock < 0) return false;
    const std::int32_t blocks = std::max(0, facts.tabCount) * std::max(0, facts.learnBlocksPerTab);
    if (endBlock > blocks) return false;
    // memory covers every block of the model, zeroed, so a block's bytes sit at 64 times its
    // number and blocks not read stay zero.
    memory.assign(static_cast<std::size_t>(blocks) * 64, 0);
    BeginStep((endBlock - firstBlock) * kChunksPerBlock);
    std::int32_t i = firstBlock;
    std::int32_t j = 0;
    while (!Stopped() && i < endBlock) {
        if (!link_.Connected()) {
            i = firstBlock;
            j = 0;
            progress_ = 0;
            ShowBar();
            Pause(10);
            continue;
        }
        const auto address = static_cast<std::uint16_t>(facts.learnBaseAddress + 64 * i + 8 * j);
        TSSByteArray frame = Kind101Read(address);
        std::array<std::uint8_t, kSerialDataChunk> chunk{};
        // A failed read asks for the same chunk again.
        if (!Transact(frame, 16) || !FindReadData(frame, address, true, chunk)) {
            Pause(10);
            continue;
        }
        // A block whose first chunk lacks a zero byte 0 and a byte 2 within 1..32 is skipped, left
        // zero, and progress jumps to the next block. E.g. range 2 to 5 has 24 steps, and skipping
        // block 3 sets progress to 16.
        if (j == 0 && !(chunk[0] == 0 && chunk[2] >= 1 && chunk[2] <= 32)) {
            ++i;
            progress_ = (i - firstBlock) * kChunksPerBlock;
        } else {
            std::copy(chunk.begin(), chunk.end(), memory.begin() + 64 * i + 8 * j);
            if (++j == kChunksPerBlock) {
                j = 0;
                ++i;
            }
            progress_ = (i - firstBlock) * kChunksPerBlock + j;
        }
        ShowBar();
        Pause(20);
    }
    // False only when stopped before the last block.
    return i >= endBlock;
}

void TDownUSBThread::ReadLearningSerial() {
    // Here addresses_ holds the block range; a missing entry gives 0, which ReadMemorySerial
    // refuses.
    const std::int32_t first = addresses_.size() > 0 ? addresses_[0] : 0;
    const std::int32_t end = addresses_.size() > 1 ? addresses_[1] : 0;
    if (!ReadMemorySerial(pub_.LearnMemory, first, end, settings_.projectModel)) {
        pub_.LearnMemory.clear();
        if (Stopped()) return;
        EndCommand();
        Pause(500);
    }
    // After a failure the host still gets a result, with the cleared memory and size 0, unless
    // stopped.
    if (Stopped()) return;
    host_.Result(static_cast<std::int32_t>(pub_.LearnMemory.size()), pub_.LearnMemory, false);
    EndCommand();
}

void TDownUSBThread::DeviceInfoSerial() {
    if (!IdentifySerial()) {
        EndCommand();
        return;
    }
    // Shows the serial number and the name of mode byte 0.
    const std::string text = Text(kTextDeviceNumber) + " " + std::to_string(SerialNumber) + ",\r" +
                             BlockModeName(pub_.BlockModes[0]);
    host_.ShowMessage(text, stop_);
    if (Stopped()) return;
    host_.Result(0, {}, false);
    // The thread stays in this operation until it is stopped.
    while (!Stopped())
        Pause(500);
}

} // namespace ir::device

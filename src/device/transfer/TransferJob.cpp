/*
 * Runs one programming operation on its own jthread against the programmer link, for either the
 * serial or the HID family. Execute waits for the link, then Run dispatches on the operation; most
 * operations identify the device first, which on HID fills config_ with the remote's config block
 * and pub_ with the chip type and, for chip 3, the block modes. Each exchange retries until it
 * succeeds, the link drops or a stop is requested, with progress_ and a per-step counter f driving
 * the bar, and a failed reply sets staleReplies_ so the next command first discards old input.
 */
#include "device/transfer/TransferJob.h"

#include "base/IniFile.h"
#include "core/TextIds.h"
#include "device/image/DeviceHeaderBlock.h"
#include "device/image/RemoteImageLayout.h"
#include "device/link/DeviceReports.h"
#include "device/link/LinkWait.h"
#include "device/link/SerialFrames.h"

#include <algorithm>
#include <cstdio>

namespace ir::device {

namespace {

constexpr std::int32_t kWaitLinkMs = 500;
constexpr std::int32_t kLostLinkMs = 300;
constexpr std::int32_t kBulkLostLinkMs = 200;
constexpr std::int32_t kBadReplyMs = 400;
constexpr std::int32_t kIdentifyReplyMs = 400;
constexpr std::int32_t kReadWordReplyMs = 300;
constexpr std::int32_t kWriteWordReplyMs = 400;
constexpr std::int32_t kBulkReplyMs = 400;
constexpr std::int32_t kMemoryReplyMs = 400;
constexpr std::uint16_t kModeBytesAddress = 8;
constexpr std::int32_t kBlockBytes = 64;
constexpr std::size_t kWordBytes = 4;

// Chips that keep the model id (not block-mode bytes) in the word at device address 8.
bool ModelIdAtAddress8(std::int32_t chipType) {
    return chipType == 1 || chipType == 2 || chipType == 4 || chipType == 5 || chipType == 7;
}

std::int32_t CeilDiv(std::int32_t a, std::int32_t b) {
    // Rounds up and answers 0 for a non-positive count: CeilDiv(9, 4) = 3, CeilDiv(-3, 4) = 0.
    return a <= 0 ? 0 : (a + b - 1) / b;
}

// The first chunk of a learning block: byte 0 is 0 and byte 2 counts 1 to 32 pairs.
bool LooksLearned(std::span<const std::uint8_t> chunk) {
    return chunk[0] == 0 && chunk[2] >= 1 && chunk[2] <= 32;
}

} // namespace

TransferJob::TransferJob(ProgrammerLink& link, TransferHost& host, TransferState& pub,
                         TransferSettings settings, TransferRequest request)
    : link_(link), host_(host), pub_(pub), settings_(std::move(settings)), data_(std::move(request.image)),
      addresses_(std::move(request.addresses)), operation_(request.operation) {}

TransferJob::~TransferJob() {
    Stop();
}

void TransferJob::Start() {
    if (thread_.joinable()) return;
    // Execute receives the jthread's own stop token, which Stop later requests.
    thread_ = std::jthread([this](std::stop_token stop) { Execute(std::move(stop)); });
}

void TransferJob::Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop(); // wakes a pause at once
    thread_.join();
}

void TransferJob::Execute(std::stop_token stop) {
    stop_ = std::move(stop);
    try {
        if (!settings_.configIni.empty())
            settings_.ignoreModel = base::IniFile(settings_.configIni).readBool("mimi", "igxh", false);
        // Waits in 500 ms pauses for a connection; Run still follows a stop, and its steps check
        // Stopped themselves.
        while (!link_.Connected() && !Stopped())
            Pause(kWaitLinkMs);
        Status(Serial() ? core::msg::kPleaseWait : core::msg::kHidWorking);
        Run();
    } catch (...) {
        // Nothing may escape a thread; the dialog stays open until cancelled.
    }
}

void TransferJob::Run() {
    switch (operation_) {
    case TransferOperation::Program:
        // A refused image ends the job before any identify.
        if (!ImageFits()) break;
        if (Serial())
            ProgramRemoteSerial();
        else
            ProgramRemoteHid();
        break;
    case TransferOperation::WriteWords:
        WriteWordsOperation();
        break;
    case TransferOperation::ReadBack:
        ReadRemote();
        break;
    case TransferOperation::DeviceInfo:
        DeviceInfo();
        break;
    case TransferOperation::ReadLearning:
        ReadLearningOperation();
        break;
    // The serial programmers have no operations on single mode bytes.
    case TransferOperation::WriteModeByte:
        if (!Serial()) WriteModeByteOperation();
        break;
    case TransferOperation::ReadModeBytes:
        if (!Serial()) ReadModeBytesOperation();
        break;
    default:
        break;
    }
}

bool TransferJob::ImageFits() {
    // Whoever starts the job hands it the bytes: what would wrap past address 0xFFFF or run into
    // the learning blocks is refused before the remote is touched.
    const std::size_t written = WrittenImageBytes(data_.size(), Serial());
    const std::size_t limit = ImageByteLimit(settings_.projectModel.learnBaseAddress, Serial());
    if (written <= limit) return true;
    host_.ShowMessage("The memory image needs " + std::to_string(written) + " bytes; the remote holds " +
                          std::to_string(limit) + ".",
                      stop_);
    if (!Stopped()) host_.Result(0, {}, false);
    return false;
}

void TransferJob::Pause(std::int32_t ms) {
    // The protocol's pauses belong with its read windows, on the link's clock.
    SleepUnlessStopped(link_.Clock(), ms, stop_);
}

std::string TransferJob::Text(std::int32_t n, const std::vector<std::string>& args) const {
    // Without a text lookup every message comes out empty.
    return settings_.text ? settings_.text(n, args) : std::string();
}

void TransferJob::Status(std::int32_t textId) {
    host_.Status(Text(textId));
}

void TransferJob::BeginStep(std::int32_t maximum) {
    progressMax_ = maximum;
    progress_ = 0;
    ShowBar();
}

void TransferJob::ShowBar() {
    if (!Stopped()) host_.Progress(progress_, progressMax_);
}

void TransferJob::GoodReply(std::int32_t& f) {
    ++f;
    const std::int32_t d = f - progress_;
    // Moves the bar halfway toward f when it lags by more than 2, else straight to f: bar 0 and f
    // going to 5 give d = 5 and bar 2.
    progress_ = d > 2 ? progress_ + d / 2 : f;
    ShowBar();
}

void TransferJob::BadTry(std::int32_t& f) {
    // Each failed try pulls the bar back one; when it reaches 0 f is reset too, so the whole step
    // starts over from item 0.
    --progress_;
    if (progress_ <= 0) {
        progress_ = 0;
        f = 0;
    }
    ShowBar();
}

void TransferJob::ReportBad(const ByteArray& reply) {
    // A bad reply may be followed by more of the device's output, so the next command first
    // discards stale input.
    staleReplies_ = true;
    ByteArray code;
    // Passes the bytes after the report byte, at most three, as the bad reply's code.
    for (std::size_t i = 1; i < reply.size() && i <= 3; ++i)
        code.push_back(reply[i]);
    host_.Reply(false, code);
    Pause(kBadReplyMs);
}

bool TransferJob::WriteUntilSent(const ByteArray& report) {
    // Retries the write, yielding between tries, until it goes out; a lost link or a stop answers
    // false.
    while (!Stopped()) {
        if (!link_.Connected()) return false;
        if (link_.WriteReport(report)) return true;
        std::this_thread::yield();
    }
    return false;
}

void TransferJob::DropStaleReplies() {
    if (!staleReplies_) return;
    staleReplies_ = false;
    link_.DiscardStaleInput();
}

bool TransferJob::SendCommand(const ByteArray& report) {
    DropStaleReplies();
    return WriteUntilSent(report);
}

bool TransferJob::ReadReply(ByteArray& reply, std::int32_t timeoutMs) {
    if (link_.ReadReport(reply, timeoutMs)) return true;
    // A timed-out read may still be answered later, so the next command discards what came.
    staleReplies_ = true;
    return false;
}

void TransferJob::EndCommand() {
    if (!link_.Connected()) return;
    // The end report goes out twice, 200 ms apart, as long as the link stays connected.
    link_.WriteReport(EndReport());
    Pause(200);
    if (link_.Connected()) link_.WriteReport(EndReport());
}

void TransferJob::Fail() {
    // After a stop nothing more is sent or reported.
    if (Stopped()) return;
    EndCommand();
    host_.Result(0, {}, false);
}

void TransferJob::EndWithMessage(std::int32_t textId, const std::vector<std::string>& args) {
    EndCommand();
    host_.ShowMessage(Text(textId, args), stop_);
    if (!Stopped()) host_.Result(0, {}, false);
}

void TransferJob::ShowNotIdentified() {
    // Shows the fixed text for 1.5 s, then restores the working status line.
    host_.Status("Cannt be Identified!");
    Pause(1500);
    Status(Serial() ? core::msg::kPleaseWait : core::msg::kHidWorking);
}

// Both families.

bool TransferJob::Identify() {
    return Serial() ? IdentifySerial() : IdentifyChipHid();
}

std::string TransferJob::ModelName(std::int64_t modelId) const {
    const auto& lookUp = Serial() ? settings_.serialModelName : settings_.modelName;
    return lookUp ? lookUp(modelId) : std::string();
}

bool TransferJob::MayProgramOver(std::int64_t remoteModelId) {
    // The same model or the ini flag needs no question; a remote model without a name is
    // programmed over without asking too.
    if (remoteModelId == settings_.projectModelId || settings_.ignoreModel) return true;
    const std::string name = ModelName(remoteModelId);
    if (name.empty()) return true;
    const bool yes = host_.Ask(Text(core::msg::kOtherModelOnRemote, {name}), stop_);
    if (Stopped()) return false;
    // No ends the transfer with a failed result; a stop ends it without one.
    if (!yes) host_.Result(0, {}, false);
    return yes;
}

std::uint8_t TransferJob::LearnGroup() const {
    const TransferModelFacts& model = settings_.projectModel;
    const std::int32_t groupBytes = model.learnBlocksPerTab * kBlockBytes;
    std::int32_t group = 0;
    if (groupBytes > 0 && !addresses_.empty()) {
        // Which group of learning blocks the first address falls in, capped at 3: with 4 blocks
        // per tab a group is 256 bytes, so an address 600 past the base gives group 2.
        const auto raw = static_cast<std::uint8_t>((addresses_[0] - model.learnBaseAddress) / groupBytes);
        group = std::min<std::int32_t>(raw, 3);
    }
    // Models with fewer than 8 slots use groups from 2 on, still capped at 3.
    if (model.slotCount < 8) group += 2;
    return static_cast<std::uint8_t>(std::min(group, 3)); // the mode bytes hold four groups
}

bool TransferJob::WriteModes() {
    return Serial() ? WriteModesSerial() : WriteModeBytesHid();
}

bool TransferJob::SetGroupLearning() {
    const std::uint8_t group = LearnGroup();
    // The mode bytes are written only when this group is not already fixed-learn; either way the
    // device copy is then taken as matching.
    if (pub_.BlockModes[group] != kModeFixedLearn) {
        pub_.BlockModes[group] = kModeFixedLearn;
        if (!WriteModes()) {
            Fail();
            return false;
        }
    }
    pub_.DeviceBlockModes = pub_.BlockModes;
    return true;
}

bool TransferJob::LearningBlocksToRead(const TransferModelFacts& model) const {
    if (Serial()) {
        // Models with fewer than 4 slots learn in groups 2 and 3, the others in 0 and 1.
        const std::size_t m = model.slotCount < 4 ? 2 : 0;
        return pub_.BlockModes[m] != kModeProgramProgram || pub_.BlockModes[m + 1] != kModeProgramProgram;
    }
    // On HID, groups 0 to 3 are checked, or only 2 and 3 when every key learns or the model has
    // fewer than 4 slots; any group not in program-program mode holds learning blocks.
    const bool allLearnable = model.learnableKeyCount == model.keyCount;
    const std::size_t firstMode = (!allLearnable && model.slotCount >= 4) ? 0 : 2;
    for (std::size_t m = firstMode; m < 4; ++m) {
        if (pub_.BlockModes[m] != kModeProgramProgram) return true;
    }
    return false;
}

bool TransferJob::ReadKeyArea(ByteArray& data) {
    if (!link_.Connected()) return false;
    link_.CancelIoAll();
    pub_.ExtKeyAreaPos = 0;
    // The key-area fields come from the device header, which starts 4 bytes into config_, after
    // the first word with the model id.
    if (Stopped() || config_.size() < kConfigBlockSize) return false;
    const std::uint8_t* header = config_.data() + 4;
    KeyAreaFields fields;
    fields.protocols = header[kHeaderProtocolCount];
    // The name area also holds two bytes per protocol.
    fields.nameBytes = header[kHeaderNameLength] + 2 * fields.protocols;
    fields.nameOffset = header[kHeaderNameOffset] | (header[kHeaderNameOffset + 1] << 8);
    fields.recordsEnd = header[kHeaderRecordsEnd] | (header[kHeaderRecordsEnd + 1] << 8);
    return Serial() ? ReadKeyAreaSerial(fields, data) : ReadKeyAreaHid(fields, data);
}

bool TransferJob::ReadMemory(ByteArray& memory, std::int32_t firstBlock, std::int32_t endBlock,
                             const TransferModelFacts& facts) {
    // Rejects an empty or reversed range and one past the blocks that tabCount × learnBlocksPerTab
    // provide.
    if (endBlock <= 0 || endBlock <= firstBlock || firstBlock < 0) return false;
    const std::int32_t blocks = std::max(0, facts.tabCount) * std::max(0, facts.learnBlocksPerTab);
    if (endBlock > blocks) return false; // the buffer holds no such block
    // The buffer covers all blocks, zero-filled, so the range read lands at its own offset and
    // blocks not read stay 0.
    memory.assign(static_cast<std::size_t>(blocks) * kBlockBytes, 0);
    // A block is 16 words on HID, 8 chunks of 8 bytes on the serial programmers.
    const std::size_t chunkBytes = Serial() ? kSerialDataChunk : kWordBytes;
    const auto chunks = static_cast<std::int32_t>(kBlockBytes / chunkBytes);
    // The bar maximum counts chunks: reading blocks 0 to 10 on HID gives 10 × 16 = 160.
    BeginStep((endBlock - firstBlock) * chunks);
    std::array<std::uint8_t, kSerialDataChunk> buffer{};
    const std::span<std::uint8_t> chunk(buffer.data(), chunkBytes);
    std::int32_t i = firstBlock;
    std::int32_t j = 0;
    while (!Stopped() && i < endBlock) {
        if (!link_.Connected()) {
            // A lost link ends the HID read; the serial one starts over.
            if (!Serial()) break;
            i = firstBlock;
            j = 0;
            progress_ = 0;
            ShowBar();
            Pause(10);
            continue;
        }
        // Block i, chunk j sits at learnBaseAddress + 64·i + chunkBytes·j, truncated to 16 bits.
        const auto address = static_cast<std::uint16_t>(facts.learnBaseAddress + kBlockBytes * i +
                                                        static_cast<std::int32_t>(chunkBytes) * j);
        if (!(Serial() ? ReadChunkSerial(address, chunk) : ReadChunkHid(address, chunk))) {
            // A failed chunk is retried at the same position after a short pause.
            Pause(Serial() ? 10 : 200);
            continue;
        }
        // Only chunk 0 is tested: a block whose first chunk doesn't look learned is skipped whole
        // and its zeros stay in memory.
        if (j == 0 && !LooksLearned(chunk)) {
            ++i; // an empty block: one read is enough
        } else {
            const std::size_t at = static_cast<std::size_t>(kBlockBytes) * static_cast<std::size_t>(i) +
                                   chunkBytes * static_cast<std::size_t>(j);
            std::copy(chunk.begin(), chunk.end(), memory.begin() + static_cast<std::ptrdiff_t>(at));
            if (++j == chunks) {
                j = 0;
                ++i;
            }
        }
        // The bar is recomputed from the position, so a skipped block moves it a full block.
        progress_ = (i - firstBlock) * chunks + j;
        ShowBar();
        Pause(20);
    }
    // True only when the loop ran past the last block; a stop or a lost HID link answers false.
    return i >= endBlock;
}

void TransferJob::WriteWordsOperation() {
    if (!Identify()) {
        EndCommand();
        return;
    }
    // HID writes word by word at the addresses; the serial family writes one run from the first.
    bool written = false;
    if (Serial())
        written = !addresses_.empty() && WriteBytesSerial(addresses_[0], kSerialDataChunk, data_);
    else
        written = WriteWordsHid(addresses_, data_);
    // Without a written run the operation ends with no Result; SetGroupLearning reports its own
    // failure through Fail.
    if (!written || !SetGroupLearning()) return;
    if (Serial()) {
        if (Stopped()) return;
        FinishSerial();
    } else {
        EndCommand();
    }
    // Success reports the data's byte count.
    host_.Result(static_cast<std::int32_t>(data_.size()), {}, false);
}

void TransferJob::ReadRemote() {
    // HID identify failures, a failed key-area read and a failed memory read go round again from
    // identification; every other failure ends the job.
    while (!Stopped()) {
        if (!Identify()) {
            // The serial family ends without a message.
            if (Serial() || Stopped()) return;
            EndCommand();
            Pause(1000);
            continue;
        }
        const std::span<const std::uint8_t> header =
            std::span<const std::uint8_t>(config_).subspan(4, kDeviceHeaderSize);
        if (!VerifyDeviceHeader(header)) {
            EndWithMessage(core::msg::kBadDataHeader);
            return;
        }
        // The answer names what the remote holds and what the user can do instead.
        const std::int32_t modelId = ImageWord(config_, 0);
        const std::string name = ModelName(modelId);
        if (name.empty()) {
            char id[8];
            std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(modelId & 0xFFFF));
            if (IsComplementWord(config_))
                EndWithMessage(core::msg::kUnknownModelId, {id});
            else
                EndWithMessage(core::msg::kNoModelId);
            return;
        }
        // On HID only chip type 3 can be read back.
        if (!Serial() && pub_.ChipType != 3) {
            EndWithMessage(core::msg::kChipNotReadable, {name, std::to_string(pub_.ChipType)});
            return;
        }
        // HID loads the remote's model; the serial family reads into the model loaded before.
        TransferModelFacts model = settings_.projectModel;
        if (!Serial() && !host_.LoadModel(modelId, model, stop_)) return;
        if (!model.loadFailure.empty()) {
            EndCommand();
            host_.ShowMessage(model.loadFailure, stop_);
            if (!Stopped()) host_.Result(0, {}, false);
            return;
        }
        // The answer starts with the config block; ReadKeyArea appends the key area after it.
        ByteArray data(config_.begin(), config_.begin() + kConfigBlockSize);
        // A kHeaderZero byte of 1 skips the key-area read.
        if (header[kHeaderZero] != 1 && !ReadKeyArea(data)) {
            if (Stopped()) return;
            ShowNotIdentified();
            Pause(1000);
            continue;
        }
        pub_.LearnMemory.clear();
        const std::int32_t blocks = model.learnBlocksPerTab * model.tabCount;
        // A model without learning blocks has nothing to read.
        if (LearningBlocksToRead(model) && blocks > 0 && !ReadMemory(pub_.LearnMemory, 0, blocks, model)) {
            pub_.LearnMemory.clear();
            if (Stopped()) return;
            EndCommand();
            Pause(500);
            continue;
        }
        // The learning memory stays in pub_; the result carries only the config block and key
        // area.
        host_.Result(static_cast<std::int32_t>(data.size()), data, false);
        EndCommand();
        return;
    }
}

void TransferJob::ReadLearningOperation() {
    // addresses_ holds the first and end block here; missing entries give 0, and an end of 0 makes
    // ReadMemory refuse.
    const std::int32_t first = addresses_.size() > 0 ? addresses_[0] : 0;
    const std::int32_t end = addresses_.size() > 1 ? addresses_[1] : 0;
    // A failed read still reports a Result, with the cleared, empty memory, unless stopped.
    if (!ReadMemory(pub_.LearnMemory, first, end, settings_.projectModel)) {
        pub_.LearnMemory.clear();
        if (Stopped()) return;
        EndCommand();
        Pause(500);
    }
    if (Stopped()) return;
    host_.Result(static_cast<std::int32_t>(pub_.LearnMemory.size()), pub_.LearnMemory, false);
    EndCommand();
}

void TransferJob::DeviceInfo() {
    if (!Identify()) {
        EndCommand();
        return;
    }
    const std::string text = Text(core::msg::kProgrammerSerialNumber) + " " + std::to_string(SerialNumber) +
                             ",\r" + BlockModeName(pub_.BlockModes[0]);
    host_.ShowMessage(text, stop_);
    if (Stopped()) return;
    host_.Result(0, {}, false);
    // The dialog closes on this result and stops the thread; until then ask the device nothing more.
    while (!Stopped())
        Pause(kWaitLinkMs);
}

// HID family.

bool TransferJob::ExchangeItemsHid(
    std::int32_t count, std::int32_t replyMs, const std::function<ByteArray(std::int32_t item)>& command,
    const std::function<bool(std::int32_t item, const ByteArray& command, const ByteArray& reply)>& accept) {
    // Sends command(f) for each item in turn and moves f on only when accept approves the reply; a
    // lost link restarts at item 0, and enough bad tries do too through BadTry. True only when
    // every item was accepted.
    BeginStep(count);
    std::int32_t f = 0;
    while (f < count && !Stopped()) {
        if (!link_.Connected()) {
            progress_ = 0;
            f = 0;
            Pause(kLostLinkMs);
            continue;
        }
        const ByteArray report = command(f);
        // SendCommand fails only on a lost link or a stop, both handled at the top of the loop.
        if (!SendCommand(report)) continue;
        ByteArray reply;
        if (!ReadReply(reply, replyMs)) {
            BadTry(f);
            continue;
        }
        if (accept(f, report, reply)) {
            host_.Reply(true, {});
            GoodReply(f);
        } else {
            ReportBad(reply);
            BadTry(f);
        }
    }
    return f >= count;
}

bool TransferJob::QueryDeviceInfoHid(ByteArray& info) {
    // One step; the loop retries until a good identify reply or a stop, so false means stopped.
    BeginStep(1);
    std::int32_t f = 0;
    const ByteArray command = IdentifyReport();
    while (!Stopped()) {
        if (!link_.Connected()) {
            progress_ = 0;
            Pause(kLostLinkMs);
            continue;
        }
        if (!SendCommand(command)) continue;
        ByteArray reply;
        if (!ReadReply(reply, kIdentifyReplyMs)) {
            BadTry(f);
            continue;
        }
        // A reply with a good sum but an unparsable body counts as a bad reply too.
        if (CheckReplySum(reply)) {
            host_.Reply(true, {});
            if (ParseIdentifyReply(reply, info)) {
                GoodReply(f);
                return true;
            }
        }
        ReportBad(reply);
        BadTry(f);
    }
    return false;
}

bool TransferJob::IdentifyChipHid() {
    ByteArray info;
    if (!QueryDeviceInfoHid(info)) return false;
    pub_.ChipType = ChipTypeFromInfo(info);
    return ReadConfigHid();
}

bool TransferJob::ReadConfigHid() {
    if (!link_.Connected()) return false;
    link_.CancelIoAll();
    pub_.ExtKeyAreaPos = 0;
    const std::int32_t chip = pub_.ChipType;
    // Reads 9 words from 12, 16 … 44; chips that keep the model id at 8 read it there in place of
    // 12, and chip 3 reads a tenth word at 8 holding its block modes.
    const std::int32_t count = chip == 3 ? 10 : 9;
    std::vector<std::uint16_t> addresses(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        addresses[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(12 + 4 * i);
    if (ModelIdAtAddress8(chip)) addresses[0] = kModeBytesAddress;
    if (chip == 3) addresses[9] = kModeBytesAddress;
    ByteArray bytes;
    if (!ReadWordsHid(addresses, bytes)) return false;
    // Rebuilds the first word as the two id bytes swapped followed by their complements: read
    // bytes 12 34 become 34 12 ED CB.
    if (ModelIdAtAddress8(chip)) {
        const std::uint8_t b0 = bytes[0];
        const std::uint8_t b1 = bytes[1];
        bytes[0] = b1;
        bytes[1] = b0;
        bytes[2] = static_cast<std::uint8_t>(~b0);
        bytes[3] = static_cast<std::uint8_t>(~b1);
    }
    // config_ keeps only the config block; chip 3's extra word becomes the four block modes.
    config_.assign(bytes.begin(), bytes.begin() + kConfigBlockSize);
    if (chip == 3) {
        std::copy_n(bytes.begin() + kConfigBlockSize, 4, pub_.BlockModes.begin());
        pub_.DeviceBlockModes = pub_.BlockModes;
    }
    return true;
}

bool TransferJob::ReadWordsHid(const std::vector<std::uint16_t>& addresses, ByteArray& out) {
    // Each reply lands at its item's slot, so the words keep the address order even when items
    // retry.
    ByteArray words(addresses.size() * kWordBytes, 0);
    const auto at = [&addresses](std::int32_t item) { return addresses[static_cast<std::size_t>(item)]; };
    const bool read = ExchangeItemsHid(
        static_cast<std::int32_t>(addresses.size()), kReadWordReplyMs,
        [&at](std::int32_t item) { return ReadWordReport(at(item)); },
        [&](std::int32_t item, const ByteArray&, const ByteArray& reply) {
            DeviceWord word{};
            if (!ParseReadWordReply(reply, at(item), word)) return false;
            std::copy(word.begin(), word.end(),
                      words.begin() + static_cast<std::ptrdiff_t>(kWordBytes) * item);
            return true;
        });
    if (!read) return false;
    // Appends, so a caller can read straight onto the config block it passes in.
    out.insert(out.end(), words.begin(), words.end());
    return true;
}

bool TransferJob::WriteWordsHid(const UInt16List& addresses, const ByteArray& data) {
    if (addresses.empty()) return false;
    return ExchangeItemsHid(
        static_cast<std::int32_t>(addresses.size()), kWriteWordReplyMs,
        [&](std::int32_t item) {
            DeviceWord word{};
            for (std::size_t b = 0; b < kWordBytes; ++b) {
                const std::size_t at = kWordBytes * static_cast<std::size_t>(item) + b;
                // Data bytes past the end are written as 0.
                word[b] = at < data.size() ? data[at] : 0;
            }
            return WriteWordReport(addresses[static_cast<std::size_t>(item)], word);
        },
        [](std::int32_t, const ByteArray& command, const ByteArray& reply) {
            return IsEchoReply(command, reply);
        });
}

bool TransferJob::WriteModeBytesHid() {
    // Only chips of type 3 keep block-mode bytes at address 8; the others keep the model id
    // there, and overwriting it would make the remote unreadable as its model.
    if (pub_.ChipType == 3) {
        const ByteArray bytes(pub_.BlockModes.begin(), pub_.BlockModes.end());
        if (!WriteWordsHid(UInt16List{kModeBytesAddress}, bytes)) return false;
    }
    // Other chips still record the modes as on the device, though nothing was written.
    pub_.DeviceBlockModes = pub_.BlockModes;
    return true;
}

void TransferJob::SealImage() {
    const bool headerOk =
        config_.size() >= kConfigBlockSize &&
        VerifyDeviceHeader(std::span<const std::uint8_t>(config_).subspan(4, kDeviceHeaderSize));
    if (data_.size() >= kDeviceHeaderSize) {
        std::span<std::uint8_t> header(data_.data(), kDeviceHeaderSize);
        StampDeviceHeaderDate(header);
        // The write counter continues from the remote's header when that header verifies, else
        // starts over at 1, kept to 16 bits.
        const std::uint32_t counter = headerOk ? ImageWord(config_, 4 + kHeaderWriteCounter) : 0;
        SetImageWord(header, kHeaderWriteCounter, (counter + 1) & 0xFFFF);
        SetDeviceHeaderChecksum(header);
    }
    // Chips 1 and 4 leave the header out of the sum.
    const std::size_t from = (pub_.ChipType == 1 || pub_.ChipType == 4) ? kDeviceHeaderSize : 0;
    std::uint32_t sum = 0;
    for (std::size_t i = from; i < data_.size(); ++i)
        sum += data_[i];
    const auto sum16 = static_cast<std::uint16_t>(sum);
    const auto complement = static_cast<std::uint16_t>(~sum16);
    // Appends the 16-bit sum and its complement, low byte first: a sum of 0x1234 adds 34 12 CB ED.
    data_.push_back(static_cast<std::uint8_t>(sum16 & 0xFF));
    data_.push_back(static_cast<std::uint8_t>(sum16 >> 8));
    data_.push_back(static_cast<std::uint8_t>(complement & 0xFF));
    data_.push_back(static_cast<std::uint8_t>(complement >> 8));
}

std::int32_t TransferJob::WriteImageHid() {
    if (!link_.Connected()) return 0;
    link_.CancelIoAll();
    std::vector<ByteArray> reports;
    if (!BuildBulkReports(data_, reports)) {
        host_.Result(0, {}, false);
        return 0;
    }
    if (Stopped()) {
        // A stop during preparation is reported with the stoppedWhilePreparing flag set.
        host_.Result(0, {}, true);
        return 0;
    }
    const auto total = static_cast<std::int32_t>(reports.size());
    BeginStep(total);
    std::int32_t f = 0;
    std::int32_t retries = 0;
    while (f < total && !Stopped()) {
        if (!link_.Connected()) {
            progress_ = 0;
            f = 0;
            Pause(kBulkLostLinkMs);
            continue;
        }
        const ByteArray& packet = reports[static_cast<std::size_t>(f)];
        if (!SendCommand(packet)) continue;
        ByteArray reply;
        if (!ReadReply(reply, kBulkReplyMs)) {
            BadTry(f);
            continue;
        }
        if (!link_.Connected()) continue;
        // A report is accepted when the device echoes it.
        if (IsEchoReply(packet, reply)) {
            host_.Reply(true, {});
            GoodReply(f);
            retries = 0;
            continue;
        }
        // AA 00 00: the programmer started over, and so does the write.
        const bool restart = reply.size() >= 4 && reply[1] == 0xAA && reply[2] == 0 && reply[3] == 0;
        ReportBad(reply);
        // Zeroing the bar makes the BadTry below reset f to 0 as well.
        if (restart) progress_ = 0;
        BadTry(f);
        // After more than 3 bad replies in a row, pending I/O is cancelled and the job pauses
        // before trying again.
        if (++retries > 3) {
            link_.CancelIoAll();
            Pause(kBadReplyMs);
            retries = 0;
        }
    }
    progress_ = progressMax_;
    ShowBar();
    // Reports four for each accepted report; on a stop that is the count reached so far.
    return f * 4;
}

bool TransferJob::ReadKeyAreaHid(const KeyAreaFields& fields, ByteArray& data) {
    // Name words are read from nameOffset + 16 on; any address beyond 0xFFFF fails the read.
    const std::int32_t nameWords = CeilDiv(fields.nameBytes, 4);
    std::vector<std::uint16_t> addresses;
    for (std::int32_t i = 0; i < nameWords; ++i) {
        const std::int32_t address = fields.nameOffset + 16 + 4 * i;
        if (address > 0xFFFF) return false;
        addresses.push_back(static_cast<std::uint16_t>(address));
    }
    if (fields.protocols != 0) {
        // Records where the extension records start in data: after what it holds now plus the name
        // words.
        pub_.ExtKeyAreaPos = static_cast<std::int32_t>(data.size()) + 4 * nameWords;
        // Extension records are read from address 48 up to recordsEnd + 16: recordsEnd 64 gives
        // CeilDiv(32, 4) = 8 words, at 48 to 76.
        const std::int32_t more = CeilDiv(fields.recordsEnd - 32, 4);
        for (std::int32_t i = 0; i < more; ++i)
            addresses.push_back(static_cast<std::uint16_t>(48 + 4 * i));
    }
    return ReadWordsHid(addresses, data);
}

bool TransferJob::ReadChunkHid(std::uint16_t address, std::span<std::uint8_t> chunk) {
    DropStaleReplies();
    // A single try with no retries; ReadMemory repeats a failed chunk.
    if (!link_.WriteReport(ReadWordReport(address))) return false;
    ByteArray reply;
    DeviceWord word{};
    if (!ReadReply(reply, kMemoryReplyMs)) return false;
    if (!ParseReadWordReply(reply, address, word)) {
        staleReplies_ = true;
        return false;
    }
    // A word is 4 bytes, so on HID the chunk is filled exactly.
    std::copy_n(word.begin(), std::min(word.size(), chunk.size()), chunk.begin());
    return true;
}

void TransferJob::ProgramRemoteHid() {
    const KeepModes keep{pub_, pub_.BlockModes};
    if (!IdentifyChipHid()) {
        if (!Stopped()) EndCommand();
        return;
    }
    const std::array<std::uint8_t, 4> allProgram{kModeProgramProgram, kModeProgramProgram,
                                                 kModeProgramProgram, kModeProgramProgram};
    // Programming needs every group in program-program mode; the mode bytes are written only when
    // they differ.
    if (pub_.BlockModes != allProgram) {
        pub_.BlockModes = allProgram;
        if (!WriteModeBytesHid()) {
            Fail();
            return;
        }
    }
    pub_.DeviceBlockModes = pub_.BlockModes;
    const bool headerOk =
        VerifyDeviceHeader(std::span<const std::uint8_t>(config_).subspan(4, kDeviceHeaderSize));
    // Only a remote with a verified header is checked against the project model.
    if (headerOk && !MayProgramOver(ImageWord(config_, 0))) return;
    SealImage();
    const std::int32_t result = WriteImageHid();
    if (!Stopped()) host_.Result(result, {}, false);
}

void TransferJob::WriteModeByteOperation() {
    // The requested modes are saved before IdentifyChipHid overwrites pub_.BlockModes from the
    // device on chip 3, so only the chosen index takes the requested value.
    const std::array<std::uint8_t, 4> kept = pub_.BlockModes;
    const std::int32_t index = pub_.WorkModeIndex;
    // An index outside 0..3 ends with EndCommand and no Result.
    if (IdentifyChipHid() && index >= 0 && index < 4) {
        pub_.BlockModes[static_cast<std::size_t>(index)] = kept[static_cast<std::size_t>(index)];
        if (WriteModeBytesHid()) {
            host_.Result(1, {}, false);
            return;
        }
    }
    EndCommand();
}

void TransferJob::ReadModeBytesOperation() {
    const bool ok = IdentifyChipHid();
    // The modes read land in pub_; the result only signals success.
    EndCommand();
    if (ok) host_.Result(1, {}, false);
}

} // namespace ir::device

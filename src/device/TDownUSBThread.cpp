/*
 * Runs one device transfer on its own jthread. Start and Stop own the thread. Execute waits for
 * the link, shows a waiting status and dispatches on the family and the operation code. Each HID
 * step is a retry loop: send a report, read the reply, advance the item counter f on a good reply,
 * let BadTry pull the bar back on a bad one, and restart from item 0 when the link drops.
 * Identification reads the chip type and config_, which later steps use for the header, the model
 * id and the key-area layout. pub_ holds the chip type and block modes shared with the owner.
 * Pause is a stop-aware wait, so Stop wakes a sleeping thread at once.
 */
#include "device/TDownUSBThread.h"

#include "device/DeviceHeaderBlock.h"
#include "device/DeviceReports.h"

#include <algorithm>
#include <chrono>

namespace ir::device {

namespace {

// Delays and reply timeouts in milliseconds, for link waits, lost-link retries and each kind of
// reply.
constexpr std::int32_t kWaitLinkMs = 500;
constexpr std::int32_t kLostLinkMs = 300;
constexpr std::int32_t kBulkLostLinkMs = 200;
constexpr std::int32_t kBadReplyMs = 400;
constexpr std::int32_t kIdentifyReplyMs = 400;
constexpr std::int32_t kReadWordReplyMs = 300;
constexpr std::int32_t kWriteWordReplyMs = 400;
constexpr std::int32_t kBulkReplyMs = 400;
constexpr std::int32_t kMemoryReplyMs = 400;
// Word address that holds the block-mode bytes on chip type 3 and the model id on the chips
// ModelIdAtAddress8 names.
constexpr std::uint16_t kModeBytesAddress = 8;
// A learning block is 16 words of 4 bytes, so 64 bytes.
constexpr std::int32_t kWordsPerBlock = 16;
constexpr std::int32_t kBlockBytes = 64;

// Text ids handed to settings_.text.
constexpr std::int32_t kTextHidWaiting = 5;
constexpr std::int32_t kTextSerialWaiting = 15;
constexpr std::int32_t kTextOtherModel = 108;
constexpr std::int32_t kTextBadHeader = 117;
constexpr std::int32_t kTextUnknownModel = 121;
constexpr std::int32_t kTextDeviceNumber = 126;

// Chips that keep the model id (not block-mode bytes) in the word at device address 8.
bool ModelIdAtAddress8(std::int32_t chipType) {
    return chipType == 1 || chipType == 2 || chipType == 4 || chipType == 5 || chipType == 7;
}

std::int32_t CeilDiv(std::int32_t a, std::int32_t b) {
    // Returns zero for a non-positive a. Example: CeilDiv(9, 4) = (9 + 3) / 4 = 3.
    return a <= 0 ? 0 : (a + b - 1) / b;
}

} // namespace

TDownUSBThread::TDownUSBThread(TIRTongxun& link, DownHost& host, UsbPubState& pub, DownSettings settings,
                               const TSSByteArray& image, const TIRWORDArry& addresses,
                               std::uint8_t operation)
    : link_(link), host_(host), pub_(pub), settings_(std::move(settings)), data_(image),
      addresses_(addresses), operation_(operation) {}

TDownUSBThread::~TDownUSBThread() {
    // The thread refers to this object's members, so it must be joined before they are destroyed.
    Stop();
}

void TDownUSBThread::Start() {
    // A second Start is ignored while the thread is still joinable.
    if (thread_.joinable()) return;
    thread_ = std::jthread([this](std::stop_token stop) { Execute(std::move(stop)); });
}

void TDownUSBThread::Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    { std::lock_guard lock(sleepMutex_); }
    sleepWake_.notify_all();
    thread_.join();
}

bool TDownUSBThread::Finished() const {
    return finished_;
}

void TDownUSBThread::Execute(std::stop_token stop) {
    // Kept so every helper can test Stopped without being handed the token.
    stop_ = std::move(stop);
    try {
        while (!link_.Connected() && !Stopped())
            Pause(kWaitLinkMs);
        Status(settings_.serialFamily ? kTextSerialWaiting : kTextHidWaiting);
        if (settings_.serialFamily) {
            RunSerial();
        } else {
            RunHid();
        }
    } catch (...) {
        // Nothing may escape a thread; the dialog stays open until cancelled.
    }
    // Set whether the operation succeeded, failed, threw or was stopped; the owner polls Finished.
    finished_ = true;
}

void TDownUSBThread::RunHid() {
    switch (operation_) {
    case DownProgram:
        ProgramRemoteHid();
        break;
    case DownWriteWords:
        WriteWordsOperation();
        break;
    case DownReadBack:
        ReadRemoteHid();
        break;
    case DownDeviceInfo:
        DeviceInfoHid();
        break;
    case DownReadLearning:
        ReadLearningOperation();
        break;
    case DownWriteModeByte:
        WriteModeByteOperation();
        break;
    case DownReadModeBytes:
        ReadModeBytesOperation();
        break;
    // Codes with no case here, such as 3 and 6, do nothing on HID.
    default:
        break;
    }
}

void TDownUSBThread::Pause(std::int32_t ms) {
    std::unique_lock lock(sleepMutex_);
    // The predicate is always false, so the wait ends only on timeout or on a stop request.
    sleepWake_.wait_for(lock, stop_, std::chrono::milliseconds(ms), [] { return false; });
}

std::string TDownUSBThread::Text(std::int32_t n, const std::vector<std::string>& args) const {
    return settings_.text ? settings_.text(n, args) : std::string();
}

void TDownUSBThread::Status(std::int32_t textId) {
    host_.Status(Text(textId));
}

void TDownUSBThread::BeginStep(std::int32_t maximum) {
    progressMax_ = maximum;
    progress_ = 0;
    ShowBar();
}

void TDownUSBThread::ShowBar() {
    if (!Stopped()) host_.Progress(progress_, progressMax_);
}

// f counts finished items, and the bar closes half the gap when it trails by more than 2. Example:
// progress_ 2 and f becoming 9 gives d 7, so progress_ becomes 2 + 3 = 5.
void TDownUSBThread::GoodReply(std::int32_t& f) {
    ++f;
    const std::int32_t d = f - progress_;
    progress_ = d > 2 ? progress_ + d / 2 : f;
    ShowBar();
}

// Each failure moves the bar back one. When it reaches zero, f is also reset, so the whole step
// restarts from its first item.
void TDownUSBThread::BadTry(std::int32_t& f) {
    --progress_;
    if (progress_ <= 0) {
        progress_ = 0;
        f = 0;
    }
    ShowBar();
}

void TDownUSBThread::ReportBad(const TSSByteArray& reply) {
    // Forwards reply bytes 1 to 3, fewer if the reply is short, as the error code.
    TSSByteArray code;
    for (std::size_t i = 1; i < reply.size() && i <= 3; ++i)
        code.push_back(reply[i]);
    host_.Reply(false, code);
    Pause(kBadReplyMs);
}

// False means the link dropped or a stop came; each caller's loop re-checks both at its top.
bool TDownUSBThread::WriteUntilSent(const TSSByteArray& report) {
    while (!Stopped()) {
        if (!link_.Connected()) return false;
        if (link_.WriteReport(report)) return true;
        std::this_thread::yield();
    }
    return false;
}

void TDownUSBThread::EndCommand() {
    if (!link_.Connected()) return;
    // The end report is sent twice, 200 ms apart, the second time only if still connected.
    link_.WriteReport(EndReport());
    Pause(200);
    if (link_.Connected()) link_.WriteReport(EndReport());
}

bool TDownUSBThread::QueryDeviceInfoHid(TSSByteArray& info) {
    // A single-item step: it retries until one identify reply parses or a stop is requested.
    BeginStep(1);
    std::int32_t f = 0;
    const TSSByteArray command = IdentifyReport();
    while (!Stopped()) {
        if (!link_.Connected()) {
            progress_ = 0;
            Pause(kLostLinkMs);
            continue;
        }
        if (!WriteUntilSent(command)) continue;
        TSSByteArray reply;
        if (!link_.ReadReport(reply, kIdentifyReplyMs)) {
            BadTry(f);
            continue;
        }
        if (CheckReplySum(reply)) {
            host_.Reply(true, {});
            // A reply whose checksum passes but that fails to parse is reported as good and then
            // as bad.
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

bool TDownUSBThread::IdentifyChipHid() {
    TSSByteArray info;
    if (!QueryDeviceInfoHid(info)) return false;
    // The chip type must be known first, because ReadConfigHid picks its addresses from it.
    pub_.ChipType = ChipTypeFromInfo(info);
    return ReadConfigHid();
}

bool TDownUSBThread::ReadConfigHid() {
    if (!link_.Connected()) return false;
    link_.CancelIoAll();
    pub_.ExtKeyAreaPos = 0;
    const std::int32_t chip = pub_.ChipType;
    // Example: chip 3 reads 10 words at 12, 16, … 44 with the last replaced by 8, giving 36 config
    // bytes plus 4 mode bytes. Other chips read 9 words at 12 … 44, with the first replaced by 8
    // when ModelIdAtAddress8 holds.
    const std::int32_t count = chip == 3 ? 10 : 9;
    std::vector<std::uint16_t> addresses;
    for (std::int32_t i = 0; i < count; ++i)
        addresses.push_back(static_cast<std::uint16_t>(12 + 4 * i));
    if (ModelIdAtAddress8(chip)) addresses[0] = kModeBytesAddress;
    if (chip == 3) addresses[9] = kModeBytesAddress;
    TSSByteArray bytes;
    if (!ReadWordsHid(addresses, bytes)) return false;
    // The word read from address 8 is reshaped to b1, b0, ~b0, ~b1. Example: bytes 12 34 become 34
    // 12 ED CB.
    if (ModelIdAtAddress8(chip)) {
        const std::uint8_t b0 = bytes[0];
        const std::uint8_t b1 = bytes[1];
        bytes[0] = b1;
        bytes[1] = b0;
        bytes[2] = static_cast<std::uint8_t>(~b0);
        bytes[3] = static_cast<std::uint8_t>(~b1);
    }
    config_.assign(bytes.begin(), bytes.begin() + kConfigBlockSize);
    if (chip == 3) {
        // On chip 3 the word after the config block holds the device's mode bytes, copied into
        // both BlockModes and DeviceBlockModes.
        std::copy_n(bytes.begin() + kConfigBlockSize, 4, pub_.BlockModes.begin());
        pub_.DeviceBlockModes = pub_.BlockModes;
    }
    return true;
}

bool TDownUSBThread::ReadWordsHid(const std::vector<std::uint16_t>& addresses, TSSByteArray& out) {
    const auto count = static_cast<std::int32_t>(addresses.size());
    // Words are staged here and appended to out only when every address has been read, so a failed
    // read leaves out unchanged.
    TSSByteArray words(addresses.size() * 4, 0);
    BeginStep(count);
    std::int32_t f = 0;
    while (f < count && !Stopped()) {
        if (!link_.Connected()) {
            progress_ = 0;
            f = 0;
            Pause(kLostLinkMs);
            continue;
        }
        const std::uint16_t address = addresses[static_cast<std::size_t>(f)];
        if (!WriteUntilSent(ReadWordReport(address))) continue;
        TSSByteArray reply;
        if (!link_.ReadReport(reply, kReadWordReplyMs)) {
            BadTry(f);
            continue;
        }
        DeviceWord word{};
        if (ParseReadWordReply(reply, address, word)) {
            host_.Reply(true, {});
            // The word is stored at slot f, so a retry after a restart overwrites it in place.
            std::copy(word.begin(), word.end(), words.begin() + 4 * f);
            GoodReply(f);
        } else {
            ReportBad(reply);
            BadTry(f);
        }
    }
    if (f < count) return false;
    out.insert(out.end(), words.begin(), words.end());
    return true;
}

bool TDownUSBThread::WriteWordsHid(const TIRWORDArry& addresses, const TSSByteArray& data) {
    if (addresses.empty()) return false;
    const auto count = static_cast<std::int32_t>(addresses.size());
    BeginStep(count);
    std::int32_t f = 0;
    while (f < count && !Stopped()) {
        if (!link_.Connected()) {
            progress_ = 0;
            f = 0;
            Pause(kLostLinkMs);
            continue;
        }
        DeviceWord word{};
        // Data shorter than 4 bytes per address is padded with zeros. Example: 6 bytes for 2
        // addresses makes the second word data[4], data[5], 0, 0.
        for (std::size_t b = 0; b < 4; ++b) {
            const std::size_t at = 4 * static_cast<std::size_t>(f) + b;
            word[b] = at < data.size() ? data[at] : 0;
        }
        const TSSByteArray command = WriteWordReport(addresses[static_cast<std::size_t>(f)], word);
        if (!WriteUntilSent(command)) continue;
        TSSByteArray reply;
        if (!link_.ReadReport(reply, kWriteWordReplyMs)) {
            BadTry(f);
            continue;
        }
        // A write counts as done only when the reply echoes the command.
        if (IsEchoReply(command, reply)) {
            host_.Reply(true, {});
            GoodReply(f);
        } else {
            ReportBad(reply);
            BadTry(f);
        }
    }
    return f >= count;
}

bool TDownUSBThread::WriteModeBytesHid() {
    // Only chips of type 3 keep block-mode bytes at address 8; the others keep the model id
    // there, and overwriting it would make the remote unreadable as its model.
    if (pub_.ChipType == 3) {
        const TSSByteArray bytes(pub_.BlockModes.begin(), pub_.BlockModes.end());
        // The four mode bytes go out as the single word at address 8.
        if (!WriteWordsHid(TIRWORDArry{kModeBytesAddress}, bytes)) return false;
    }
    // Updated even on chips that skip the write.
    pub_.DeviceBlockModes = pub_.BlockModes;
    return true;
}

void TDownUSBThread::SealImage() {
    // The device header lies at byte 4 of config_.
    const bool headerOk =
        config_.size() >= kConfigBlockSize &&
        VerifyDeviceHeader(std::span<const std::uint8_t>(config_).subspan(4, kDeviceHeaderSize));
    if (data_.size() >= kDeviceHeaderSize) {
        std::span<std::uint8_t> header(data_.data(), kDeviceHeaderSize);
        StampDeviceHeaderDate(header);
        // When the device header verifies, its write counter plus one is stamped; otherwise the
        // counter becomes 1. A counter of 0xFFFF wraps to 0.
        const std::uint32_t counter = headerOk ? ImageWord(config_, 4 + kHeaderWriteCounter) : 0;
        SetImageWord(header, kHeaderWriteCounter, (counter + 1) & 0xFFFF);
        SetDeviceHeaderChecksum(header);
    }
    // On chip types 1 and 4 the sum leaves out the header bytes.
    const std::size_t from = (pub_.ChipType == 1 || pub_.ChipType == 4) ? kDeviceHeaderSize : 0;
    std::uint32_t sum = 0;
    for (std::size_t i = from; i < data_.size(); ++i)
        sum += data_[i];
    const auto sum16 = static_cast<std::uint16_t>(sum);
    const auto complement = static_cast<std::uint16_t>(~sum16);
    // The 16-bit byte sum and then its complement are appended low byte first. Example: a sum of
    // 0x1234 appends 34 12 CB ED.
    data_.push_back(static_cast<std::uint8_t>(sum16 & 0xFF));
    data_.push_back(static_cast<std::uint8_t>(sum16 >> 8));
    data_.push_back(static_cast<std::uint8_t>(complement & 0xFF));
    data_.push_back(static_cast<std::uint8_t>(complement >> 8));
}

std::int32_t TDownUSBThread::WriteImageHid() {
    if (!link_.Connected()) return 0;
    link_.CancelIoAll();
    std::vector<TSSByteArray> reports;
    if (!BuildBulkReports(data_, reports)) {
        // A failed build reports 0, and a stop before sending reports 0 with the cancel flag set.
        host_.Result(0, {}, false);
        return 0;
    }
    if (Stopped()) {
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
        const TSSByteArray& packet = reports[static_cast<std::size_t>(f)];
        if (!WriteUntilSent(packet)) continue;
        TSSByteArray reply;
        if (!link_.ReadReport(reply, kBulkReplyMs)) {
            BadTry(f);
            continue;
        }
        // The link may drop during the read; skipping here lets the next pass restart from the
        // first report.
        if (!link_.Connected()) continue;
        if (IsEchoReply(packet, reply)) {
            host_.Reply(true, {});
            GoodReply(f);
            retries = 0;
            continue;
        }
        // On this reply progress_ is set to zero, so the BadTry below also resets f and the image
        // is resent from its first report.
        const bool restart = reply.size() >= 4 && reply[1] == 0xAA && reply[2] == 0 && reply[3] == 0;
        host_.Reply(false, TSSByteArray(reply.begin() + std::min<std::size_t>(1, reply.size()),
                                        reply.begin() + std::min<std::size_t>(4, reply.size())));
        if (restart) progress_ = 0;
        Pause(kBadReplyMs);
        BadTry(f);
        // After the fourth failure in a row, pending I/O is cancelled and the thread pauses again.
        if (++retries > 3) {
            link_.CancelIoAll();
            Pause(kBadReplyMs);
            retries = 0;
        }
    }
    // The bar is set to full whatever f reached. The return is four times the number of reports
    // echoed, e.g. 50 reports give 200.
    progress_ = progressMax_;
    ShowBar();
    return f * 4;
}

bool TDownUSBThread::ReadKeyAreaHid(TSSByteArray& data) {
    if (!link_.Connected()) return false;
    link_.CancelIoAll();
    pub_.ExtKeyAreaPos = 0;
    if (Stopped() || config_.size() < kConfigBlockSize) return false;
    const std::uint8_t* header = config_.data() + 4;
    const std::int32_t protocols = header[kHeaderProtocolCount];
    // Example: a name length of 10 and 3 protocols give CeilDiv(16, 4) = 4 words, read at
    // nameOffset + 16, + 20, + 24 and + 28.
    const std::int32_t nameWords = CeilDiv(header[kHeaderNameLength] + 2 * protocols, 4);
    const std::int32_t nameOffset = header[kHeaderNameOffset] | (header[kHeaderNameOffset + 1] << 8);
    std::vector<std::uint16_t> addresses;
    for (std::int32_t i = 0; i < nameWords; ++i) {
        const std::int32_t address = nameOffset + 16 + 4 * i;
        if (address > 0xFFFF) return false;
        addresses.push_back(static_cast<std::uint16_t>(address));
    }
    if (protocols != 0) {
        // Marks where the extra key area will start in data: after what data already holds and the
        // name words.
        pub_.ExtKeyAreaPos = static_cast<std::int32_t>(data.size()) + 4 * nameWords;
        const std::int32_t recordsEnd = header[kHeaderRecordsEnd] | (header[kHeaderRecordsEnd + 1] << 8);
        // Example: records end 40 gives CeilDiv(8, 4) = 2 more words, read at 48 and 52.
        const std::int32_t more = CeilDiv(recordsEnd - 32, 4);
        for (std::int32_t i = 0; i < more; ++i)
            addresses.push_back(static_cast<std::uint16_t>(48 + 4 * i));
    }
    return ReadWordsHid(addresses, data);
}

bool TDownUSBThread::ReadMemoryHid(TSSByteArray& memory, std::int32_t firstBlock, std::int32_t endBlock,
                                   const DownModelFacts& facts) {
    // Reads blocks firstBlock up to endBlock, excluding endBlock, into a zeroed buffer sized for
    // every block of the model.
    if (endBlock <= 0 || endBlock <= firstBlock || firstBlock < 0) return false;
    const std::int32_t blocks = std::max(0, facts.tabCount) * std::max(0, facts.learnBlocksPerTab);
    if (endBlock > blocks) return false; // the buffer holds no such block
    memory.assign(static_cast<std::size_t>(blocks) * kBlockBytes, 0);
    BeginStep((endBlock - firstBlock) * kWordsPerBlock);
    std::int32_t i = firstBlock;
    std::int32_t w = 0;
    while (!Stopped() && i < endBlock && link_.Connected()) {
        const std::int32_t address = facts.learnBaseAddress + kBlockBytes * i + 4 * w;
        const auto address16 = static_cast<std::uint16_t>(address);
        TSSByteArray reply;
        DeviceWord word{};
        // A failed word is retried after 200 ms with no bar penalty. Losing the link ends the
        // loop, and the read then counts as failed.
        if (!link_.WriteReport(ReadWordReport(address16)) || !link_.ReadReport(reply, kMemoryReplyMs) ||
            !ParseReadWordReply(reply, address16, word)) {
            Pause(200);
            continue;
        }
        const bool looksLearned = word[0] == 0 && word[2] >= 1 && word[2] <= 32;
        // A block whose first word fails this check is skipped and stays zero; otherwise all 16 of
        // its words are read.
        if (w == 0 && !looksLearned) {
            ++i;
            progress_ = (i - firstBlock) * kWordsPerBlock;
        } else {
            std::copy(word.begin(), word.end(), memory.begin() + kBlockBytes * i + 4 * w);
            progress_ = (i - firstBlock) * kWordsPerBlock + w;
            if (++w == kWordsPerBlock) {
                w = 0;
                ++i;
            }
        }
        ShowBar();
        Pause(20);
    }
    return i >= endBlock;
}

void TDownUSBThread::ProgramRemoteHid() {
    // The program's own mode bytes belong to the project, not to this transfer.
    struct RestoreModes {
        UsbPubState& pub;
        std::array<std::uint8_t, 4> saved;
        ~RestoreModes() { pub.BlockModes = saved; }
    } restore{pub_, pub_.BlockModes};

    if (!IdentifyChipHid()) {
        if (!Stopped()) EndCommand();
        return;
    }
    const std::array<std::uint8_t, 4> allProgram{kModeProgramProgram, kModeProgramProgram,
                                                 kModeProgramProgram, kModeProgramProgram};
    // Every block is switched to program mode on the device before the image is written, and the
    // write happens only when the modes differ.
    if (pub_.BlockModes != allProgram) {
        pub_.BlockModes = allProgram;
        if (!WriteModeBytesHid()) {
            if (Stopped()) return;
            EndCommand();
            host_.Result(0, {}, false);
            return;
        }
    }
    pub_.DeviceBlockModes = pub_.BlockModes;
    const bool headerOk =
        VerifyDeviceHeader(std::span<const std::uint8_t>(config_).subspan(4, kDeviceHeaderSize));
    // The model id is taken from the start of config_, the word reshaped in ReadConfigHid on some
    // chips.
    const std::int64_t remoteId = ImageWord(config_, 0);
    if (headerOk && remoteId != settings_.projectModelId) {
        const std::string name = settings_.modelName ? settings_.modelName(remoteId) : std::string();
        // The question is asked only when the remote's model has a name and the setting to ignore
        // the model is off.
        if (!name.empty() && !settings_.ignoreModel) {
            const bool yes = host_.Ask(Text(kTextOtherModel, {name}), stop_);
            if (Stopped()) return;
            if (!yes) {
                host_.Result(0, {}, false);
                return;
            }
        }
    }
    SealImage();
    const std::int32_t result = WriteImageHid();
    if (!Stopped()) host_.Result(result, {}, false);
}

void TDownUSBThread::WriteWordsOperation() {
    if (!IdentifyChipHid()) {
        EndCommand();
        return;
    }
    // A failed word write ends here with no result and no end command.
    if (!WriteWordsHid(addresses_, data_)) return;
    const DownModelFacts& model = settings_.projectModel;
    const std::int32_t groupBytes = model.learnBlocksPerTab * kBlockBytes;
    std::int32_t group = 0;
    if (groupBytes > 0) {
        // addresses_ is non-empty here, since WriteWordsHid fails on an empty list. Example: 4
        // blocks per tab gives 256-byte groups; the base plus 300 gives group 1, and a model with
        // 6 slots makes it 3.
        const auto raw = static_cast<std::uint8_t>((addresses_[0] - model.learnBaseAddress) / groupBytes);
        group = std::min<std::int32_t>(raw, 3);
    }
    if (model.slotCount < 8) group += 2;
    group = std::min(group, 3); // the mode bytes hold four groups
    // When the group is already in fixed-learn mode, nothing more is written to the device.
    if (pub_.BlockModes[static_cast<std::size_t>(group)] == kModeFixedLearn) {
        pub_.DeviceBlockModes = pub_.BlockModes;
    } else {
        pub_.BlockModes[static_cast<std::size_t>(group)] = kModeFixedLearn;
        if (!WriteModeBytesHid()) {
            if (Stopped()) return;
            EndCommand();
            host_.Result(0, {}, false);
            return;
        }
    }
    EndCommand();
    host_.Result(static_cast<std::int32_t>(data_.size()), {}, false);
}

void TDownUSBThread::ReadRemoteHid() {
    while (!Stopped()) {
        // Identification is retried every second until it works or a stop comes. A bad header, or
        // an unknown model or chip, ends with a message instead.
        if (!IdentifyChipHid()) {
            if (Stopped()) return;
            EndCommand();
            Pause(1000);
            continue;
        }
        const std::span<const std::uint8_t> header =
            std::span<const std::uint8_t>(config_).subspan(4, kDeviceHeaderSize);
        if (!VerifyDeviceHeader(header)) {
            EndCommand();
            host_.ShowMessage(Text(kTextBadHeader), stop_);
            if (!Stopped()) host_.Result(0, {}, false);
            return;
        }
        const std::int32_t modelId = ImageWord(config_, 0);
        const std::string name = settings_.modelName ? settings_.modelName(modelId) : std::string();
        if (name.empty() || pub_.ChipType != 3) {
            EndCommand();
            host_.ShowMessage(Text(kTextUnknownModel), stop_);
            if (!Stopped()) host_.Result(0, {}, false);
            return;
        }
        // When the host cannot load the model, the thread returns with no result.
        if (!host_.LoadModel(modelId, model_, stop_)) return;
        // data starts as the config block, and ReadKeyAreaHid appends the key area to it.
        TSSByteArray data(config_.begin(), config_.begin() + kConfigBlockSize);
        if (header[kHeaderZero] != 1 && !ReadKeyAreaHid(data)) {
            if (Stopped()) return;
            ShowNotIdentified();
            Pause(1000);
            continue;
        }
        pub_.LearnMemory.clear();
        const bool allLearnable = model_.learnableKeyCount == model_.keyCount;
        // Learning memory is read only when a mode byte in the checked range is not
        // program-program. The range starts at group 2 unless some keys are not learnable and the
        // model has at least 4 slots.
        const std::size_t firstMode = (!allLearnable && model_.slotCount >= 4) ? 0 : 2;
        bool readLearning = false;
        for (std::size_t m = firstMode; m < 4; ++m)
            readLearning |= pub_.BlockModes[m] != kModeProgramProgram;
        const std::int32_t blocks = model_.learnBlocksPerTab * model_.tabCount;
        // A model without learning blocks has nothing to read.
        if (readLearning && blocks > 0 && !ReadMemoryHid(pub_.LearnMemory, 0, blocks, model_)) {
            pub_.LearnMemory.clear();
            if (Stopped()) return;
            EndCommand();
            Pause(500);
            continue;
        }
        // The result carries config and key-area bytes; the learning memory stays in
        // pub_.LearnMemory.
        host_.Result(static_cast<std::int32_t>(data.size()), data, false);
        EndCommand();
        return;
    }
}

void TDownUSBThread::ReadLearningOperation() {
    // A missing bound becomes 0, which ReadMemoryHid rejects.
    const std::int32_t first = addresses_.size() > 0 ? addresses_[0] : 0;
    const std::int32_t end = addresses_.size() > 1 ? addresses_[1] : 0;
    if (!ReadMemoryHid(pub_.LearnMemory, first, end, settings_.projectModel)) {
        pub_.LearnMemory.clear();
        if (Stopped()) return;
        EndCommand();
        Pause(500);
    }
    if (Stopped()) return;
    // A failed read still reports a result, with the memory cleared, so its size is 0.
    host_.Result(static_cast<std::int32_t>(pub_.LearnMemory.size()), pub_.LearnMemory, false);
    EndCommand();
}

void TDownUSBThread::WriteModeByteOperation() {
    // IdentifyChipHid reloads BlockModes from the device on chip 3. Only the entry at
    // WorkModeIndex is then restored from this snapshot, so the other three keep the device's
    // values.
    const std::array<std::uint8_t, 4> kept = pub_.BlockModes;
    const std::int32_t index = pub_.WorkModeIndex;
    if (IdentifyChipHid() && index >= 0 && index < 4) {
        pub_.BlockModes[static_cast<std::size_t>(index)] = kept[static_cast<std::size_t>(index)];
        if (WriteModeBytesHid()) {
            host_.Result(1, {}, false);
            return;
        }
    }
    EndCommand();
}

void TDownUSBThread::ReadModeBytesOperation() {
    // Identification alone refreshes the mode bytes in pub_; the end command is sent whether or
    // not it worked.
    const bool ok = IdentifyChipHid();
    EndCommand();
    if (ok) host_.Result(1, {}, false);
}

void TDownUSBThread::DeviceInfoHid() {
    if (!IdentifyChipHid()) {
        EndCommand();
        return;
    }
    const std::string text = Text(kTextDeviceNumber) + " " + std::to_string(SerialNumber) + ",\r" +
                             BlockModeName(pub_.BlockModes[0]);
    host_.ShowMessage(text, stop_);
    if (Stopped()) return;
    host_.Result(0, {}, false);
    // The dialog closes on this result and stops the thread; until then ask the device nothing more.
    while (!Stopped())
        Pause(kWaitLinkMs);
}

void TDownUSBThread::ShowNotIdentified() {
    // A fixed status for 1.5 s, then back to the waiting text of the current family.
    host_.Status("Cannt be Identified!");
    Pause(1500);
    Status(settings_.serialFamily ? kTextSerialWaiting : kTextHidWaiting);
}

} // namespace ir::device

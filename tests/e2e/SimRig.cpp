/*
 * Implements the test rig that puts the program's device side against the simulated programmer.
 * SimRig starts the simulator, builds a DeviceManager over either the socket HID backend or the
 * pseudo-terminal serial port on the rig's scaled clock, and records each connection change under
 * a mutex. Transfer wraps a TransferController and records every event in a TransferLog. It
 * answers questions, messages and model loads from inside the handlers, so the controller's thread
 * can carry on. Helpers read and poke the simulator's memory, rebuild the sealed image a Program
 * should leave, and decode and compare read-back bytes. A Start call must succeed before Memory,
 * Poke or the link are used.
 */
#include "SimRig.h"

#include "ImageTestProject.h"
#include "core/SlotEditing.h"
#include "device/image/ChipImageDecoder.h"
#include "device/link/HidSocketBackend.h"
#include "device/link/TermiosPort.h"
#include "engine/FormatDecoder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace ir::device::e2e {

// done is always evaluated at least once, even with a zero limit. The deadline is checked only
// after done fails, so false can come up to one 5 ms sleep past limit.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The header declares gui_ before controller_, so gui_ exists before its Poster is handed over.
// Reordering those members would pass a poster from an unconstructed object.
Transfer::Transfer(ProgrammerLink& link, TransferState& pub) : controller_(link, pub, gui_.Poster()) {
    TransferController::Events e;
    // The third argument is ignored. done is what RunToResult waits for.
    e.result = [this](std::int32_t value, const ByteArray& bytes, bool) {
        log_.done = true;
        log_.value = value;
        log_.bytes = bytes;
    };
    // Each question is recorded and answered at once with answerYes, so a test sets answerYes
    // before Start to choose the answer.
    e.question = [this](const std::string& text) {
        log_.questions.push_back(text);
        controller_.Answer(answerYes);
    };
    // Every message is closed as soon as it is logged, so a transfer never waits on a dialog.
    e.message = [this](const std::string& text) {
        log_.messages.push_back(text);
        controller_.MessageClosed();
    };
    // Whatever id is asked for, the answer is loadedFacts. The id is only recorded.
    e.loadModel = [this](std::int32_t id) {
        log_.loadedModels.push_back(id);
        controller_.ModelLoaded(loadedFacts);
    };
    // Only the latest progress pair is kept.
    e.progress = [this](std::int32_t position, std::int32_t maximum) {
        log_.lastPosition = position;
        log_.lastMaximum = maximum;
    };
    // Good replies are ignored; only bad ones are counted.
    e.reply = [this](bool good, const ByteArray&) {
        if (!good) ++log_.badReplies;
    };
    controller_.SetEvents(std::move(e));
}

// Stops the controller's thread before log_ and gui_, which the handlers reach through this, are
// destroyed.
Transfer::~Transfer() {
    controller_.Stop();
}

// The log is cleared before the controller starts, so a Transfer used for a second operation
// begins with done false. Clearing it after Start could wipe events already logged.
void Transfer::Start(TransferSettings settings, TransferRequest request) {
    log_ = {};
    controller_.Start(std::move(settings), std::move(request));
}

bool Transfer::RunUntil(const std::function<bool(const TransferLog&)>& done,
                        std::chrono::milliseconds limit) {
    // The predicate reads log_ by reference, so it sees each handler's writes as soon as the
    // posted call has run.
    return gui_.RunUntil([&] { return done(log_); }, limit);
}

std::string TestText(std::int32_t n, const std::vector<std::string>& args) {
    // For example, TestText(7, {"AB", "CD"}) gives "text7:AB" and TestText(7, {}) gives "text7".
    // Arguments after the first are dropped.
    return "text" + std::to_string(n) + (args.empty() ? "" : ":" + args[0]);
}

TransferSettings MakeSettings(std::int64_t projectModelId, const ModelNames& names, bool serialFamily) {
    TransferSettings s;
    s.serialFamily = serialFamily;
    s.projectModelId = projectModelId;
    // The map is copied into the lambda, so the settings do not depend on the caller's map. An
    // unknown id gives an empty name. HID and serial lookups share the same table.
    const auto lookUp = [names](std::int64_t id) {
        const auto it = names.find(id);
        return it == names.end() ? std::string() : it->second;
    };
    s.modelName = lookUp;
    s.serialModelName = lookUp;
    s.text = TestText;
    return s;
}

bool SimRig::StartHid(std::int32_t index, const std::string& chipHex, std::int32_t reportLength,
                      std::string& error) {
    // The HID backend sees only the simulator's port. serialPorts is empty, so the link has no
    // serial device to fall back to.
    if (!sim.Start(100, kTimeScale,
                   {"--hid", std::to_string(index), "--chip", chipHex, "--report-length",
                    std::to_string(reportLength)},
                   error))
        return false;
    HidLinkParts parts;
    parts.hid = std::make_unique<HidSocketBackend>(std::vector<std::string>{sim.PortPath()});
    parts.serialPorts = [] { return std::vector<std::string>{}; };
    MakeLink(std::move(parts));
    link->SetWorkModeDevices(0xFF);
    // Fails unless the link connected to exactly the requested product index.
    if (!link->Connected() || link->DeviceIndex() != index) {
        error = "the link did not find HID device " + std::to_string(index);
        return false;
    }
    return true;
}

bool SimRig::StartSerial(std::int32_t kind, std::string& error) {
    // The kind (100 or 101) goes straight to the simulator. The link is then expected to report
    // that same kind as its device index.
    if (!sim.Start(kind, kTimeScale, {}, error)) return false;
    HidLinkParts parts;
    parts.hid = std::make_unique<HidSocketBackend>(std::vector<std::string>{});
    parts.serialPort = std::make_unique<TermiosPort>();
    // The port path is captured by value when the link is made, so the serial list always names
    // this simulator's pseudo-terminal.
    parts.serialPorts = [port = sim.PortPath()] { return std::vector<std::string>{port}; };
    MakeLink(std::move(parts));
    link->SetAllowSerial(true);
    link->SetWorkModeDevices(0);
    if (!link->Connected() || link->DeviceIndex() != kind) {
        error = "the link did not find serial kind " + std::to_string(kind);
        return false;
    }
    return true;
}

void SimRig::MakeLink(HidLinkParts parts) {
    // The clock and device watching are set on every link. A second Start replaces the previous
    // DeviceManager.
    parts.clock = &clock;
    parts.watchDevices = true;
    link = std::make_unique<DeviceManager>(std::move(parts));
    link->SetOnChange([this](bool connected) {
        // This lock pairs with the one in Changes, which reads the same vector.
        std::lock_guard lock(mutex_);
        changes_.push_back(connected);
    });
}

std::vector<bool> SimRig::Changes() {
    // Returns a copy, so the caller can inspect it without holding the lock.
    std::lock_guard lock(mutex_);
    return changes_;
}

ByteArray SimRig::Memory() {
    // Starts as 64 KiB of FF. A shorter or missing file leaves the rest FF, and a longer one is
    // cut at 0x10000.
    ByteArray memory(0x10000, 0xFF);
    std::ifstream in(sim.MemoryPath(), std::ios::binary);
    const ByteArray file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::copy_n(file.begin(), std::min(file.size(), memory.size()), memory.begin());
    return memory;
}

std::string SimRig::StatusField(const std::string& name) {
    const std::string status = sim.Command("status");
    // A leading space is required, so a field that begins the line is not found. For status "sim
    // mode=run x=1" and name "mode", from points just past "=" (name length plus the space and the
    // '='). The field runs to the next space, or to the end of the line when there is none.
    const auto at = status.find(" " + name + "=");
    if (at == std::string::npos) return {};
    const auto from = at + name.size() + 2;
    return status.substr(from, status.find(' ', from) - from);
}

bool SimRig::Poke(std::uint32_t address, const ByteArray& bytes) {
    std::string hex = ToHex(bytes);
    std::erase(hex, ' ');
    // For example, Poke(12, {0x34, 0x12}) sends "poke 12 3412": the address in decimal, the bytes
    // as hex with no spaces. Only the reply "ok" counts as success.
    return sim.Command("poke " + std::to_string(address) + " " + hex) == "ok";
}

bool SimRig::PokeModelId(std::uint16_t modelId) {
    // For 0x1234, the bytes 34 12 CB ED go to addresses 12..15: the id and then its complement,
    // both low byte first.
    const auto id = static_cast<std::uint16_t>(~modelId);
    return Poke(12, {static_cast<std::uint8_t>(modelId & 0xFF), static_cast<std::uint8_t>(modelId >> 8),
                     static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)});
}

ByteArray SealedImage(const ByteArray& image, const DeviceDateHour& when, std::uint16_t previousCounter,
                      std::size_t sumFrom) {
    ByteArray sealed = image;
    // An image shorter than the header gives an empty result.
    if (sealed.size() < kDeviceHeaderSize) return {};
    sealed[20] = static_cast<std::uint8_t>(when.year - 2000);
    sealed[21] = static_cast<std::uint8_t>(when.month);
    sealed[22] = static_cast<std::uint8_t>(when.day);
    sealed[23] = static_cast<std::uint8_t>(when.hour);
    // The counter wraps at 16 bits; previous 41 is written as 2A 00 at bytes 25..26. Byte 24 is
    // left as the image had it.
    const auto counter = static_cast<std::uint16_t>(previousCounter + 1);
    sealed[25] = static_cast<std::uint8_t>(counter & 0xFF);
    sealed[26] = static_cast<std::uint8_t>(counter >> 8);
    // The check byte is 0xCC plus bytes 0..27 taken modulo 256. It must be computed after the
    // stamp and counter are written, because they lie in that range.
    std::uint32_t check = 0xCC;
    for (std::size_t i = 0; i < 28; ++i)
        check += sealed[i];
    sealed[28] = static_cast<std::uint8_t>(check);
    // The sum covers the check byte when sumFrom is 0. For a sum of 0x12345, sum16 is 0x2345 and
    // the four appended bytes are 45 23 BA DC, so sealed ends four bytes longer than image.
    std::uint32_t sum = 0;
    for (std::size_t i = sumFrom; i < sealed.size(); ++i)
        sum += sealed[i];
    const auto sum16 = static_cast<std::uint16_t>(sum);
    const auto complement = static_cast<std::uint16_t>(~sum16);
    sealed.insert(sealed.end(),
                  {static_cast<std::uint8_t>(sum16 & 0xFF), static_cast<std::uint8_t>(sum16 >> 8),
                   static_cast<std::uint8_t>(complement & 0xFF), static_cast<std::uint8_t>(complement >> 8)});
    return sealed;
}

ByteArray MatchingSealedImage(const ByteArray& memory, const ByteArray& image, const DeviceDateHour& before,
                              const DeviceDateHour& after, std::uint16_t previousCounter,
                              std::size_t sumFrom) {
    // The before stamp is tried first, and the first match at address 16 wins.
    for (const DeviceDateHour& when : {before, after}) {
        const ByteArray sealed = SealedImage(image, when, previousCounter, sumFrom);
        if (memory.size() >= 16 + sealed.size() &&
            std::equal(sealed.begin(), sealed.end(), memory.begin() + 16))
            return sealed;
    }
    return {};
}

engine::ProtocolList& Library() {
    // One library instance is shared by every caller, so a change made through this reference is
    // seen by every later test in the process.
    return test::shippedLibrary();
}

core::Project ProgrammedProject(std::uint16_t modelId, std::uint8_t pages) {
    constexpr std::uint8_t kKeys = 12;
    core::Project info = test::makeProject(test::numberedKeys(kKeys), pages, 0, modelId);
    engine::ProtocolList& library = Library();
    const std::int32_t nec = engine::FindProtocolIn(library, "PID0051");
    const std::int32_t sony = engine::FindProtocolIn(library, "PID0003");
    const std::int32_t samsung = engine::FindProtocolIn(library, "PID0203");
    // Tab t fills slot 2t, choosing the protocol by t mod 3. Tab 0 gets NEC values {0x20, 0xDF,
    // 3k+1} (key 11 ends in 34), tab 1 gets Sony {k+5, 2}, tab 3 gets NEC {0x23, 0xDF, ...}, and
    // tab 2 gets Samsung {7, 7, k, 255-k}.
    for (std::uint8_t tab = 0; tab < pages; ++tab) {
        const std::size_t slot = 2u * tab;
        for (std::int32_t k = 0; k < kKeys; ++k) {
            switch (tab % 3) {
            case 0:
                test::setKey(info, slot, static_cast<std::size_t>(k), library, nec,
                             {0x20 + tab, 0xDF, 3 * k + 1});
                break;
            case 1:
                test::setKey(info, slot, static_cast<std::size_t>(k), library, sony, {k + 5, 1 + tab});
                break;
            default:
                test::setKey(info, slot, static_cast<std::size_t>(k), library, samsung, {7, 7, k, 255 - k});
                break;
            }
        }
        // Only the filled slots are marked as loaded from file.
        info.SlotState[slot] = core::kSlotFromFile;
    }
    return info;
}

ByteArray BuildProjectImage(core::Project& info) {
    test::ReportedMessages messages;
    // Build messages are discarded, so failure shows only as an empty image.
    return test::buildImage(info, Library(), messages).value_or(ByteArray{});
}

TransferModelFacts FactsOf(const core::Project& info, std::int32_t learnBaseAddress,
                           std::int32_t learnBlocksPerTab) {
    TransferModelFacts facts;
    facts.slotCount = info.SlotCount;
    facts.keyCount = static_cast<std::int32_t>(info.Keys.size());
    // Only keys with a nonzero Learnable flag count as learnable. The learn fields are passed
    // through unchanged.
    facts.learnableKeyCount = static_cast<std::int32_t>(
        std::count_if(info.Keys.begin(), info.Keys.end(),
                      [](const core::ModelTableKey& key) { return key.Learnable != 0; }));
    facts.tabCount = info.TabCount;
    facts.learnBaseAddress = learnBaseAddress;
    facts.learnBlocksPerTab = learnBlocksPerTab;
    return facts;
}

std::string DecodeReadBytes(const ByteArray& bytes, std::int32_t extKeyAreaPos, std::int32_t chipType,
                            core::Project& info) {
    // The header sits at offset 4, after four leading bytes, and must verify before anything else
    // is read.
    if (bytes.size() < kConfigBlockSize) return "fewer than 36 bytes";
    const std::span<const std::uint8_t> header =
        std::span<const std::uint8_t>(bytes).subspan(4, kDeviceHeaderSize);
    if (!VerifyDeviceHeader(header)) return "the header does not check";
    if (extKeyAreaPos <= 0 || static_cast<std::size_t>(extKeyAreaPos) > bytes.size())
        return "no key area (ExtKeyAreaPos " + std::to_string(extKeyAreaPos) + ")";
    // The protocol words follow the configuration block and the name text, two bytes per protocol.
    const std::size_t textLength = header[kHeaderNameLength];
    const std::size_t protocols = header[kHeaderProtocolCount];
    const std::size_t wordsAt = kConfigBlockSize + textLength;
    if (wordsAt + 2 * protocols > bytes.size()) return "the protocol words lie beyond the bytes";
    std::vector<std::uint16_t> words;
    for (std::size_t p = 0; p < protocols; ++p)
        words.push_back(ImageWord(bytes, wordsAt + 2 * p));
    const std::span<const std::uint8_t> keyArea =
        std::span<const std::uint8_t>(bytes).subspan(static_cast<std::size_t>(extKeyAreaPos));
    // The byte count summed is the header's records-end word minus 32; a records end of 0x120 sums
    // 256 key-area bytes. The 8-bit sum must equal the header's data-sum byte.
    const std::size_t recordsLength = ImageWord(header, kHeaderRecordsEnd) - 32u;
    if (recordsLength > keyArea.size()) return "the key area is short";
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < recordsLength; ++i)
        sum = static_cast<std::uint8_t>(sum + keyArea[i]);
    if (sum != header[kHeaderDataSum]) return "the key area's sum does not check";
    // SlotCount is set to TabCount only while the chip image decodes, then restored. The decoder
    // thus fills one slot per tab, which CompareTabs relies on.
    core::ClearAllSlots(info);
    const std::uint8_t slotCount = info.SlotCount;
    info.SlotCount = info.TabCount;
    engine::FormatDecoder decoder;
    const bool ok = DecodeChipImage(words, keyArea, header, info, chipType, Library(), decoder);
    info.SlotCount = slotCount;
    // An empty string means success.
    return ok ? std::string() : "a key was not recognised";
}

std::string CompareTabs(const core::Project& read, const core::Project& original) {
    std::ostringstream out;
    // Tab t of read is compared with slot 2t of original. Values are compared, but a mismatch line
    // names only the protocols, one line per differing key.
    for (std::size_t tab = 0; tab < original.TabCount; ++tab) {
        for (std::size_t k = 0; k < original.KeyEntryCount; ++k) {
            const core::SlotKey& got = read.SlotKeys[tab][k];
            const core::SlotKey& want = original.SlotKeys[2 * tab][k];
            if (got.LibIndex != want.LibIndex || got.Params != want.Params) {
                out << "tab " << tab << " key " << k << ": protocol " << got.LibIndex << " (want "
                    << want.LibIndex << ")\n";
            }
        }
    }
    return out.str();
}

std::string ToHex(const ByteArray& bytes) {
    // Uppercase pairs separated by single spaces: {0x0A, 0xFF} gives "0A FF", and no bytes give
    // "".
    static const char* const digits = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

} // namespace ir::device::e2e

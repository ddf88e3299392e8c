/*
 * Bridges the HID link to learning and sending. Uploads that arrive while learning are bounded to
 * their count, checked for an acknowledgement or a complete upload, decoded by the device family's
 * profile and handed to the learned-signal handler, with wait-window notices around each
 * hand-over. Packets to send go through the serial wrapper or are cut into fixed-length HID
 * reports followed by a reply wait. The work mode selects which device models detection may pick,
 * then detection runs again.
 */
#include "device/link/DeviceManager.h"

#include "device/link/DeviceReports.h"
#include "device/link/ProductTable.h"

#include <algorithm>

namespace ir::device {

namespace {

// A view of at most count bytes: a negative count gives 0 bytes and a count past the end is cut to
// data's size, so 10 bytes with count 64 give 10. It points into data, which must outlive it.
UploadBytes Bounded(const ByteArray& data, std::int32_t count) {
    const auto size = std::min(data.size(), static_cast<std::size_t>(std::max(count, 0)));
    return {data.data(), size};
}

} // namespace

DeviceManager::DeviceManager(HidLinkParts parts) : HidLink(std::move(parts)) {
    std::vector<std::string> names;
    names.reserve(kHidProductCount);
    for (std::int32_t i = 0; i < kHidProductCount; ++i)
        names.emplace_back(HidProductName(i));
    SetProductList(std::move(names));
}

DeviceManager::~DeviceManager() {
    // Shutdown runs while this class's members still exist; the HidLink base is destroyed only
    // after this body.
    Shutdown();
}

bool DeviceManager::Deliver(LearnedSignal signal) noexcept {
    // The wave and carrier are stored before the handler is checked, so LearnWave holds the last
    // decoded upload even when no handler takes it.
    learnWave_ = std::move(signal.durations01us);
    learnCarrier_ = signal.carrierHz;
    const LearnedHandler handler = OnLearned();
    if (!handler) return false;
    try {
        handler(learnWave_, learnCarrier_);
        return true;
    } catch (...) {
        // The handler's failure is its own; the caller only learns the signal was not taken.
        return false;
    }
}

void DeviceManager::Notice(LearnNotice notice) noexcept {
    if (!onLearnNotice_) return;
    try {
        onLearnNotice_(notice);
    } catch (...) {
        // A handler's failure must not stop the upload on the listener's thread.
    }
}

bool DeviceManager::DecodeLearned(const ByteArray& data, std::int32_t count,
                                  const ProgrammerProfile& profile) noexcept {
    try {
        auto signal = profile.decode(Bounded(data, count));
        return signal && Deliver(std::move(*signal));
    } catch (...) {
        // A reply that cannot be decoded is no learned signal; the listener goes on.
        return false;
    }
}

bool DeviceManager::DecodeLearnedUpload(const ByteArray& data, std::int32_t count) noexcept {
    const UploadBytes upload = Bounded(data, count);
    // An acknowledgement is a payload one byte shorter than a read report, such as 64 bytes with
    // ReadLength 65; it restarts learning unless the device arms itself.
    if (static_cast<std::int32_t>(upload.size()) + 1 == ReadLength() &&
        IsLearnAckPayload(upload.data(), upload.size())) {
        if (Learning() && !IsSelfArming()) StartLearning();
        return true;
    }
    // Anything not starting with AA or 66, or judged incomplete by the profile, returns false so
    // the listener re-arms later.
    if (upload.empty() || (upload[0] != 0xAA && upload[0] != 0x66)) return false;
    const ProgrammerProfile& profile = ProfileFor(DeviceIndex());
    if (profile.complete != nullptr && !profile.complete(upload)) return false;
    // The decode result is not checked: an upload that yields no signal still goes on to the
    // re-arm below.
    DecodeLearned(data, static_cast<std::int32_t>(upload.size()), profile);
    if (!profile.reArmAfterUpload) return false;
    if (!IsSelfArming()) StartLearning();
    return true;
}

void DeviceManager::LearnedDataArrived(const ByteArray& data, std::int32_t count, bool& reArm) {
    Notice(LearnNotice::Waiting);
    try {
        const ProgrammerProfile& profile = ProfileFor(DeviceIndex());
        if (Transport() != TransportSerial) {
            reArm = DecodeLearnedUpload(data, count);
        } else if (const auto upload = UploadIn(profile, Bounded(data, count))) {
            const ByteArray bytes(upload->begin(), upload->end());
            if (!DecodeLearned(bytes, static_cast<std::int32_t>(bytes.size()), profile))
                Notice(LearnNotice::Failed);
        }
    } catch (...) {
        // Only an allocation can fail here; the upload is dropped and the wait window still closes.
    }
    // Done follows every Waiting, also after a caught exception, so the wait window always closes.
    Notice(LearnNotice::Done);
}

void DeviceManager::LearningChanged() noexcept {
    if (Connected()) SetListening(Learning());
}

bool DeviceManager::ReadDeviceReply(ByteArray& reply) noexcept {
    return ReadReport(reply, kDeviceReplyMs);
}

bool DeviceManager::SendBuffer(const ByteArray& packet) noexcept {
    if (!Connected()) return false;
    const ProgrammerProfile& profile = ProfileFor(DeviceIndex());
    // Serial links hand the whole packet to Com and check the port afterwards; no reply is awaited
    // on this path.
    if (Transport() == TransportSerial) {
        CancelIoAll();
        const bool sent = Com().SendReports(packet);
        CheckSerialPort();
        return sent;
    }
    try {
        ByteArray payload;
        if (profile.frameKind == FrameKind::MarkedReport)
            payload.assign(kDevice11Marker.begin(), kDevice11Marker.end());
        payload.insert(payload.end(), packet.begin(), packet.end());
        CancelIoAll();
        const std::int32_t length = WriteLength();
        if (length < 2) return false;
        // Each report is id 0 and WriteLength - 1 payload bytes, the last filled with FF: with
        // WriteLength 65 a 100-byte payload goes as 64 bytes, then 36 bytes and 28 FF. Below 2
        // there is no room for payload.
        const auto chunk = static_cast<std::size_t>(length - 1);
        for (std::size_t at = 0; at < payload.size(); at += chunk) {
            ByteArray report(static_cast<std::size_t>(length), 0xFF);
            report[0] = 0;
            const std::size_t take = std::min(chunk, payload.size() - at);
            std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(at), take, report.begin() + 1);
            // A failed write ends the loop, but the reply is still awaited; the result only says
            // whether a report came back within 300 ms.
            if (!WriteReport(report)) break;
        }
        ByteArray reply;
        return ReadReport(reply, kSendReplyMs);
    } catch (...) {
        // noexcept face: a send that cannot complete reports failure like a missing reply.
        return false;
    }
}

void DeviceManager::SetWorkModeDevices(std::uint8_t workMode) noexcept {
    try {
        SetAllowedSet(AllowedIndexesForWorkMode(workMode));
    } catch (...) {
        // Only an allocation can fail here; the previous allowed set then stays.
    }
    // Re-detection runs even when the allowed set could not be updated.
    RedetectDevice();
}

} // namespace ir::device

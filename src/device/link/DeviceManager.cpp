#include "device/link/DeviceManager.h"

#include "device/link/DeviceReports.h"
#include "device/link/ProductTable.h"
#include "device/link/SerialFrames.h"

#include <algorithm>

namespace ir::device {

namespace {

UploadBytes Bounded(const ByteArray& data, std::int32_t count) {
    const auto size = std::min(data.size(), static_cast<std::size_t>(std::max(count, 0)));
    return {data.data(), size};
}

} // namespace

DeviceManager::DeviceManager(HidLinkParts parts) : HidLink(std::move(parts)) {
    SetProductList(std::vector<std::string>(ProductTable.begin(), ProductTable.end()));
}

DeviceManager::~DeviceManager() {
    Shutdown();
}

bool DeviceManager::Deliver(LearnedSignal signal) noexcept {
    learnWave_ = std::move(signal.durations01us);
    learnCarrier_ = signal.carrierHz;
    const LearnedHandler handler = OnLearned();
    if (!handler) return false;
    try {
        handler(learnWave_, learnCarrier_);
        return true;
    } catch (...) {
        return false;
    }
}

void DeviceManager::Notice(LearnNotice notice) noexcept {
    if (!onLearnNotice_) return;
    try {
        onLearnNotice_(notice);
    } catch (...) {
    }
}

bool DeviceManager::DecodeLearnedGeneric(const ByteArray& data, std::int32_t count) noexcept {
    try {
        auto signal = DecodeGenericUpload(Bounded(data, count));
        if (!signal) return false;
        Deliver(std::move(*signal));
        return true;
    } catch (...) {
        return false;
    }
}

bool DeviceManager::DecodeLearnedVarint(const ByteArray& data, std::int32_t count) noexcept {
    try {
        auto signal = DecodeVarintUpload(Bounded(data, count));
        if (!signal) return false;
        Deliver(std::move(*signal));
        return true;
    } catch (...) {
        return false;
    }
}

bool DeviceManager::DecodeLearnedPairsBE(const ByteArray& data, std::int32_t count) noexcept {
    try {
        auto signal = DecodePairsBigEndianUpload(Bounded(data, count));
        if (!signal) return false;
        Deliver(std::move(*signal));
        return true;
    } catch (...) {
        return false;
    }
}

bool DeviceManager::DecodeLearnedSerial(const ByteArray& data, std::int32_t count) noexcept {
    try {
        auto signal = DecodeSerialUpload(Bounded(data, count));
        return signal && Deliver(std::move(*signal));
    } catch (...) {
        return false;
    }
}

bool DeviceManager::DecodeLearnedUpload(const ByteArray& data, std::int32_t count) noexcept {
    const UploadBytes upload = Bounded(data, count);
    if (static_cast<std::int32_t>(upload.size()) + 1 == ReadLength() &&
        IsLearnAckPayload(upload.data(), upload.size())) {
        if (Learning() && !IsSelfArming()) StartLearning();
        return true;
    }
    if (upload.empty() || (upload[0] != 0xAA && upload[0] != 0x66)) return false;
    const std::int32_t size = static_cast<std::int32_t>(upload.size());
    switch (UploadDecoderForIndex(DeviceIndex())) {
    case UploadDecoder::Varint:
        if (!VarintUploadComplete(upload)) return false;
        DecodeLearnedVarint(data, size);
        return true;
    case UploadDecoder::PairsBigEndian:
        DecodeLearnedPairsBE(data, size);
        return false;
    default:
        if (!GenericUploadComplete(upload)) return false;
        DecodeLearnedGeneric(data, size);
        if (!IsSelfArming()) StartLearning();
        return true;
    }
}

void DeviceManager::LearnedDataArrived(const ByteArray& data, std::int32_t count, bool& reArm) {
    Notice(LearnNotice::Waiting);
    try {
        if (Transport() != TransportSerial) {
            reArm = DecodeLearnedUpload(data, count);
        } else if (DeviceIndex() == kSerialKind38400) {
            if (!DecodeLearnedSerial(data, count)) Notice(LearnNotice::Failed);
        } else if (const auto at = FindLearnedUpload(data, static_cast<std::size_t>(std::max(count, 0)))) {
            const ByteArray upload(data.begin() + static_cast<std::ptrdiff_t>(*at),
                                      data.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                         data.size(), static_cast<std::size_t>(count))));
            if (!DecodeLearnedSerial(upload, static_cast<std::int32_t>(upload.size())))
                Notice(LearnNotice::Failed);
        }
    } catch (...) {
    }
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
    if (Transport() == TransportSerial) {
        CancelIoAll();
        const bool sent = Com().SendReports(packet);
        CheckSerialPort();
        return sent;
    }
    try {
        ByteArray payload;
        if (DeviceIndex() == 11) payload.assign(kDevice11Marker.begin(), kDevice11Marker.end());
        payload.insert(payload.end(), packet.begin(), packet.end());
        CancelIoAll();
        const std::int32_t length = WriteLength();
        if (length < 2) return false;
        const auto chunk = static_cast<std::size_t>(length - 1);
        for (std::size_t at = 0; at < payload.size(); at += chunk) {
            ByteArray report(static_cast<std::size_t>(length), 0xFF);
            report[0] = 0;
            const std::size_t take = std::min(chunk, payload.size() - at);
            std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(at), take, report.begin() + 1);
            if (!WriteReport(report)) break;
        }
        ByteArray reply;
        return ReadReport(reply, kSendReplyMs);
    } catch (...) {
        return false;
    }
}

void DeviceManager::SetWorkModeDevices(std::uint8_t workMode) noexcept {
    try {
        SetAllowedSet(AllowedIndexesForWorkMode(workMode));
    } catch (...) {
    }
    RedetectDevice();
}

} // namespace ir::device

/*
 * Turns the program's output reports into replies for one simulated programmer, chosen by product
 * index. Handle strips the report id and sends the learning commands of products 11 and 12 to
 * their own handlers. Everything else goes to the shared ReportCommands, which holds the learning
 * state over the given remote memory. Learn encodes a signal only while that state says learning,
 * choosing the upload layout by product. UploadReports then splits the upload into report-sized
 * pieces built with ToReport.
 */
#include "HidDeviceModel.h"

#include "HidUploads.h"

#include <algorithm>
#include <array>

namespace ir::sim {

namespace {

// Indexed by product index; ProductString returns these entries.
constexpr std::array<std::string_view, HidDeviceModel::kProductCount> kProducts = {
    "HVQ Dalo", "HVQ MIRE", "HVQ TK47", "HVQ TK48", "HVQ 2514", "HVQ 9-1P", "HVQ 9-1Q",
    "HVQ 2536", "HVQ 9-1R", "HVQ 2563", "HVQ 2647", "ZN5482",   "ZN5491",
};

// Prefix that product 11 expects before every packet it is sent.
constexpr std::array<std::uint8_t, 8> kMarker = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

bool StartsWithMarker(const Bytes& payload) {
    return payload.size() >= kMarker.size() && std::equal(kMarker.begin(), kMarker.end(), payload.begin());
}

// Products that stay in learning mode after a signal is learned.
bool SelfArming(std::int32_t productIndex) {
    return productIndex == 9 || productIndex == 11 || productIndex == 12;
}

} // namespace

HidDeviceModel::HidDeviceModel(std::int32_t productIndex, std::int32_t reportLength, RemoteMemory& memory,
                               const SimIdentity& identity)
    : productIndex_(productIndex), reportLength_(reportLength), reports_(memory, identity) {}

std::string_view HidDeviceModel::ProductString(std::int32_t productIndex) {
    if (productIndex < 0 || productIndex >= kProductCount) return {};
    return kProducts[static_cast<std::size_t>(productIndex)];
}

void HidDeviceModel::Reset() {
    reports_.Reset();
    far11_ = false;
}

Bytes HidDeviceModel::ToReport(const Bytes& payload) const {
    // The report is at least one byte long, for the report id 0, even when the report length is
    // zero or negative. Payload bytes past length minus 1 are cut off: with length 8, a 10-byte
    // payload keeps its first 7 bytes.
    Bytes report(static_cast<std::size_t>(std::max(reportLength_, 1)), 0x00);
    std::copy_n(payload.begin(), std::min(payload.size(), report.size() - 1), report.begin() + 1);
    return report;
}

std::optional<Bytes> HidDeviceModel::Handle(const Bytes& report, std::int64_t nowMs) {
    // A report needs the id byte and at least one payload byte; shorter ones are not counted as
    // received.
    if (report.size() < 2) return std::nullopt;
    ++received_;
    const Bytes payload(report.begin() + 1, report.end());
    if (productIndex_ == 11 && StartsWithMarker(payload)) return HandleDevice11(payload, nowMs);
    // Product 12's command is recognised by F1 F2 and needs 8 bytes, because HandleDevice12 reads
    // the checksum at index 7.
    if (productIndex_ == 12 && payload.size() >= 8 && payload[0] == 0xF1 && payload[1] == 0xF2)
        return HandleDevice12(payload, nowMs);
    return reports_.Handle(payload, nowMs);
}

std::optional<Bytes> HidDeviceModel::HandleDevice11(const Bytes& payload, std::int64_t nowMs) {
    // Needs 13 bytes to read the mode at index 12; bytes 9 and 10 are not checked. Any non-zero
    // mode turns learning on, and only mode 2 sets far learning.
    if (payload.size() >= 13 && payload[8] == 0x88 && payload[11] == 0x04) {
        const std::uint8_t mode = payload[12];
        reports_.SetLearning(mode != 0);
        far11_ = mode == 2;
        return std::nullopt;
    }
    // A packet behind the marker: the command set sees it without the marker.
    const Bytes packet(payload.begin() + static_cast<std::ptrdiff_t>(kMarker.size()), payload.end());
    return reports_.Handle(packet, nowMs);
}

std::optional<Bytes> HidDeviceModel::HandleDevice12(const Bytes& payload, std::int64_t) {
    // A frame whose byte 7 is not F1 plus SumOf over the bytes before it, or whose command byte is
    // not 04, is ignored with no reply.
    const std::uint8_t sum = static_cast<std::uint8_t>(0xF1 + SumOf(payload, 0, 7));
    if (payload[7] != sum || payload[2] != 0x04) return std::nullopt;
    reports_.SetLearning(payload[5] != 0);
    return std::nullopt;
}

std::optional<Bytes> HidDeviceModel::Learn(std::int32_t carrierHz,
                                           const std::vector<std::int32_t>& durationsUs, std::string& error) {
    if (!reports_.Learning()) {
        error = "not learning";
        return std::nullopt;
    }
    Bytes upload;
    bool encoded = false;
    // Product 11 gets the varint layout, product 12 the big-endian pair layout, and every other
    // product the generic layout.
    if (productIndex_ == 11)
        encoded = EncodeVarintUpload(carrierHz, durationsUs, upload, error);
    else if (productIndex_ == 12)
        encoded = EncodePairsBigEndianUpload(carrierHz, durationsUs, upload, error);
    else
        encoded = EncodeGenericUpload(carrierHz, durationsUs, upload, error);
    if (!encoded) return std::nullopt;
    // Products that do not re-arm leave learning after one successful upload. A failed encode
    // leaves learning on.
    if (!SelfArming(productIndex_)) reports_.SetLearning(false);
    return upload;
}

std::vector<Bytes> HidDeviceModel::UploadReports(const Bytes& upload) const {
    std::vector<Bytes> reports;
    // Each report carries length minus 1 upload bytes after the id, and a length of 1 or less
    // yields no reports. With length 65, a 150-byte upload gives reports carrying 64, 64 and 22
    // bytes, the last one zero-filled.
    const std::size_t chunk = reportLength_ > 1 ? static_cast<std::size_t>(reportLength_ - 1) : 0;
    if (chunk == 0) return reports;
    for (std::size_t at = 0; at < upload.size(); at += chunk) {
        const std::size_t take = std::min(chunk, upload.size() - at);
        reports.push_back(ToReport(Bytes(upload.begin() + static_cast<std::ptrdiff_t>(at),
                                         upload.begin() + static_cast<std::ptrdiff_t>(at + take))));
    }
    return reports;
}

} // namespace ir::sim

#pragma once
// The HID programmers as reports in, replies out; no I/O here. A report's byte 0 is the report id
// (0); bytes 1.. carry the command set of ReportCommands, plus:
//   device 11: 01 23 45 67 89 AB CD EF 88 t_lo t_hi 04 mode   learning on (mode 1 near, 2 far) or
//              off (mode 0), no reply; the same marker precedes every packet sent to it
//   device 12: F1 F2 04 t_hi t_lo on 00 sum (sum = F1 + bytes 1..7)   learning on or off, no reply
// Replies and uploads go out as whole input reports of the report length, zero-filled. A learned
// signal goes out in the family's upload layout (HidUploads.h); devices 9, 11 and 12 stay in
// learning mode afterwards, the others wait for the next learning start.

#include "RemoteMemory.h"
#include "ReportCommands.h"
#include "SimBytes.h"
#include "SimIdentity.h"

#include <optional>
#include <string>
#include <string_view>

namespace ir::sim {

class HidDeviceModel {
  public:
    static constexpr std::int32_t kProductCount = 13;

    HidDeviceModel(std::int32_t productIndex, std::int32_t reportLength, RemoteMemory& memory,
                   const SimIdentity& identity);

    static std::string_view ProductString(std::int32_t productIndex);
    std::int32_t ProductIndex() const { return productIndex_; }
    std::int32_t ReportLength() const { return reportLength_; }

    // A report from the program; the reply's payload (to go through ToReport), or nothing.
    std::optional<Bytes> Handle(const Bytes& report, std::int64_t nowMs);
    // payload as an input report: id 0, the payload, zeros to the report length.
    Bytes ToReport(const Bytes& payload) const;
    // A signal the remote was pointed at: the upload, or nothing when the device is not learning.
    std::optional<Bytes> Learn(std::int32_t carrierHz, const std::vector<std::int32_t>& durationsUs,
                               std::string& error);
    // The upload as the input reports that carry it.
    std::vector<Bytes> UploadReports(const Bytes& upload) const;

    bool Learning() const { return reports_.Learning(); }
    bool FarLearning() const { return productIndex_ == 11 ? far11_ : reports_.FarLearning(); }
    std::uint32_t ReportsReceived() const { return received_; }
    const ReportCommands& Reports() const { return reports_; }
    // The programmer lost power: learning and any half-received packet are gone; memory stays.
    void Reset();

  private:
    std::optional<Bytes> HandleDevice11(const Bytes& payload, std::int64_t nowMs);
    std::optional<Bytes> HandleDevice12(const Bytes& payload, std::int64_t nowMs);

    std::int32_t productIndex_;
    std::int32_t reportLength_;
    ReportCommands reports_;
    bool far11_ = false;
    std::uint32_t received_ = 0;
};

} // namespace ir::sim

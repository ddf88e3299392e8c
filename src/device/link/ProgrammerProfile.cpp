/*
 * Holds one fixed row per programmer family and looks up the row for a device index through the
 * product table. The link reads a row to choose the report length, the upload decoder, the
 * learning set-up and the framing. UploadIn then trims the bytes the listener collected down to
 * where that family's learned upload begins.
 */
#include "device/link/ProgrammerProfile.h"

#include "device/link/SerialFrames.h"

namespace ir::device {

namespace {
constexpr std::int32_t kSerialReportLength = 64; // what a serial link stands in with
} // namespace

// ProfileFor indexes this array by the family's numeric value, so the rows must stay in the enum's
// order.
const std::array<ProgrammerProfile, kProgrammerFamilyCount> ProgrammerProfiles = {{
    {ProgrammerFamily::HidGeneric, false, 0, UploadDecoder::Generic, DecodeGenericUpload,
     GenericUploadComplete, UploadStart::First, true, LearnSetup::StartReport, FrameKind::Report},
    {ProgrammerFamily::Hid11, false, 0, UploadDecoder::Varint, DecodeVarintUpload, VarintUploadComplete,
     UploadStart::First, true, LearnSetup::Marker11Setup, FrameKind::MarkedReport},
    {ProgrammerFamily::Hid12, false, 0, UploadDecoder::PairsBigEndian, DecodePairsBigEndianUpload, nullptr,
     UploadStart::First, false, LearnSetup::F1F2Setup, FrameKind::Report},
    {ProgrammerFamily::Serial38400, true, kSerialReportLength, UploadDecoder::Serial, DecodeSerialUpload,
     nullptr, UploadStart::First, false, LearnSetup::SerialUntilStop, FrameKind::WrappedReport},
    {ProgrammerFamily::Serial19200, true, kSerialReportLength, UploadDecoder::Serial, DecodeSerialUpload,
     nullptr, UploadStart::AfterLearnMarker, false, LearnSetup::SerialPerSignal, FrameKind::ZeroPrefixed55},
}};

const ProgrammerProfile& ProfileFor(std::int32_t deviceIndex) {
    const auto row = [](ProgrammerFamily family) -> const ProgrammerProfile& {
        return ProgrammerProfiles[static_cast<std::size_t>(family)];
    };
    const Product* product = FindProduct(deviceIndex);
    // An index the product table does not know yields null and falls back to the generic HID row.
    return row(product != nullptr ? product->family : ProgrammerFamily::HidGeneric);
}

std::optional<UploadBytes> UploadIn(const ProgrammerProfile& profile, UploadBytes collected) {
    if (profile.uploadStart == UploadStart::First) return collected;
    // The span is copied because FindLearnedUpload takes a ByteArray, and the whole collection is
    // searched. For example, 10 collected bytes with AC FF FF at 2..4 give offset 5, so the last 5
    // bytes are returned.
    const ByteArray bytes(collected.begin(), collected.end());
    const auto at = FindLearnedUpload(bytes, bytes.size());
    if (!at) return std::nullopt;
    return collected.subspan(*at);
}

} // namespace ir::device

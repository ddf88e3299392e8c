#pragma once
// What sets one programmer family apart from the others, one row per family: the report length,
// the decoder of its learned uploads, how learning is set up, and what its frames look like. The
// link asks the row of the device it found instead of testing device numbers. What differs from
// model to model within a family (far learning, transmitting...) stays with the product table.

#include "device/link/LearnedUploads.h"
#include "device/link/ProductTable.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ir::device {

enum class LearnSetup : std::uint8_t {
    StartReport,     // AA F0 (F4 far) to start, FF x 8 to stop; re-armed after every upload
    Marker11Setup,   // the device 11 set-up report after the marker, mode 0 to stop
    F1F2Setup,       // the device 12 F1 F2 report, on or off
    SerialUntilStop, // the listener starts once and stops on its way out (kind 100)
    SerialPerSignal, // the listener starts again after every upload (kind 101)
};

enum class FrameKind : std::uint8_t {
    Report,         // HID reports, id 0 in front
    MarkedReport,   // HID reports; a long packet has the device 11 marker first
    WrappedReport,  // 00 FF AE wrappers of 8 report bytes
    ZeroPrefixed55, // 55 frames, 20 bytes 00 ahead of each transaction
};

// Where the learned upload starts in what the listener collected.
enum class UploadStart : std::uint8_t { First, AfterLearnMarker };

struct ProgrammerProfile {
    ProgrammerFamily family;
    bool serial;
    // Both directions, report id included; 0: what the device's HID capabilities say.
    std::int32_t reportLength;
    UploadDecoder decoder;
    std::optional<LearnedSignal> (*decode)(UploadBytes upload);
    // Whether the whole upload is there; null where the decoder alone judges.
    bool (*complete)(UploadBytes upload);
    UploadStart uploadStart;
    // A taken HID upload asks the listener to re-arm learning (device 12 re-arms itself).
    bool reArmAfterUpload;
    LearnSetup learnSetup;
    FrameKind frameKind;
};

inline constexpr std::size_t kProgrammerFamilyCount = 5;
extern const std::array<ProgrammerProfile, kProgrammerFamilyCount> ProgrammerProfiles;

// The row of a HID device index or a serial kind; other numbers get the generic HID row.
const ProgrammerProfile& ProfileFor(std::int32_t deviceIndex);
// The upload in what was collected: from the start, or after the first AC FF FF among count
// bytes; nothing when the marker is missing.
std::optional<UploadBytes> UploadIn(const ProgrammerProfile& profile, UploadBytes collected);

} // namespace ir::device

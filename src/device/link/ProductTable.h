#pragma once
// The programmer models the link knows: the HID product string of each row (the row number is the
// device index) and what each index can do. Serial programmers have no product string; they are
// the two kinds 100 (38400 baud) and 101 (19200 baud) found by probing.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ir::device {

inline constexpr std::int32_t kHidProductCount = 13;
inline constexpr std::int32_t kSerialKind38400 = 100;
inline constexpr std::int32_t kSerialKind19200 = 101;

// Row i holds the product string of device index i.
extern const std::array<std::string_view, kHidProductCount> ProductTable;

// Which decoder turns a device's learned upload into durations.
enum class UploadDecoder : std::uint8_t { Generic, Varint, PairsBigEndian, Serial };

bool IsHidDeviceIndex(std::int32_t deviceIndex);
bool IsSerialDeviceIndex(std::int32_t deviceIndex);

// Learning can be stopped without the wait dialog.
bool CanCancelLearnIndex(std::int32_t deviceIndex);
bool CanFarLearnIndex(std::int32_t deviceIndex);
// Stays in learning mode after an upload; never re-armed by the program.
bool IsSelfArmingIndex(std::int32_t deviceIndex);
bool CanTransmitIndex(std::int32_t deviceIndex);
// Sends its own learning set-up report (11: marker report, 12: F1 F2 report) instead of AA F0.
bool HasOwnLearnSetupIndex(std::int32_t deviceIndex);
// Re-armed at once by the listener when it acknowledges the learning start.
bool ReArmsOnAckIndex(std::int32_t deviceIndex);
// The wait dialog closes on any reply, not only on a learned signal.
bool WaitClosesOnAnyReplyIndex(std::int32_t deviceIndex);
UploadDecoder UploadDecoderForIndex(std::int32_t deviceIndex);

// Product indexes a work mode accepts (0, 1, 2; any other value accepts every index).
std::vector<std::int32_t> AllowedIndexesForWorkMode(std::uint8_t workMode);

} // namespace ir::device

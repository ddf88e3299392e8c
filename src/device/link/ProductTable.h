#pragma once
// The programmer models the link knows, one row per model: its device index, its HID product
// string, its family and what it can do. HID rows come first, row i being device index i; the
// serial programmers have no product string and are the two kinds 100 (38400 baud) and 101
// (19200 baud) found by probing.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ir::device {

inline constexpr std::int32_t kHidProductCount = 13;
inline constexpr std::int32_t kSerialKind38400 = 100;
inline constexpr std::int32_t kSerialKind19200 = 101;

// The programmer families; each has one row of the profile table (ProgrammerProfile.h).
enum class ProgrammerFamily : std::uint8_t { HidGeneric, Hid11, Hid12, Serial38400, Serial19200 };

// Which decoder turns a device's learned upload into durations.
enum class UploadDecoder : std::uint8_t { Generic, Varint, PairsBigEndian, Serial };

// The work modes (0, 1, 2) that accept a product, one bit each.
inline constexpr std::uint8_t kWorkMode0 = 1;
inline constexpr std::uint8_t kWorkMode1 = 2;
inline constexpr std::uint8_t kWorkMode2 = 4;

struct Product {
    std::int32_t deviceIndex;
    std::string_view name; // the HID product string; empty for the serial kinds
    ProgrammerFamily family;
    bool canCancelLearn; // learning can be stopped without the wait dialog
    bool canFarLearn;
    bool selfArming; // stays in learning mode after an upload; never re-armed by the program
    bool canTransmit;
    bool reArmsOnAck;          // re-armed at once by the listener when it acknowledges the learning start
    bool waitClosesOnAnyReply; // the wait dialog closes on any reply, not only on a learned signal
    std::uint8_t workModes;    // kWorkMode0 | kWorkMode1 | kWorkMode2
};

inline constexpr std::size_t kProductCount = kHidProductCount + 2;
extern const std::array<Product, kProductCount> Products;

// The row of a device index or serial kind; null for any other number.
const Product* FindProduct(std::int32_t deviceIndex);
// The product string of HID device index i (0 <= i < kHidProductCount).
std::string_view HidProductName(std::int32_t deviceIndex);

bool IsHidDeviceIndex(std::int32_t deviceIndex);
bool IsSerialDeviceIndex(std::int32_t deviceIndex);

// The predicates read the device's row; a number without a row can do nothing.
bool CanCancelLearnIndex(std::int32_t deviceIndex);
bool CanFarLearnIndex(std::int32_t deviceIndex);
bool IsSelfArmingIndex(std::int32_t deviceIndex);
bool CanTransmitIndex(std::int32_t deviceIndex);
// Sends its own learning set-up report (11: marker report, 12: F1 F2 report) instead of AA F0.
bool HasOwnLearnSetupIndex(std::int32_t deviceIndex);
bool ReArmsOnAckIndex(std::int32_t deviceIndex);
bool WaitClosesOnAnyReplyIndex(std::int32_t deviceIndex);
UploadDecoder UploadDecoderForIndex(std::int32_t deviceIndex);

// HID device indexes a work mode accepts (0, 1, 2; any other value accepts every HID index).
std::vector<std::int32_t> AllowedIndexesForWorkMode(std::uint8_t workMode);

} // namespace ir::device

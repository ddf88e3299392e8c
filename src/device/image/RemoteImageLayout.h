#pragma once
// The memory image a remote is programmed with: header, key lists, the chip protocol codes of the
// used protocols, the key records, the slots' names and the protocol numbers. Image offsets;
// image byte 0 lies at device address 16, so every address stored is its offset + 16.
//
//   0        32         header block (DeviceHeaderBlock.h)
//   32       u8         key list count
//   33 + 3i  u16, u8    key list i (0..3): device address of its first record, record length
//                       (0 = no keys; the address is then where the bitmap would be + 30)
//   45 + 2p  u16        device address of the chip protocol code of used protocol p
//   then                the chip protocol codes, in used-protocol order (ChipProtocolCode.h)
//   per list with keys  14-byte key bitmap (key k sets bit (k - 1) mod 8 of byte (k - 1) div 8),
//                       then one record per key in key-number order: u8 used-protocol index,
//                       the key bytes, zeros up to the record length
//   then                name block (GB18030 brand CR model CR per slot)
//   then                u16 protocol number per used protocol (only when header byte 29 is set)

#include "core/Project.h"
#include "device/image/ChipProtocolCode.h"
#include "device/image/DeviceHeaderBlock.h"
#include "engine/IrTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ir::device {

inline constexpr std::uint32_t kImageDeviceBase = 16; // device address of image byte 0
inline constexpr std::size_t kMaxImageBytes = 102400;
inline constexpr std::size_t kImageKeyListCount = 32;
inline constexpr std::size_t kImageKeyListTable = 33;
inline constexpr std::size_t kKeyListEntryBytes = 3;
inline constexpr std::size_t kMaxKeyLists = 4;
inline constexpr std::size_t kImageCodeAddresses = 45;
inline constexpr std::size_t kKeyBitmapBytes = 14;
inline constexpr std::int32_t kMaxKeyNumber = 112; // keys 1..112 fit the bitmap
inline constexpr std::size_t kMaxRecordLength = 255;
inline constexpr std::size_t kMaxUsedProtocols = 255; // header byte 29 counts them
inline constexpr std::size_t kMaxNameBlock = 255;     // header byte 14 holds its length

// One key to compile.
struct ImageKey {
    std::int32_t keyNumber = 0; // 1..112 fit the layout
    std::int32_t protocol = -1; // index into the working protocol list; -1 = no code
    engine::Int32List params;
};
using ImageKeys = std::vector<ImageKey>;

// The keys of an image, per key list.
struct ImageKeyLists {
    std::int32_t listCount = 0;
    std::int32_t keysPerList = 0;
    std::vector<ImageKeys> lists;
    std::vector<std::string> unplaced; // keys with a code that no list can take, by name
};

struct KeyCodeRef {
    std::int32_t used = -1;     // index into the used protocols
    std::int32_t position = -1; // index into that protocol's keys
};

// Models with macro keys or a learnable special key have one key list per slot; the others one
// per tab, the code slot giving the keys that are not learnable and the learning slot the
// learnable ones.
bool HasSplitKeyLists(const core::Project& info);

// Where model key i of the slot goes in the image; the read-back finds each key there.
struct SlotKeyPlace {
    std::int32_t list = -1; // -1: the slot does not hand this key to the image
    std::int32_t keyNumber = 0;
};
SlotKeyPlace PlaceSlotKey(const core::Project& info, std::size_t slot, std::size_t i);

// The programming thread appends the image's sum and its complement (two u16) before writing.
inline constexpr std::size_t kImageSealBytes = 4;
// The serial programmers write the image in frames of 16 bytes, the last one padded with zeros.
inline constexpr std::size_t kSerialImageChunk = 16;

// The bytes of an image of imageBytes that reach the remote: sealed, and padded to whole frames
// on the serial path.
std::size_t WrittenImageBytes(std::size_t imageBytes, bool serialFamily);

// The bytes written from device address 16 on must stay below this: 16-bit addresses, and the
// model's learning blocks from learnBaseAddress on (16 or less: the model has none). The serial
// path also writes the end address into a 16-bit trailer word, so there it must stay below 0xFFFF.
std::size_t ImageByteLimit(std::int32_t learnBaseAddress, bool serialFamily = false);

struct ImageLayoutInput {
    std::int32_t keyListCount = 0;     // lists 0..keyListCount - 1 are laid out (at most 4)
    std::uint8_t keyListCountByte = 0; // image byte 32
    DeviceDateHour stamp;
};

// Lays the compiled protocols and keys out as an image; the project gives the header's slot
// states, code-set ids, tab count and the name block. Returns the image length, 0 when a record
// or the image passes its layout (more than 255 protocols, a record of more than 255 bytes,
// more than kMaxImageBytes); image is then empty.
std::size_t LayoutRemoteImage(const core::Project& info, const ImageLayoutInput& input,
                              const UsedProtocols& used, engine::ByteArray& image);

} // namespace ir::device

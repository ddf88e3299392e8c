#pragma once
// Reading the short image of a device-type-1 remote back into the project's slots. Its keys are
// compiled like the test send's (KeyCodeTemplate.h): each key is turned back into a carrier and a
// waveform from its template and key bytes, and recognised against the library protocol that the
// image names for that template.
//
// Short image (offsets from its first byte; 16-bit values little-endian):
//   0                 u8    page count P
//   1 + 2i            u16   offset of the key table of page i
//   2P + 1            u8    template count T
//   2P + 2 + 2j       u16   offset of template j
//   template          u8    length L, then L compiled template bytes
//   key table at t    u16   for key id k at t + 2k - 1: offset of the key's record
//   record            u8    template number (1-based; 0 = no code), u8 length F, F key bytes
// Short header (47 bytes, read before the image): byte 27 + i = key count of page i.

#include "core/Project.h"
#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <span>

namespace ir::device {

inline constexpr std::size_t kShortHeaderSize = 47;
inline constexpr std::size_t kShortHeaderKeyCounts = 27;
// Recognition tolerances of read-back keys (space, mark, long).
inline constexpr float kShortSpaceTolerance = 0.18f;
inline constexpr float kShortMarkTolerance = 0.25f;
inline constexpr float kShortLongTolerance = 0.55f;
// A macro step's delay is counted in these.
inline constexpr std::int16_t kMacroDelayUnitMs = 50;

// protocolNumbers: one per template. Pages from the slot count on (split models) hold the second
// half of each slot's keys, and on models with macro keys the macro delays of key ids 20 to 23.
// False when a key's waveform is recognised by no protocol (the other keys are still decoded).
bool DecodeChipData(std::span<const std::uint16_t> protocolNumbers, std::span<const std::uint8_t> shortImage,
                    std::span<const std::uint8_t> shortHeader, core::Project& info,
                    engine::ProtocolList& library, engine::FormatDecoder& decoder);

} // namespace ir::device

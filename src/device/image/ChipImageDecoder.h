#pragma once
// Reading a remote's memory image (RemoteImageLayout.h) back into the project's slots. The image
// names no protocol per key, only compiled codes: each key is turned back into a waveform from its
// chip protocol code and record, and recognised against the one library protocol that the image
// names for that code.

#include "core/Project.h"
#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ir::device {

// Device address of key-area offset 0 (image offset 32).
inline constexpr std::uint32_t kKeyAreaDeviceBase = 48;
// Recognition tolerances of read-back keys (space, mark, long).
inline constexpr float kImageSpaceTolerance = 0.1f;
inline constexpr float kImageMarkTolerance = 0.1f;
inline constexpr float kImageLongTolerance = 0.3f;
// Protocols whose keys are read from their bytes, not from their waveforms.
inline constexpr std::int32_t kPidFromTwoBytes = 338;
inline constexpr std::int32_t kPidFromStream = 292;

// Tick length of the remote's chip by the chip type that identification reported.
double ChipTypeTickUs(std::int32_t chipType, std::int32_t modelId);

// The parts of a memory image as this program builds it: the header, the key area (image bytes
// from 32 up to the end of the key records: key-area offset x is image offset x + 32) and the
// protocol numbers after the name block. False when the header's offsets and counts do not fit
// the image.
struct ChipImageParts {
    engine::ByteArray header;
    engine::ByteArray keyArea;
    std::vector<std::uint16_t> protocolNumbers;
};
bool SplitMemoryImage(std::span<const std::uint8_t> image, ChipImageParts& parts);

// The chip protocol code of each of the first protocolCount protocols, without its length byte;
// empty where the table's address or the code's length lies outside the key area.
std::vector<std::span<const std::uint8_t>> SplitImageTemplates(std::span<const std::uint8_t> keyArea,
                                                               std::size_t protocolCount);

// Parameters of a key read from its record and code: each data chunk of the stream in turn takes
// the next constant byte or key byte. Empty optional when a byte lies outside the record or code.
std::optional<engine::Int32List> DecodePid0292Keys(std::span<const std::uint8_t> record,
                                                   std::span<const std::uint8_t> code);

// Decodes key lists 0..3 into slots 0..3 (below info.SlotCount, which the caller sets to the tab
// count): a slot is decoded when it has no code set, its list has records and the header counts
// keys for it. Each key is looked for where the image builder puts it (PlaceSlotKey). A key whose
// code names no library protocol (a learned wave the builder made a run-time protocol of) comes
// back as a raw wave in the slot's wave list when its code carries its whole timing. False when a
// key's waveform is recognised by no protocol (the other keys are still decoded). Nothing outside the decoded
// slots changes; the library's formats take the values decoded, the decoder keeps the tolerances set here.
bool DecodeChipImage(std::span<const std::uint16_t> protocolNumbers, std::span<const std::uint8_t> keyArea,
                     std::span<const std::uint8_t> header, core::Project& info, std::int32_t chipType,
                     engine::ProtocolList& library, engine::FormatDecoder& decoder);

} // namespace ir::device

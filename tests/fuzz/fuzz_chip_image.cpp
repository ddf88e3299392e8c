// A memory image read from a remote is outside input: any bytes must decode or be refused
// without reading outside them, through both the full image and the short image readers.
#include "ImageTestProject.h"
#include "core/SlotEditing.h"
#include "device/image/ChipImageDecoder.h"
#include "device/image/ShortImageDecoder.h"
#include "engine/FormatDecoder.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

using namespace ir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::ProtocolList& library = device::test::shippedLibrary();
    static const core::Project blank = device::test::makeProject(device::test::numberedKeys(40, 8), 4);
    if (size < 1) return 0;

    const std::int32_t chipType = data[0] % 4;
    const std::span<const std::uint8_t> image(data + 1, size - 1);
    // The program's own split and decode, with the slots as the main window hands them over.
    device::ChipImageParts parts;
    if (device::SplitMemoryImage(image, parts)) {
        core::Project info = blank;
        core::ClearAllSlots(info);
        if (info.HasMacroKeys == 0 && info.HasLearnableSpecialKey == 0) info.SlotCount = info.TabCount;
        engine::FormatDecoder decoder;
        device::DecodeChipImage(parts.protocolNumbers, parts.keyArea, parts.header, info, chipType, library,
                                decoder);
    }

    // Short image: the first bytes name the protocols, then a 16-byte header, then the pages.
    if (image.size() >= 20) {
        std::vector<std::uint16_t> numbers;
        for (std::size_t i = 0; i + 1 < 4; i += 2)
            numbers.push_back(static_cast<std::uint16_t>(image[i] | (image[i + 1] << 8)));
        core::Project shortInfo = blank;
        engine::FormatDecoder decoder;
        device::DecodeChipData(numbers, image.subspan(20), image.subspan(4, 16), shortInfo, library, decoder);
    }
    return 0;
}

/*
 * Reads a device-type-1 short image back into the project's slots. It first collects each
 * template's bytes and the library protocol named by the matching protocol number. It then maps
 * each page to a slot, or on split models to the second half of a slot's keys, and looks up every
 * project key's record in that page's key table. Each record's key bytes and template are rebuilt
 * into a waveform, which is recognised against that template's protocol only; results, macro
 * delays and the macro-enable flag go straight into the slot keys.
 */
#include "device/image/ShortImageDecoder.h"

#include "device/image/DeviceHeaderBlock.h"
#include "device/image/KeyCodeReader.h"
#include "device/image/ReadBackKey.h"
#include "engine/EngineState.h"
#include "engine/Recognizer.h"

#include <algorithm>
#include <optional>

namespace ir::device {

using namespace ir::engine;
using core::Project;

namespace {

// Key ids 20 to 23 are the macro keys: on second-half pages of macro-key models their record's
// template byte holds a delay, not a template number.
constexpr std::int32_t kFirstMacroKeyId = 20;
constexpr std::int32_t kLastMacroKeyId = 23;

// The bytes of a template: its length byte, then that many bytes; empty when they do not fit.
std::span<const std::uint8_t> templateAt(std::span<const std::uint8_t> image, std::size_t offset) {
    // The length byte must lie inside the image and the bytes it counts must end by the image's
    // end; a template at offset 10 with length 5 needs at least 16 image bytes.
    if (offset >= image.size()) return {};
    const std::size_t length = image[offset];
    if (offset + 1 + length > image.size()) return {};
    return image.subspan(offset + 1, length);
}

struct ShortRecord {
    std::uint8_t templateNumber = 0;
    std::span<const std::uint8_t> keyBytes;
};

std::optional<ShortRecord> recordOf(std::span<const std::uint8_t> image, std::size_t table,
                                    std::int32_t keyId) {
    // Key id 1 reads its word at table + 1, id 3 at table + 5; the word, the record's two head
    // bytes and its key bytes are each checked against the image end.
    if (keyId < 1) return std::nullopt;
    const std::size_t at = table + 2 * static_cast<std::size_t>(keyId) - 1;
    if (at + 2 > image.size()) return std::nullopt;
    const std::size_t offset = ImageWord(image, at);
    if (offset + 2 > image.size()) return std::nullopt;
    const std::size_t length = image[offset + 1];
    if (offset + 2 + length > image.size()) return std::nullopt;
    return ShortRecord{image[offset], image.subspan(offset + 2, length)};
}

core::SlotKey* keyAt(Project& info, std::size_t slot, std::size_t k) {
    return k < info.SlotKeys[slot].size() ? &info.SlotKeys[slot][k] : nullptr;
}

} // namespace

bool DecodeChipData(std::span<const std::uint16_t> protocolNumbers, std::span<const std::uint8_t> shortImage,
                    std::span<const std::uint8_t> shortHeader, Project& info, ProtocolList& library,
                    FormatDecoder& decoder) {
    // An empty image holds no key that could fail recognition, so it counts as fully recognised.
    if (shortImage.empty()) return true;
    const std::size_t pageCount = shortImage[0];
    // With P pages the template count follows the 2P page-table bytes: P = 2 puts it at byte 5 and
    // template offsets at 6, 8 and on. Past the image end the count is 0 and no key decodes.
    const std::size_t templateCountAt = 2 * pageCount + 1;
    const std::size_t templateCount = templateCountAt < shortImage.size() ? shortImage[templateCountAt] : 0;
    std::vector<std::span<const std::uint8_t>> templates(templateCount);
    std::vector<std::int32_t> libIndex(templateCount, -1);
    for (std::size_t j = 0; j < templateCount; ++j) {
        const std::size_t at = templateCountAt + 1 + 2 * j;
        // A template whose offset or bytes fall outside the image stays empty; one without a
        // protocol number keeps library index -1, and its keys are skipped below.
        if (at + 2 <= shortImage.size()) templates[j] = templateAt(shortImage, ImageWord(shortImage, at));
        if (j < protocolNumbers.size())
            libIndex[j] = FindProtocolIn(library, ProtocolIdOfNumber(protocolNumbers[j]));
    }
    decoder.SetTolerances(kShortSpaceTolerance, kShortMarkTolerance, kShortLongTolerance);

    const std::size_t slotCount = std::min<std::size_t>(info.SlotCount, core::kSlotCount);
    // On split models pages 0..n-1 hold the first half of each slot's keys and pages n..2n-1 the
    // second half; the image's page count can only lower this.
    const std::size_t pages = std::min(pageCount, info.SplitModel != 0 ? 2 * slotCount : slotCount);
    const std::size_t keyCount = info.Keys.size();
    bool allRecognised = true;
    for (std::size_t i = 0; i < pages; ++i) {
        const std::size_t slot = i < slotCount ? i : i - slotCount;
        const bool secondHalf = i >= slotCount;
        const std::size_t tableAt = 1 + 2 * i;
        // Slots with a code set, pages whose header key count is 0 or missing, and key tables
        // outside the image are left untouched.
        if (info.CodeSetId[slot] != -1 || kShortHeaderKeyCounts + i >= shortHeader.size() ||
            shortHeader[kShortHeaderKeyCounts + i] == 0 || tableAt + 2 > shortImage.size())
            continue;
        // Only the first-half page resets the slot's keys and marks its code number as read back.
        if (!secondHalf) {
            for (core::SlotKey& key : info.SlotKeys[slot]) {
                key.LibIndex = -1;
                key.Source.clear();
            }
            info.CodeNumber[slot] = kReadBackCodeNumber;
        }
        const std::size_t table = ImageWord(shortImage, tableAt);
        for (std::size_t p = 0; p < keyCount; ++p) {
            const std::int32_t keyId = info.Keys[p].KeyId;
            const std::optional<ShortRecord> record = recordOf(shortImage, table, keyId);
            if (!record || record->templateNumber == 0) continue;
            const bool macroDelay =
                info.HasMacroKeys != 0 && secondHalf && keyId >= kFirstMacroKeyId && keyId <= kLastMacroKeyId;
            if (macroDelay) {
                // The byte counts 50 ms units, so 4 gives 200 ms; the delay goes to this key in
                // both halves of the slot.
                const auto delayMs = static_cast<std::int16_t>(record->templateNumber * kMacroDelayUnitMs);
                for (const std::size_t k : {p, keyCount + p})
                    if (core::SlotKey* key = keyAt(info, slot, k)) key->MacroDelay = delayMs;
                continue;
            }
            const std::size_t t = record->templateNumber - 1u;
            core::SlotKey* key = keyAt(info, slot, secondHalf ? keyCount + p : p);
            // Records that cannot be decoded here are skipped without clearing allRecognised; only
            // a failed recognition clears it.
            if (key == nullptr || record->keyBytes.empty() || t >= templateCount || libIndex[t] < 0) continue;
            const KeyCodeWave read = KeyCodeToWave(record->keyBytes, templates[t]);
            if (read.waveUs.size() < 2) continue;
            // The tolerances set above, lenient gaps as the decoder has them.
            const RecognitionResults results =
                DecodeWithEntry(library, decoder, RecognitionWave(read.waveUs), read.carrierHz, libIndex[t],
                                DecodeOptions::of(decoder));
            if (results.empty()) {
                allRecognised = false;
                continue;
            }
            SetKeyCode(*key, results.front());
            // A recognised macro key enables the macro on key p of slot 0, whatever slot the page
            // belongs to.
            if (info.HasMacroKeys != 0 && keyId >= kFirstMacroKeyId && keyId <= kLastMacroKeyId)
                if (core::SlotKey* first = keyAt(info, 0, p)) first->MacroEnabled = 1;
        }
    }
    return allRecognised;
}

} // namespace ir::device

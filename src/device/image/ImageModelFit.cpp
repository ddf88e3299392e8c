/*
 * Decides whether a model could have produced a read image by comparing the image with what the
 * image builder would write for that model. WrittenKeyNumbers replays the model's slot key
 * placement into one key-number set per list. ImageFitsModel then checks the header's tab count,
 * the list count byte at key area offset 0 and each non-empty list's bitmap against those sets.
 * ImageFitsRecord builds a project from a record, so ModelsFittingImage can test each record in
 * turn.
 */
#include "device/image/ImageModelFit.h"

#include "core/ProjectModel.h"
#include "device/image/DeviceHeaderBlock.h"
#include "device/image/RemoteImageLayout.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace ir::device {

namespace {

using KeyNumbers = std::bitset<kMaxKeyNumber>;

// The key area starts at image offset 32, so image offsets shift down by the header size.
constexpr std::size_t kKeyAreaListTable = kImageKeyListTable - kDeviceHeaderSize;
// Device address of key area offset 0.
constexpr std::size_t kKeyAreaAddress = kImageDeviceBase + kDeviceHeaderSize;

// The key numbers the model's Program puts in each list, as the image builder places them.
std::array<KeyNumbers, kMaxKeyLists> WrittenKeyNumbers(const core::Project& model) {
    std::array<KeyNumbers, kMaxKeyLists> lists{};
    // The slot count is clamped to core::kSlotCount.
    const std::size_t slots = std::min<std::size_t>(model.SlotCount, core::kSlotCount);
    for (std::size_t slot = 0; slot < slots; ++slot) {
        const std::size_t keys = core::PlaceableKeyCount(model, static_cast<std::int64_t>(slot));
        for (std::size_t i = 0; i < keys; ++i) {
            const SlotKeyPlace place = PlaceSlotKey(model, slot, i);
            // Places with a list out of range are skipped, as are key numbers outside
            // 1..kMaxKeyNumber. Key number n sets bit n - 1.
            if (place.list < 0 || static_cast<std::size_t>(place.list) >= kMaxKeyLists) continue;
            if (place.keyNumber >= 1 && place.keyNumber <= kMaxKeyNumber)
                lists[static_cast<std::size_t>(place.list)].set(
                    static_cast<std::size_t>(place.keyNumber - 1));
        }
    }
    return lists;
}

} // namespace

bool ImageFitsModel(const core::Project& model, std::span<const std::uint8_t> header,
                    std::span<const std::uint8_t> keyArea) {
    if (header.size() < kDeviceHeaderSize || header[kHeaderTabCount] != model.TabCount) return false;
    // With no key area read, only the tab count is checked.
    if (keyArea.empty()) return true;
    const bool split = HasSplitKeyLists(model);
    // Split key lists make byte 0 hold 2 whatever the tab count; otherwise byte 0 holds the tab
    // count.
    if (keyArea[0] != (split ? 2 : model.TabCount)) return false;
    // With 3 tabs and split lists, 4 lists may hold keys.
    const std::size_t listCount = model.TabCount + (split ? 1u : 0u);
    const std::array<KeyNumbers, kMaxKeyLists> written = WrittenKeyNumbers(model);
    for (std::size_t list = 0; list < kMaxKeyLists; ++list) {
        const std::size_t entry = kKeyAreaListTable + kKeyListEntryBytes * list;
        if (entry + kKeyListEntryBytes > keyArea.size()) break;
        // A list with no keys is not checked, even one beyond the model's list count.
        if (keyArea[entry + 2] == 0) continue; // no keys
        // A non-empty list beyond the model's lists rejects the model.
        if (list >= listCount) return false;
        const std::size_t firstRecord = ImageWord(keyArea, entry);
        // A bitmap outside the bytes read says nothing of the model; the decoder refuses it.
        if (firstRecord < kKeyAreaAddress + kKeyBitmapBytes) continue;
        // The entry word is a device address, and the bitmap sits just before the first record. A
        // first record at kKeyAreaAddress + kKeyBitmapBytes + 10 puts the bitmap at key area
        // offset 10.
        const std::size_t bitmapAt = firstRecord - kKeyAreaAddress - kKeyBitmapBytes;
        if (bitmapAt + kKeyBitmapBytes > keyArea.size()) continue;
        KeyNumbers held;
        for (std::size_t bit = 0; bit < held.size(); ++bit)
            held[bit] = ((keyArea[bitmapAt + bit / 8] >> (bit % 8)) & 1) != 0;
        if (held.all()) continue; // the factory test image
        // The image fails only when it holds a key the model never writes to that list. A model
        // that writes more keys than the image holds still fits.
        if ((held & ~written[list]).any()) return false;
    }
    return true;
}

bool ImageFitsRecord(const core::ModelRecord& rec, std::span<const std::uint8_t> header,
                     std::span<const std::uint8_t> keyArea) {
    core::Project model;
    // A record that cannot be filled into a project does not fit.
    return core::FillModelPart(model, rec) && ImageFitsModel(model, header, keyArea);
}

std::vector<const core::ModelRecord*> ModelsFittingImage(const core::ModelRecords& models,
                                                         std::span<const std::uint8_t> header,
                                                         std::span<const std::uint8_t> keyArea) {
    std::vector<const core::ModelRecord*> fitting;
    for (const core::ModelRecord& rec : models)
        if (ImageFitsRecord(rec, header, keyArea)) fitting.push_back(&rec);
    return fitting;
}

} // namespace ir::device

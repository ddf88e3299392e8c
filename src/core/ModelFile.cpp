/*
 * Reads and writes model files: a header with an i32 record count and a u16 version at 260, then
 * records that all use the layout chosen by that version. RecordLayout and EntryLayout hold each
 * layout's field offsets, so one ReadRecord and one WriteRecord serve every version. Fields a
 * layout lacks are marked kNone, so they are not read and not written. DataRule decides how many
 * data bytes follow each record; the oldest layout instead keeps its picture inside the record.
 * Reading throws FormatError on bad counts, which ReadModelFile turns into Damaged; writing
 * refuses records a layout cannot hold with std::invalid_argument.
 */
#include "core/ModelFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <stdexcept>

namespace ir::core {

namespace {

using base::BinaryReader;
using base::BinaryWriter;
using base::FormatError;

// size_t(-1) can never be a real offset, so it marks a field that a layout lacks.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// A length byte plus the capacity, so the page names follow each other without gaps.
constexpr std::size_t kPageNameStride = 1 + kModelPageNameCapacity;
// The learnable list holds at most 20 items of 17 bytes from 2856, ending at 3196, inside the
// 3197- and 3198-byte records that have one.
constexpr std::size_t kMaxLearnableItems = 20;
constexpr std::size_t kLearnableItemSize = 17;
constexpr std::size_t kLearnableItemsOffset = 2856;
constexpr std::size_t kOldestPictureOffset = 1456;
// Picture area size: the area runs from 1456 to 103857, which is the oldest layout's deviceType
// offset.
constexpr std::int32_t kOldestPictureArea = 102401;
// Added to DefaultKeyIdPlus1 in the entry copies made for a split model in the oldest layout.
constexpr std::uint16_t kSplitDefaultRaise = 43;

// Where the fields of one key entry lie; the name (ShortString[15]) is at 0 and the key id at 16
// in every layout.
struct EntryLayout {
    std::size_t size = 0;
    std::size_t defaultKeyId = 17;
    std::size_t defaultWidth = 2; // bytes
    std::size_t hidden = 19;
    std::size_t kind = 20;
    // A layout without a flag byte reads the flag as 0xFF.
    std::size_t flag = kNone; // none: 0xFF in memory
    std::size_t learnable = kNone;
    std::size_t unused = kNone;
};

constexpr EntryLayout kEntry25{.size = 25, .flag = 21, .learnable = 22, .unused = 23};
constexpr EntryLayout kEntry23{.size = 23, .flag = 21, .learnable = 22};
// 24-byte entries move the two-byte default to 18, which shifts hidden, kind and flag by one. Byte
// 23 is neither read nor written.
constexpr EntryLayout kEntry24{.size = 24, .defaultKeyId = 18, .hidden = 20, .kind = 21, .flag = 22};
// The 21- and 20-byte entries store the default key id in one byte at 17.
constexpr EntryLayout kEntry21{.size = 21, .defaultWidth = 1, .hidden = 18, .kind = 19, .flag = 20};
constexpr EntryLayout kEntry20{.size = 20, .defaultWidth = 1, .hidden = 18, .kind = 19};

// How many data bytes follow a record.
enum class DataRule {
    DataLength,      // the data-length field
    Picture,         // PictureLength
    PositivePicture, // PictureLength when above 0, else none
    PictureArea,     // none follow; the picture lies in the record's picture area
};

// The defaults are the offsets of F000 and 1235 to 1237, which set only their size, entry
// placement, model type and learnable count.
struct RecordLayout {
    std::size_t size = 0;
    std::size_t entries = 0;
    std::size_t entryCount = 0;
    EntryLayout entry;
    std::size_t modelType = kNone;
    std::size_t modelName = 0;
    std::size_t keyCount = 32;
    std::size_t modelId = 33;
    std::size_t pageCount = 37;
    std::size_t pageNames = 38;
    bool trimPageNames = true;
    std::size_t pictureLength = 166;
    std::size_t deviceType = 170;
    std::size_t splitModel = 171;
    std::size_t splitCount = 172;
    std::size_t tableCount1 = kNone;
    std::size_t tableCount2 = kNone;
    std::size_t dataLength = kNone;
    std::size_t learnableCount = kNone;
    bool keepsUnused = false;
    bool oldest = false;
    DataRule data = DataRule::Picture;
};

// 0xF003, 0xF002, 0xF001: key entries first, then the fields at fixed distances from their end.
constexpr RecordLayout EntriesFirst(std::size_t entryCount, EntryLayout entry, bool current) {
    // k is the size of the entry block. Example: F003 has 124 × 25 = 3100, so its record is 3280
    // bytes with the data length at 3276.
    const std::size_t k = entryCount * entry.size;
    return {.size = k + 180,
            .entries = 0,
            .entryCount = entryCount,
            .entry = entry,
            .modelType = k,
            .modelName = k + 1,
            .keyCount = k + 27,
            .modelId = k + 28,
            .pageCount = k + 32,
            .pageNames = k + 33,
            .trimPageNames = !current,
            .pictureLength = k + 161,
            .deviceType = k + 165,
            .splitModel = k + 166,
            .splitCount = k + 167,
            .tableCount1 = k + 168,
            .tableCount2 = k + 172,
            .dataLength = k + 176,
            .keepsUnused = current,
            .data = DataRule::DataLength};
}

// current keeps the unused bytes and leaves page names untrimmed; F002 and F001 trim them and drop
// those bytes.
const RecordLayout kLayoutF003 = EntriesFirst(124, kEntry25, true);
const RecordLayout kLayoutF002 = EntriesFirst(124, kEntry23, false);
const RecordLayout kLayoutF001 = EntriesFirst(111, kEntry23, false);
const RecordLayout kLayoutF000{
    .size = 2728, .entries = 175, .entryCount = 111, .entry = kEntry23, .modelType = 174};
// Model type in the last byte, 3197, over the 1236 layout.
const RecordLayout kLayout1237{.size = 3198,
                               .entries = 174,
                               .entryCount = 111,
                               .entry = kEntry24,
                               .modelType = 3197,
                               .learnableCount = 2839};
const RecordLayout kLayout1236{
    .size = 3197, .entries = 174, .entryCount = 111, .entry = kEntry24, .learnableCount = 2839};
// Its 2838 bytes end before the learnable count at 2839, so it has no learnable list.
const RecordLayout kLayout1235{.size = 2838, .entries = 174, .entryCount = 111, .entry = kEntry24};
// 37 + 111 × 21 = 2368, so the page count follows the entries directly.
const RecordLayout kLayout1234{.size = 2505,
                               .entries = 37,
                               .entryCount = 111,
                               .entry = kEntry21,
                               .pageCount = 2368,
                               .pageNames = 2369,
                               .trimPageNames = false,
                               .pictureLength = 2497,
                               .deviceType = 2501,
                               .splitModel = 2502,
                               .splitCount = 2503,
                               .data = DataRule::PositivePicture};
// 40 + 64 × 20 = 1320, so the page count follows the entries directly.
const RecordLayout kLayoutOldest{.size = 103860,
                                 .entries = 40,
                                 .entryCount = 64,
                                 .entry = kEntry20,
                                 .modelId = 36,
                                 .pageCount = 1320,
                                 .pageNames = 1321,
                                 .trimPageNames = false,
                                 .pictureLength = 1452,
                                 .deviceType = 103857,
                                 .splitModel = 103858,
                                 .splitCount = 103859,
                                 .oldest = true,
                                 .data = DataRule::PictureArea};

// Any unknown version is read and written with the oldest layout rather than refused.
const RecordLayout& LayoutOf(std::uint16_t version) {
    switch (version) {
    case kModelLayoutF003:
        return kLayoutF003;
    case kModelLayoutF002:
        return kLayoutF002;
    case kModelLayoutF001:
        return kLayoutF001;
    case kModelLayoutF000:
        return kLayoutF000;
    case kModelLayout1237:
        return kLayout1237;
    case kModelLayout1236:
        return kLayout1236;
    case kModelLayout1235:
        return kLayout1235;
    case kModelLayout1234:
        return kLayout1234;
    default:
        return kLayoutOldest;
    }
}

template <std::size_t N>
void ReadBytes(const BinaryReader& r, std::size_t offset, std::array<std::uint8_t, N>& out) {
    const auto b = r.bytes(offset, N);
    std::copy(b.begin(), b.end(), out.begin());
}

void ReadEntry(const BinaryReader& r, std::size_t at, const EntryLayout& e, ModelKeyEntry& key) {
    key.Name = r.shortString(at, kModelKeyNameCapacity);
    key.KeyId = r.u8(at + 16);
    key.DefaultKeyIdPlus1 = e.defaultWidth == 2 ? r.u16(at + e.defaultKeyId) : r.u8(at + e.defaultKeyId);
    key.Hidden = r.u8(at + e.hidden);
    key.Kind = static_cast<std::int8_t>(r.u8(at + e.kind));
    key.Flag = e.flag != kNone ? r.u8(at + e.flag) : 0xFF;
    // Left as constructed when the layout has no byte for it; 1236 and 1237 set it from the
    // learnable list afterwards.
    if (e.learnable != kNone) key.Learnable = r.u8(at + e.learnable);
    if (e.unused != kNone) ReadBytes(r, at + e.unused, key.Unused);
}

void Fail(const char* what) {
    throw FormatError(what);
}

// Reads the record at `at`; returns the offset after it and its data bytes.
std::size_t ReadRecord(const BinaryReader& r, std::size_t at, const RecordLayout& l, ModelRecord& rec) {
    // The whole fixed part is checked once, so the field reads inside it stay in bounds.
    r.require(at, l.size);
    // All entryCount entries are read whatever KeyEntryCount says.
    for (std::size_t i = 0; i < l.entryCount; ++i)
        ReadEntry(r, at + l.entries + i * l.entry.size, l.entry, rec.Keys[i]);
    if (l.modelType != kNone) rec.ModelType = r.u8(at + l.modelType);
    rec.ModelName = r.shortString(at + l.modelName, kModelNameCapacity);
    // Only F003 keeps these bytes, so they can be written back unchanged.
    if (l.keepsUnused) {
        ReadBytes(r, at + l.modelName + 20, rec.Unused1);
        ReadBytes(r, at + l.modelId + 2, rec.Unused2);
    }
    rec.KeyEntryCount = r.u8(at + l.keyCount);
    rec.ModelId = r.u16(at + l.modelId);
    rec.PageCount = r.u8(at + l.pageCount);
    // A count above kModelPages is refused, but all kModelPages names are read regardless of the
    // count.
    if (rec.PageCount > kModelPages) Fail("model page count");
    for (std::size_t p = 0; p < kModelPages; ++p) {
        rec.PageNames[p] = r.shortString(at + l.pageNames + p * kPageNameStride, kModelPageNameCapacity);
        if (l.trimPageNames) rec.PageNames[p] = engine::TrimAscii(rec.PageNames[p]);
    }
    rec.PictureLength = r.i32(at + l.pictureLength);
    rec.DeviceType = r.u8(at + l.deviceType);
    rec.SplitModel = r.u8(at + l.splitModel);
    rec.SplitCount = r.u8(at + l.splitCount);
    if (l.tableCount1 != kNone) {
        rec.TableCount1 = r.i32(at + l.tableCount1);
        rec.TableCount2 = r.i32(at + l.tableCount2);
    }

    // Marks every entry whose key id appears among the first m list items, so entries sharing a
    // key id all become learnable.
    if (l.learnableCount != kNone) {
        const std::size_t m = r.u8(at + l.learnableCount);
        if (m > kMaxLearnableItems) Fail("learnable key count");
        for (std::size_t i = 0; i < l.entryCount; ++i) {
            for (std::size_t k = 0; k < m; ++k)
                if (r.u8(at + kLearnableItemsOffset + k * kLearnableItemSize) == rec.Keys[i].KeyId)
                    rec.Keys[i].Learnable = 1;
        }
    }

    // In the oldest layout a split model doubles its entries. Example: c = 30 copies entries 0 ..
    // 29 to 30 .. 59, and KeyEntryCount becomes 60. Other layouts only check the count.
    if (l.oldest) {
        const std::size_t c = rec.KeyEntryCount;
        if (c > l.entryCount) Fail("key entry count");
        if (rec.SplitModel != 0) {
            if (2 * c > kModelKeyEntries) Fail("split key entry count");
            for (std::size_t i = 0; i < c; ++i) {
                const ModelKeyEntry& src = rec.Keys[i];
                ModelKeyEntry copy;
                copy.Name = src.Name;
                copy.KeyId = src.KeyId;
                copy.DefaultKeyIdPlus1 =
                    static_cast<std::uint16_t>(src.DefaultKeyIdPlus1 + kSplitDefaultRaise);
                copy.Hidden = src.Hidden;
                copy.Kind = src.Kind;
                rec.Keys[c + i] = copy;
            }
            rec.KeyEntryCount = static_cast<std::uint8_t>(2 * c);
        }
    } else if (rec.KeyEntryCount > l.entryCount) {
        Fail("key entry count");
    }

    // The data, if any, starts right after the fixed part.
    std::size_t next = at + l.size;
    switch (l.data) {
    case DataRule::DataLength: {
        const std::int32_t length = r.i32(at + l.dataLength);
        if (length < 0) Fail("data length");
        rec.Data = r.copy(next, static_cast<std::size_t>(length));
        // The picture and table counts are checked against the copied data.
        if (!ModelDataFits(rec)) Fail("picture or table counts");
        break;
    }
    case DataRule::Picture:
        if (rec.PictureLength < 0) Fail("picture length");
        rec.Data = r.copy(next, static_cast<std::size_t>(rec.PictureLength));
        break;
    case DataRule::PositivePicture:
        // A zero or negative length means no data follows, and the record ends at its fixed part.
        if (rec.PictureLength > 0) rec.Data = r.copy(next, static_cast<std::size_t>(rec.PictureLength));
        break;
    case DataRule::PictureArea:
        if (rec.PictureLength < 0 || rec.PictureLength > kOldestPictureArea) Fail("picture length");
        // The picture is copied from inside the record; nothing follows, so next is returned
        // without adding Data.size().
        rec.Data = r.copy(at + kOldestPictureOffset, static_cast<std::size_t>(rec.PictureLength));
        return next;
    }
    return next + rec.Data.size();
}

// ---- writer ----

void Refuse(const char* what) {
    // A distinct exception type keeps writer refusals apart from read errors (FormatError).
    throw std::invalid_argument(what);
}

void WriteEntry(BinaryWriter& w, std::size_t at, const EntryLayout& e, const ModelKeyEntry& key) {
    w.shortString(at, kModelKeyNameCapacity, key.Name);
    w.u8(at + 16, key.KeyId);
    if (e.defaultWidth == 2)
        w.u16(at + e.defaultKeyId, key.DefaultKeyIdPlus1);
    else
        w.u8(at + e.defaultKeyId, static_cast<std::uint8_t>(key.DefaultKeyIdPlus1));
    w.u8(at + e.hidden, key.Hidden);
    w.u8(at + e.kind, static_cast<std::uint8_t>(key.Kind));
    if (e.flag != kNone) w.u8(at + e.flag, key.Flag);
    if (e.learnable != kNone) w.u8(at + e.learnable, key.Learnable);
    if (e.unused != kNone) w.bytes(at + e.unused, key.Unused);
}

// Key ids of the learnable entries, each once, in entry order.
std::vector<std::uint8_t> LearnableKeyIds(const ModelRecord& rec, std::size_t entryCount) {
    // Duplicates take one list slot. Example: learnable entries with ids 7, 7 and 9 give [7, 9].
    std::vector<std::uint8_t> ids;
    for (std::size_t i = 0; i < entryCount; ++i) {
        const ModelKeyEntry& key = rec.Keys[i];
        if (key.Learnable != 0 && std::find(ids.begin(), ids.end(), key.KeyId) == ids.end())
            ids.push_back(key.KeyId);
    }
    return ids;
}

void WriteRecord(BinaryWriter& w, const ModelRecord& rec, const RecordLayout& l) {
    // Every check comes before the record's bytes are reserved, so a refused record adds nothing
    // to w.
    if (rec.PageCount > kModelPages) Refuse("more than 8 pages");
    const bool split = l.oldest && rec.SplitModel != 0;
    std::size_t storedKeys = rec.KeyEntryCount;
    if (split) {
        // In memory a split model holds 2c entries; only c are stored, and reading doubles them
        // again.
        if (rec.KeyEntryCount % 2 != 0) Refuse("odd key entry count of a split model");
        storedKeys = rec.KeyEntryCount / 2u;
    }
    if (storedKeys > l.entryCount) Refuse("more key entries than the layout holds");
    std::vector<std::uint8_t> learnable;
    if (l.learnableCount != kNone) {
        // Scans all entryCount entries, not only the first KeyEntryCount.
        learnable = LearnableKeyIds(rec, l.entryCount);
        if (learnable.size() > kMaxLearnableItems) Refuse("more learnable keys than the layout holds");
    }
    switch (l.data) {
    case DataRule::DataLength:
        if (!ModelDataFits(rec)) Refuse("picture or tables larger than the data");
        break;
    case DataRule::Picture:
        if (rec.PictureLength < 0) Refuse("negative picture length");
        [[fallthrough]];
    case DataRule::PositivePicture:
        // Reached by both picture rules; PositivePicture allows a zero or negative length, which
        // writes no data.
        if (rec.PictureLength > 0 && static_cast<std::size_t>(rec.PictureLength) > rec.Data.size())
            Refuse("picture larger than the data");
        break;
    case DataRule::PictureArea:
        if (rec.PictureLength < 0 || rec.PictureLength > kOldestPictureArea ||
            static_cast<std::size_t>(rec.PictureLength) > rec.Data.size())
            Refuse("picture does not fit the picture area");
        break;
    }

    const std::size_t at = w.size();
    w.reserveTo(at + l.size);
    for (std::size_t i = 0; i < l.entryCount; ++i) {
        // Entries c .. 2c-1 of a split model are the copies made when reading; the file does not
        // hold them.
        if (split && i >= storedKeys && i < 2 * storedKeys) continue;
        WriteEntry(w, at + l.entries + i * l.entry.size, l.entry, rec.Keys[i]);
    }
    if (l.modelType != kNone) w.u8(at + l.modelType, rec.ModelType);
    w.shortString(at + l.modelName, kModelNameCapacity, rec.ModelName);
    if (l.keepsUnused) {
        w.bytes(at + l.modelName + 20, rec.Unused1);
        w.bytes(at + l.modelId + 2, rec.Unused2);
    }
    // The stored count is c for a split model, so reading back restores 2c.
    w.u8(at + l.keyCount, static_cast<std::uint8_t>(storedKeys));
    w.u16(at + l.modelId, rec.ModelId);
    w.u8(at + l.pageCount, rec.PageCount);
    for (std::size_t p = 0; p < kModelPages; ++p)
        w.shortString(at + l.pageNames + p * kPageNameStride, kModelPageNameCapacity, rec.PageNames[p]);
    w.i32(at + l.pictureLength, rec.PictureLength);
    w.u8(at + l.deviceType, rec.DeviceType);
    w.u8(at + l.splitModel, rec.SplitModel);
    w.u8(at + l.splitCount, rec.SplitCount);
    if (l.tableCount1 != kNone) {
        w.i32(at + l.tableCount1, rec.TableCount1);
        w.i32(at + l.tableCount2, rec.TableCount2);
    }
    if (l.learnableCount != kNone) {
        w.u8(at + l.learnableCount, static_cast<std::uint8_t>(learnable.size()));
        for (std::size_t k = 0; k < learnable.size(); ++k)
            w.u8(at + kLearnableItemsOffset + k * kLearnableItemSize, learnable[k]);
    }

    // The first max(PictureLength, 0) bytes of Data, which the checks above keep within Data; a
    // negative length gives an empty span.
    const auto picture = std::span(rec.Data).first(static_cast<std::size_t>(std::max(rec.PictureLength, 0)));
    switch (l.data) {
    case DataRule::DataLength:
        // Writes all of Data, including any bytes past the picture.
        w.i32(at + l.dataLength, static_cast<std::int32_t>(rec.Data.size()));
        w.appendBytes(rec.Data);
        break;
    case DataRule::Picture:
    case DataRule::PositivePicture:
        w.appendBytes(picture);
        break;
    case DataRule::PictureArea:
        // Written into the record's own picture area instead of after it.
        w.bytes(at + kOldestPictureOffset, picture);
        break;
    }
}

} // namespace

ModelFileResult ReadModelFile(std::span<const std::uint8_t> file, ModelRecords& list) {
    // Cleared first, so any failure leaves the list empty.
    list.clear();
    try {
        const BinaryReader r(file);
        const std::int32_t count = r.i32(0);
        // Too many records is reported before a negative count.
        if (count > kMaxModelRecords) return ModelFileResult::TooManyRecords;
        if (count < 0) return ModelFileResult::Damaged;
        // Past this check, file.size() is at least the header size, so the subtraction below
        // cannot wrap.
        r.require(0, kModelFileHeaderSize);
        const RecordLayout& layout = LayoutOf(r.u16(260));
        // Each record needs at least its fixed part: a count the file cannot hold is refused
        // before anything is allocated for it.
        if ((file.size() - kModelFileHeaderSize) / layout.size < static_cast<std::size_t>(count))
            return ModelFileResult::Damaged;
        // Allocated only after the size check has bounded the count.
        ModelRecords records(static_cast<std::size_t>(count));
        std::size_t at = kModelFileHeaderSize;
        for (ModelRecord& rec : records)
            at = ReadRecord(r, at, layout, rec);
        // Assigned only once every record has been read.
        list = std::move(records);
        return ModelFileResult::Ok;
    } catch (const FormatError&) {
        return ModelFileResult::Damaged;
    }
}

std::vector<std::uint8_t> WriteModelFile(const ModelRecords& list, std::uint16_t version) {
    if (list.size() > static_cast<std::size_t>(kMaxModelRecords)) Refuse("too many model records");
    const RecordLayout& layout = LayoutOf(version);
    BinaryWriter w(kModelFileHeaderSize);
    w.i32(0, static_cast<std::int32_t>(list.size()));
    // The version read back selects the same layout, and an unknown version again falls to the
    // oldest one.
    w.u16(260, version);
    for (const ModelRecord& rec : list)
        WriteRecord(w, rec, layout);
    return w.take();
}

} // namespace ir::core

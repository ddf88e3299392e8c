/*
 * Reads and writes the user's code sets as one fixed-layout blob: a header, then each item with
 * its key records right after it. ReadMyDatabase checks the header's size and count fields before
 * parsing anything. It then parses into a scratch list and hands the result to the caller only
 * when every item and key fitted. WriteMyDatabase grows a writer item by item and patches the
 * total size into the header last. SaveMyDatabase first loads the file already on disk, so a file
 * that does not parse is reported and left in place rather than replaced.
 */
#include "core/UserDatabaseFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/FileIo.h"
#include "core/MessageReporter.h"
#include "engine/DateTimeStamp.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <system_error>

namespace ir::core {

namespace {

constexpr std::string_view kSignature = "Tessal Zuzivuvire";
// The signature's text is only written; no reader here compares it.
constexpr std::size_t kSignatureOffset = 4;
constexpr std::size_t kSignatureCapacity = 17;

// Item fields.
constexpr std::size_t kRecordIdAt = 0;
// A ShortString field takes its capacity plus one byte: the record number (5) ends at 6, the
// device type (16) at 23, brand and model (32 each) at 56 and 89, and 99 plus the 64 unused bytes
// gives the 163-byte item.
constexpr std::size_t kDeviceAt = 6;
constexpr std::size_t kBrandAt = 23;
constexpr std::size_t kModelAt = 56;
constexpr std::size_t kKeyCountAt = 89;
constexpr std::size_t kEditedAt = 90;
constexpr std::size_t kStoredAtAt = 91;
constexpr std::size_t kUnusedAt = 99;

// Key record fields.
constexpr std::size_t kKeyIdAt = 0;
constexpr std::size_t kFlagAt = 4;
// The name (12) ends at 18 and the description (32) ends at 64, leaving byte 64 unread. The eight
// 8-byte parameters then fill 65 to 128, which gives the 129-byte key record.
constexpr std::size_t kNameAt = 5;
constexpr std::size_t kLibIndexAt = 18;
constexpr std::size_t kProtocolIdAt = 22;
constexpr std::size_t kDescriptionAt = 31;
constexpr std::size_t kParamsAt = 65;

// Accepts only a non-empty text of ASCII digits after TrimAscii, so "12a" and "" fail. The caller
// keeps the untrimmed text when it passes.
bool IsRecordNumber(std::string_view text) {
    const std::string trimmed = engine::TrimAscii(text);
    return !trimmed.empty() &&
           std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; });
}

UserCodeKey ReadKey(const base::BinaryReader& r, std::size_t at) {
    // The whole 129-byte span is checked once, before any field of the record is read.
    r.require(at, kMyDbKeySize);
    UserCodeKey key;
    key.KeyId = r.i32(at + kKeyIdAt);
    key.Flag = r.u8(at + kFlagAt);
    key.Name = r.shortString(at + kNameAt, kMyDbKeyNameCapacity);
    key.LibIndex = r.i32(at + kLibIndexAt);
    key.ProtocolId = r.shortString(at + kProtocolIdAt, kMyDbProtocolIdCapacity);
    key.Description = r.shortString(at + kDescriptionAt, kMyDbDescriptionCapacity);
    for (std::size_t i = 0; i < kMyDbParamCount; ++i)
        key.Params[i] = r.i64(at + kParamsAt + 8 * i);
    return key;
}

// reserveTo grows the writer to cover the record, so a call with at equal to the current size
// appends it.
void WriteKey(base::BinaryWriter& w, std::size_t at, const UserCodeKey& key) {
    w.reserveTo(at + kMyDbKeySize);
    w.i32(at + kKeyIdAt, key.KeyId);
    w.u8(at + kFlagAt, key.Flag);
    w.shortString(at + kNameAt, kMyDbKeyNameCapacity, key.Name);
    w.i32(at + kLibIndexAt, key.LibIndex);
    w.shortString(at + kProtocolIdAt, kMyDbProtocolIdCapacity, key.ProtocolId);
    w.shortString(at + kDescriptionAt, kMyDbDescriptionCapacity, key.Description);
    for (std::size_t i = 0; i < kMyDbParamCount; ++i)
        w.i64(at + kParamsAt + 8 * i, key.Params[i]);
}

} // namespace

std::uint8_t UserCodeSet::KeyCount() const {
    // Capped at 255 so the count fits the item's u8 field. Keys past the 255th are neither counted
    // nor written.
    return static_cast<std::uint8_t>(std::min(Keys.size(), kMyDbMaxKeys));
}

MyDatabaseResult ReadMyDatabase(std::span<const std::uint8_t> file, UserCodeSets& items) {
    items.clear();
    // A file shorter than the 352-byte header cannot hold the size and count fields.
    if (file.size() < kMyDbHeaderSize) return MyDatabaseResult::Damaged;
    const base::BinaryReader r(file);
    // A truncated file, or one with bytes appended, no longer matches its stored size and is
    // refused.
    if (r.u32(kMyDbSizeOffset) != file.size()) return MyDatabaseResult::Damaged;
    const std::uint32_t count = r.u32(kMyDbCountOffset);
    // Every item takes its 163 bytes, so a count the data cannot hold is refused before any use.
    if (count > (file.size() - kMyDbHeaderSize) / kMyDbItemSize) return MyDatabaseResult::Damaged;

    // Kept apart from items so the caller's list stays empty unless the whole file parses. The
    // reserve is bounded by the count check above.
    UserCodeSets read;
    read.reserve(count);
    try {
        std::size_t at = kMyDbHeaderSize;
        for (std::uint32_t i = 0; i < count; ++i) {
            r.require(at, kMyDbItemSize);
            UserCodeSet item;
            item.RecordId = r.shortString(at + kRecordIdAt, kMyDbRecordIdCapacity);
            // An item at index 2 whose record number reads "x1" is given "2".
            if (!IsRecordNumber(item.RecordId)) item.RecordId = std::to_string(i);
            item.Device = r.shortString(at + kDeviceAt, kMyDbDeviceCapacity);
            item.Brand = r.shortString(at + kBrandAt, kMyDbBrandCapacity);
            item.Model = r.shortString(at + kModelAt, kMyDbModelCapacity);
            const std::uint8_t keyCount = r.u8(at + kKeyCountAt);
            item.Edited = r.u8(at + kEditedAt);
            item.StoredAt = r.f64(at + kStoredAtAt);
            // The 64 unused bytes are copied as they are, so writing the item back reproduces
            // them.
            const auto unused = r.bytes(at + kUnusedAt, kMyDbUnusedSize);
            std::copy(unused.begin(), unused.end(), item.Unused.begin());
            at += kMyDbItemSize;
            // All k key records must fit before any is read; at k = 255 that is 32895 bytes past
            // the item.
            r.require(at, std::size_t{keyCount} * kMyDbKeySize);
            item.Keys.reserve(keyCount);
            for (std::uint8_t k = 0; k < keyCount; ++k, at += kMyDbKeySize)
                item.Keys.push_back(ReadKey(r, at));
            read.push_back(std::move(item));
        }
    } catch (const base::FormatError&) {
        // The caller's items were cleared on entry and the scratch list is dropped, so a damaged
        // file yields no items.
        return MyDatabaseResult::Damaged;
    }
    items = std::move(read);
    return MyDatabaseResult::Ok;
}

std::vector<std::uint8_t> WriteMyDatabase(const UserCodeSets& items, double savedAt) {
    // The writer starts at the header's size, and each header field is then set at its fixed
    // offset.
    base::BinaryWriter w(kMyDbHeaderSize);
    w.i32(0, 1);
    w.shortString(kSignatureOffset, kSignatureCapacity, kSignature);
    w.u32(kMyDbCountOffset, static_cast<std::uint32_t>(items.size()));
    w.f64(kMyDbSavedAtOffset, savedAt);
    for (const UserCodeSet& item : items) {
        // Taking the current size as the offset appends items, and each item's keys, in list
        // order.
        const std::size_t at = w.size();
        w.reserveTo(at + kMyDbItemSize);
        w.shortString(at + kRecordIdAt, kMyDbRecordIdCapacity, item.RecordId);
        w.shortString(at + kDeviceAt, kMyDbDeviceCapacity, item.Device);
        w.shortString(at + kBrandAt, kMyDbBrandCapacity, item.Brand);
        w.shortString(at + kModelAt, kMyDbModelCapacity, item.Model);
        w.u8(at + kKeyCountAt, item.KeyCount());
        w.u8(at + kEditedAt, item.Edited);
        w.f64(at + kStoredAtAt, item.StoredAt);
        w.bytes(at + kUnusedAt, item.Unused);
        // The keys land directly after their item because the item's reserveTo has moved the size
        // to its end.
        for (std::size_t k = 0; k < item.KeyCount(); ++k)
            WriteKey(w, w.size(), item.Keys[k]);
    }
    // The total is known only now; ReadMyDatabase refuses the file unless this field equals its
    // length.
    w.u32(kMyDbSizeOffset, static_cast<std::uint32_t>(w.size()));
    return w.take();
}

MyDatabaseResult LoadMyDatabase(const std::filesystem::path& fileName, UserCodeSets& items) {
    items.clear();
    std::error_code error;
    // A missing file is an empty database. If the existence check itself fails, the read is still
    // attempted.
    if (!std::filesystem::exists(fileName, error) && !error) return MyDatabaseResult::Ok;
    const auto bytes = base::readFileBytes(fileName, kMaxMyDatabaseBytes);
    // A read failure, including a file over the size cap, counts as damage.
    if (!bytes) return MyDatabaseResult::Damaged;
    return ReadMyDatabase(*bytes, items);
}

MyDatabaseSaveResult SaveMyDatabase(const UserCodeSets& items, const std::filesystem::path& fileName,
                                    const MessageReporter& reporter) {
    UserCodeSets present;
    // The loaded items are discarded. The load only proves that the existing file, or its absence,
    // is safe to replace.
    if (LoadMyDatabase(fileName, present) != MyDatabaseResult::Ok) {
        reporter.show(kMyDatabaseDamagedText);
        return MyDatabaseSaveResult::RefusedDamaged;
    }
    if (!base::writeFileAtomic(fileName, WriteMyDatabase(items, engine::LocalDateTimeNow()))) {
        reporter.show(kMyDatabaseWriteFailedText);
        return MyDatabaseSaveResult::WriteFailed;
    }
    return MyDatabaseSaveResult::Saved;
}

} // namespace ir::core

/*
 * Keeps the user's code database in step with its file. Free functions check names against field
 * sizes, number records, find items by their names and turn stored records back into protocol keys
 * through the library. Every Store method fills a UserCodeSet and hands it to Commit. Commit
 * checks the index and names, caps the keys, stamps the time, assigns or keeps the record number,
 * and saves a changed copy, swapping it in only after the save succeeds. Deletion follows the same
 * copy, save, swap order. UserDatabase holds the library and reporter by reference, so both must
 * outlive it.
 */
#include "core/UserDatabase.h"

#include "base/TextCodec.h"
#include "core/DeviceTextWriter.h"
#include "core/TextIds.h"
#include "engine/DateTimeStamp.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace ir::core {

namespace {

// A record number's value; 0 when the text is no number.
std::int64_t RecordNumber(std::string_view text) {
    // The whole trimmed text must be a decimal number. "12a", a negative value and one beyond
    // int64 all give 0.
    const std::string trimmed = engine::TrimAscii(text);
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), n, 10);
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || n < 0) return 0;
    return n;
}

const engine::ProtocolRecord* ProtocolAt(const engine::ProtocolList& library, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= library.size()) return nullptr;
    // An out-of-range index yields nullptr, so KeyRecord leaves the protocol fields unset.
    return &library[static_cast<std::size_t>(index)].format->root().protocol();
}

bool IsItemIndex(std::int64_t index, const UserCodeSets& items) {
    return index >= 0 && static_cast<std::size_t>(index) < items.size();
}

} // namespace

std::optional<MyDatabaseNameRefusal> CheckMyDatabaseNames(std::string_view device, std::string_view brand,
                                                          std::string_view model) {
    const auto fits = [](std::string_view name, std::size_t capacity) {
        // A name fits when FitShortString returns it at its full length. Device is checked before
        // brand and brand before model, so only the first field that is too long is reported.
        return FitShortString(name, capacity).size() == name.size();
    };
    if (!fits(device, kMyDbDeviceCapacity))
        return MyDatabaseNameRefusal{core::msg::kDeviceTypeTooLong, kMyDbDeviceCapacity};
    if (!fits(brand, kMyDbBrandCapacity))
        return MyDatabaseNameRefusal{core::msg::kBrandTooLong, kMyDbBrandCapacity};
    if (!fits(model, kMyDbModelCapacity))
        return MyDatabaseNameRefusal{core::msg::kModelTooLong, kMyDbModelCapacity};
    return std::nullopt;
}

std::string NextMyDatabaseId(const UserCodeSets& items) {
    std::int64_t largest = 0;
    // Record numbers that are not numbers count as 0, so ids "3", "x" and "7" give "8".
    for (const UserCodeSet& item : items)
        largest = std::max(largest, RecordNumber(item.RecordId));
    return std::to_string(largest + 1);
}

std::int32_t FindMyDatabaseItem(std::string_view brand, std::string_view device, std::string_view model,
                                const UserCodeSets& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const UserCodeSet& item = items[i];
        if (base::equalsIgnoreAsciiCase(item.Device, device) &&
            base::equalsIgnoreAsciiCase(item.Brand, brand) && base::equalsIgnoreAsciiCase(item.Model, model))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t FindMyDatabaseItemForSlot(const Project& info, std::int64_t slot, const UserCodeSets& items) {
    // IsSlotIndex guards the project's per-slot arrays before they are indexed.
    if (!IsSlotIndex(slot)) return -1;
    const auto s = static_cast<std::size_t>(slot);
    return FindMyDatabaseItem(info.Brand[s], info.Device[s], info.Model[s], items);
}

void MyDatabaseItemToKeys(const UserCodeSet& item, CodeKeys& keys, const engine::ProtocolList& library) {
    // Keys is emptied first. Records whose protocol id the library lacks are skipped, so the
    // result can hold fewer keys than the item has records.
    keys.clear();
    for (const UserCodeKey& record : item.Keys) {
        const std::int32_t libIndex = engine::FindProtocolIn(library, engine::TrimAscii(record.ProtocolId));
        if (libIndex < 0) continue;
        CodeKey key;
        key.Name = record.Name;
        key.LibIndex = libIndex;
        key.KeyIndex = record.KeyId;
        std::copy(record.Params.begin(), record.Params.end(), key.Params.begin());
        keys.push_back(std::move(key));
    }
}

UserDatabase::UserDatabase(std::filesystem::path file, const engine::ProtocolList& library,
                           const MessageReporter& reporter)
    : file_(std::move(file)), library_(library), reporter_(reporter) {}

MyDatabaseResult UserDatabase::LoadMyDatabase(UserCodeSets& items) const {
    return core::LoadMyDatabase(file_, items);
}

MyDatabaseSaveResult UserDatabase::SaveMyDatabase(const UserCodeSets& items) const {
    return core::SaveMyDatabase(items, file_, reporter_);
}

UserCodeKey UserDatabase::KeyRecord(std::int32_t keyId, std::string_view name, std::int32_t libIndex) const {
    UserCodeKey record;
    record.KeyId = keyId;
    // Flag is 1 for every record built here. Key names, protocol ids and descriptions are cut to
    // the file's field sizes rather than refused, unlike device, brand and model.
    record.Flag = 1;
    record.Name = FitShortString(name, kMyDbKeyNameCapacity);
    // With a libIndex outside the library, LibIndex, ProtocolId and Description keep UserCodeKey's
    // defaults. Callers copy parameters only when LibIndex came out non-negative.
    if (const engine::ProtocolRecord* protocol = ProtocolAt(library_, libIndex)) {
        record.LibIndex = libIndex;
        record.ProtocolId = FitShortString(protocol->protocolId, kMyDbProtocolIdCapacity);
        record.Description = FitShortString(protocol->description, kMyDbDescriptionCapacity);
    }
    return record;
}

std::int32_t UserDatabase::Commit(std::int64_t index, UserCodeSet item, UserCodeSets& items) const {
    // A non-negative index must name an existing item; any negative index means append.
    if (index >= 0 && !IsItemIndex(index, items)) return -1;
    if (CheckMyDatabaseNames(item.Device, item.Brand, item.Model)) {
        reporter_.show(kMyDatabaseNameTooLongText);
        return -1;
    }
    // Keys beyond kMyDbMaxKeys are dropped without notice, and every stored item gets the current
    // local time.
    if (item.Keys.size() > kMyDbMaxKeys) item.Keys.resize(kMyDbMaxKeys);
    item.StoredAt = engine::LocalDateTimeNow();

    // All changes go to a copy, so a failed save leaves the caller's list untouched. Items is
    // replaced only after the save succeeds.
    UserCodeSets updated = items;
    std::size_t at = 0;
    if (index < 0) {
        // The id comes from the old list: with ids 1, 2 and 5, the new item gets "6" at index 3.
        item.RecordId = NextMyDatabaseId(items);
        item.Unused = {};
        at = updated.size();
        updated.push_back(std::move(item));
    } else {
        at = static_cast<std::size_t>(index);
        // A replaced item keeps its record number and unused bytes, so lookups by id still find
        // it.
        item.RecordId = updated[at].RecordId;
        item.Unused = updated[at].Unused;
        updated[at] = std::move(item);
    }
    if (SaveMyDatabase(updated) != MyDatabaseSaveResult::Saved) return -1;
    items = std::move(updated);
    return static_cast<std::int32_t>(at);
}

std::int32_t UserDatabase::StoreKeysInMyDatabase(std::int64_t index, const CodeKeys& keys,
                                                 std::string_view brand, UserCodeSets& items,
                                                 std::string_view device, std::string_view model) const {
    std::vector<UserCodeKey> records;
    // The key limit is applied while building the records, before Commit would cut the list again.
    for (std::size_t k = 0; k < keys.size() && k < kMyDbMaxKeys; ++k)
        records.push_back(KeyRecordOf(keys[k]));
    return StoreRecordsInMyDatabase(index, std::move(records), brand, items, device, model);
}

std::int32_t UserDatabase::StoreRecordsInMyDatabase(std::int64_t index, std::vector<UserCodeKey> records,
                                                    std::string_view brand, UserCodeSets& items,
                                                    std::string_view device, std::string_view model) const {
    UserCodeSet item;
    item.Device = device;
    item.Brand = brand;
    item.Model = model;
    // Key lists stored this way are marked unedited, unlike those stored by
    // StoreRecordInMyDatabase.
    item.Edited = 0;
    item.Keys = std::move(records);
    return Commit(index, std::move(item), items);
}

UserCodeKey UserDatabase::KeyRecordOf(const CodeKey& key) const {
    UserCodeKey record = KeyRecord(key.KeyIndex, key.Name, key.LibIndex);
    if (record.LibIndex >= 0) std::copy(key.Params.begin(), key.Params.end(), record.Params.begin());
    return record;
}

std::int32_t UserDatabase::StoreSlotInMyDatabase(const Project& info, std::int64_t slot, std::int64_t index,
                                                 UserCodeSets& items) const {
    if (!IsSlotIndex(slot)) return -1;
    const auto s = static_cast<std::size_t>(slot);
    UserCodeSet item;
    item.Device = info.Device[s];
    item.Brand = info.Brand[s];
    item.Model = info.Model[s];
    // Edited is 0 only for a slot in the factory-or-empty state.
    item.Edited = info.SlotState[s] == kSlotFactoryOrEmpty ? 0 : 1;
    const std::size_t count = std::min(PlaceableKeyCount(info, slot), kMyDbMaxKeys);
    for (std::size_t k = 0; k < count; ++k) {
        const ModelTableKey& model = info.Keys[k];
        const SlotKey& code = info.SlotKeys[s][k];
        // The code's source text names the record when it is present; otherwise the model's key
        // name does.
        const std::string_view name = code.Source.empty() ? std::string_view(model.Name) : code.Source;
        // The default key id passes through uint16 before reaching KeyRecord's int32 parameter, so
        // it lands in 0 to 65535; -1 would become 65535.
        UserCodeKey record = KeyRecord(static_cast<std::uint16_t>(model.DefaultKeyId), name, code.LibIndex);
        if (record.LibIndex >= 0) std::copy(code.Params.begin(), code.Params.end(), record.Params.begin());
        item.Keys.push_back(std::move(record));
    }
    return Commit(index, std::move(item), items);
}

std::int32_t UserDatabase::StoreRecordInMyDatabase(std::int64_t index, const UserCodeSet& record,
                                                   UserCodeSets& items) const {
    // Only the names and keys are taken over. Commit replaces the source's record number, time and
    // unused bytes.
    UserCodeSet item;
    item.Device = record.Device;
    item.Brand = record.Brand;
    item.Model = record.Model;
    item.Edited = 1;
    item.Keys = record.Keys;
    return Commit(index, std::move(item), items);
}

bool UserDatabase::DeleteMyDatabaseItem(std::int64_t index, UserCodeSets& items) const {
    if (!IsItemIndex(index, items)) return false;
    UserCodeSets updated = items;
    // Items after the erased one move down one index but keep their record numbers, so an index
    // held elsewhere may now name another item.
    updated.erase(updated.begin() + static_cast<std::ptrdiff_t>(index));
    if (SaveMyDatabase(updated) != MyDatabaseSaveResult::Saved) return false;
    items = std::move(updated);
    return true;
}

bool UserDatabase::LoadMyDatabaseItemById(std::string_view id, CodeKeys& keys, std::string& brand,
                                          std::string& device, std::string& model) const {
    UserCodeSets items;
    LoadMyDatabase(items);
    for (const UserCodeSet& item : items) {
        // The id must match exactly: " 5" does not find record "5", although NextMyDatabaseId
        // would read it as 5.
        if (item.RecordId != id) continue;
        MyDatabaseItemToKeys(item, keys);
        brand = engine::TrimAscii(item.Brand);
        device = engine::TrimAscii(item.Device);
        model = engine::TrimAscii(item.Model);
        return true;
    }
    return false;
}

std::int32_t UserDatabase::IndexOfMyDatabaseId(std::string_view id) const {
    UserCodeSets items;
    // Each call reloads the file, so the index refers to the file's current order, not to any list
    // the caller holds.
    LoadMyDatabase(items);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].RecordId == id) return static_cast<std::int32_t>(i);
    return -1;
}

void UserDatabase::MyDatabaseItemToKeys(const UserCodeSet& item, CodeKeys& keys) const {
    core::MyDatabaseItemToKeys(item, keys, library_);
}

void UserDatabase::ExportMyDatabaseItem(const UserCodeSet& item, std::vector<std::uint8_t>& stream) const {
    CodeKeys keys;
    // Conversion goes through the library, so keys of protocols it lacks are left out of the
    // export.
    MyDatabaseItemToKeys(item, keys);
    WriteDeviceText(stream, keys, item.Device, item.Brand, item.Model, library_);
}

} // namespace ir::core

#include "core/UserDatabase.h"

#include "base/TextCodec.h"
#include "core/DeviceTextWriter.h"
#include "engine/DateTimeStamp.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace ir::core {

namespace {

// A record number's value; 0 when the text is no number.
std::int64_t RecordNumber(std::string_view text) {
    const std::string trimmed = engine::TrimAscii(text);
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), n, 10);
    if (error != std::errc() || end != trimmed.data() + trimmed.size() || n < 0) return 0;
    return n;
}

const engine::ProtocolRecord* ProtocolAt(const engine::ProtocolList& library, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= library.size()) return nullptr;
    return &library[static_cast<std::size_t>(index)].format->root().protocol();
}

bool IsItemIndex(std::int64_t index, const UserCodeSets& items) {
    return index >= 0 && static_cast<std::size_t>(index) < items.size();
}

} // namespace

std::string NextMyDatabaseId(const UserCodeSets& Items) {
    std::int64_t largest = 0;
    for (const UserCodeSet& item : Items)
        largest = std::max(largest, RecordNumber(item.RecordId));
    return std::to_string(largest + 1);
}

std::int32_t FindMyDatabaseItem(std::string_view Brand, std::string_view Device, std::string_view Model,
                                const UserCodeSets& Items) {
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const UserCodeSet& item = Items[i];
        if (base::equalsIgnoreAsciiCase(item.Device, Device) &&
            base::equalsIgnoreAsciiCase(item.Brand, Brand) && base::equalsIgnoreAsciiCase(item.Model, Model))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::int32_t FindMyDatabaseItemForSlot(const Project& Info, std::int64_t Slot,
                                       const UserCodeSets& Items) {
    if (!IsSlotIndex(Slot)) return -1;
    const auto s = static_cast<std::size_t>(Slot);
    return FindMyDatabaseItem(Info.Brand[s], Info.Device[s], Info.Model[s], Items);
}

void MyDatabaseItemToKeys(const UserCodeSet& Item, CodeKeys& Keys, const engine::ProtocolList& Library) {
    Keys.clear();
    for (const UserCodeKey& record : Item.Keys) {
        const std::int32_t libIndex = engine::FindProtocolIn(Library, engine::TrimAscii(record.ProtocolId));
        if (libIndex < 0) continue;
        CodeKey key;
        key.Name = record.Name;
        key.LibIndex = libIndex;
        key.KeyIndex = record.KeyId;
        std::copy(record.Params.begin(), record.Params.end(), key.Params.begin());
        Keys.push_back(std::move(key));
    }
}

UserDatabase::UserDatabase(std::filesystem::path File, const engine::ProtocolList& Library,
                           const MessageReporter& reporter)
    : file_(std::move(File)), library_(Library), reporter_(reporter) {}

MyDatabaseResult UserDatabase::LoadMyDatabase(UserCodeSets& Items) const {
    return core::LoadMyDatabase(file_, Items);
}

MyDatabaseSaveResult UserDatabase::SaveMyDatabase(const UserCodeSets& Items) const {
    return core::SaveMyDatabase(Items, file_, reporter_);
}

UserCodeKey UserDatabase::KeyRecord(std::int32_t KeyId, std::string_view Name, std::int32_t LibIndex) const {
    UserCodeKey record;
    record.KeyId = KeyId;
    record.Flag = 1;
    record.Name = FitShortString(Name, kMyDbKeyNameCapacity);
    if (const engine::ProtocolRecord* protocol = ProtocolAt(library_, LibIndex)) {
        record.LibIndex = LibIndex;
        record.ProtocolId = FitShortString(protocol->protocolId, kMyDbProtocolIdCapacity);
        record.Description = FitShortString(protocol->description, kMyDbDescriptionCapacity);
    }
    return record;
}

std::int32_t UserDatabase::Commit(std::int64_t Index, UserCodeSet Item, UserCodeSets& Items) const {
    if (Index >= 0 && !IsItemIndex(Index, Items)) return -1;
    Item.Device = FitShortString(Item.Device, kMyDbDeviceCapacity);
    Item.Brand = FitShortString(Item.Brand, kMyDbBrandCapacity);
    Item.Model = FitShortString(Item.Model, kMyDbModelCapacity);
    if (Item.Keys.size() > kMyDbMaxKeys) Item.Keys.resize(kMyDbMaxKeys);
    Item.StoredAt = engine::LocalDateTimeNow();

    UserCodeSets updated = Items;
    std::size_t at = 0;
    if (Index < 0) {
        Item.RecordId = NextMyDatabaseId(Items);
        Item.Unused = {};
        at = updated.size();
        updated.push_back(std::move(Item));
    } else {
        at = static_cast<std::size_t>(Index);
        Item.RecordId = updated[at].RecordId;
        Item.Unused = updated[at].Unused;
        updated[at] = std::move(Item);
    }
    if (SaveMyDatabase(updated) != MyDatabaseSaveResult::Saved) return -1;
    Items = std::move(updated);
    return static_cast<std::int32_t>(at);
}

std::int32_t UserDatabase::StoreKeysInMyDatabase(std::int64_t Index, const CodeKeys& Keys,
                                                 std::string_view Brand, UserCodeSets& Items,
                                                 std::string_view Device, std::string_view Model) const {
    UserCodeSet item;
    item.Device = Device;
    item.Brand = Brand;
    item.Model = Model;
    item.Edited = 0;
    for (std::size_t k = 0; k < Keys.size() && k < kMyDbMaxKeys; ++k) {
        const CodeKey& key = Keys[k];
        UserCodeKey record = KeyRecord(key.KeyIndex, key.Name, key.LibIndex);
        if (record.LibIndex >= 0) std::copy(key.Params.begin(), key.Params.end(), record.Params.begin());
        item.Keys.push_back(std::move(record));
    }
    return Commit(Index, std::move(item), Items);
}

std::int32_t UserDatabase::StoreSlotInMyDatabase(const Project& Info, std::int64_t Slot,
                                                 std::int64_t Index, UserCodeSets& Items) const {
    if (!IsSlotIndex(Slot)) return -1;
    const auto s = static_cast<std::size_t>(Slot);
    UserCodeSet item;
    item.Device = Info.Device[s];
    item.Brand = Info.Brand[s];
    item.Model = Info.Model[s];
    item.Edited = Info.SlotState[s] == kSlotFactoryOrEmpty ? 0 : 1;
    const std::size_t count = std::min(PlaceableKeyCount(Info, Slot), kMyDbMaxKeys);
    for (std::size_t k = 0; k < count; ++k) {
        const ModelTableKey& model = Info.Keys[k];
        const SlotKey& code = Info.SlotKeys[s][k];
        const std::string_view name = code.Source.empty() ? std::string_view(model.Name) : code.Source;
        UserCodeKey record = KeyRecord(static_cast<std::uint16_t>(model.DefaultKeyId), name, code.LibIndex);
        if (record.LibIndex >= 0) std::copy(code.Params.begin(), code.Params.end(), record.Params.begin());
        item.Keys.push_back(std::move(record));
    }
    return Commit(Index, std::move(item), Items);
}

std::int32_t UserDatabase::StoreRecordInMyDatabase(std::int64_t Index, const UserCodeSet& Record,
                                                   UserCodeSets& Items) const {
    UserCodeSet item;
    item.Device = Record.Device;
    item.Brand = Record.Brand;
    item.Model = Record.Model;
    item.Edited = 1;
    item.Keys = Record.Keys;
    return Commit(Index, std::move(item), Items);
}

bool UserDatabase::DeleteMyDatabaseItem(std::int64_t Index, UserCodeSets& Items) const {
    if (!IsItemIndex(Index, Items)) return false;
    UserCodeSets updated = Items;
    updated.erase(updated.begin() + static_cast<std::ptrdiff_t>(Index));
    if (SaveMyDatabase(updated) != MyDatabaseSaveResult::Saved) return false;
    Items = std::move(updated);
    return true;
}

bool UserDatabase::LoadMyDatabaseItemById(std::string_view Id, CodeKeys& Keys, std::string& Brand,
                                          std::string& Device, std::string& Model) const {
    UserCodeSets items;
    LoadMyDatabase(items);
    for (const UserCodeSet& item : items) {
        if (item.RecordId != Id) continue;
        MyDatabaseItemToKeys(item, Keys);
        Brand = engine::TrimAscii(item.Brand);
        Device = engine::TrimAscii(item.Device);
        Model = engine::TrimAscii(item.Model);
        return true;
    }
    return false;
}

std::int32_t UserDatabase::IndexOfMyDatabaseId(std::string_view Id) const {
    UserCodeSets items;
    LoadMyDatabase(items);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].RecordId == Id) return static_cast<std::int32_t>(i);
    return -1;
}

void UserDatabase::MyDatabaseItemToKeys(const UserCodeSet& Item, CodeKeys& Keys) const {
    core::MyDatabaseItemToKeys(Item, Keys, library_);
}

void UserDatabase::ExportMyDatabaseItem(const UserCodeSet& Item, std::vector<std::uint8_t>& Stream) const {
    CodeKeys keys;
    MyDatabaseItemToKeys(Item, keys);
    WriteDeviceText(Stream, keys, Item.Device, Item.Brand, Item.Model, library_);
}

} // namespace ir::core

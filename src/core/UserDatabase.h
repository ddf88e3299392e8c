#pragma once
// The user's code database: storing key lists, slots and copies of items, deleting, finding and
// turning items back into key lists. Every change rewrites the whole file (UserDatabaseFile.h)
// and counts only once the file is written: a change that cannot be saved leaves Items as it was.

#include "core/CodeKey.h"
#include "core/Project.h"
#include "core/UserDatabaseFile.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::string_view kMyDatabaseFileName = "data\\MyDatabase.dat";

// A device type, brand or model that the file cannot hold whole: the language text that says so
// (its "%s" is the field's size in bytes).
struct MyDatabaseNameRefusal {
    std::int32_t text = 0;
    std::size_t capacity = 0;
};
// The first of device, brand and model longer than its field once encoded; nothing when all
// three fit. Names are stored whole or not at all: a cut name would be another code set.
std::optional<MyDatabaseNameRefusal> CheckMyDatabaseNames(std::string_view device, std::string_view brand,
                                                          std::string_view model);

// One more than the largest record number (1 for an empty list), as decimal text.
std::string NextMyDatabaseId(const UserCodeSets& items);
// The first item whose device type, brand and model equal the given ones without regard to case;
// -1 when none.
std::int32_t FindMyDatabaseItem(std::string_view brand, std::string_view device, std::string_view model,
                                const UserCodeSets& items);
std::int32_t FindMyDatabaseItemForSlot(const Project& info, std::int64_t slot, const UserCodeSets& items);
// The item's key records whose trimmed protocol id the library holds, in order, as protocol keys.
void MyDatabaseItemToKeys(const UserCodeSet& item, CodeKeys& keys, const engine::ProtocolList& library);

class UserDatabase {
  public:
    // Failures to save are reported through reporter.
    UserDatabase(std::filesystem::path file, const engine::ProtocolList& library,
                 const MessageReporter& reporter);

    const std::filesystem::path& file() const { return file_; }

    MyDatabaseResult LoadMyDatabase(UserCodeSets& items) const;
    MyDatabaseSaveResult SaveMyDatabase(const UserCodeSets& items) const;

    // The Store operations write item Index (keeping its record number and unused bytes), or a new
    // item with the next record number when Index is below 0, then save. They return the item's
    // index, or -1 when Index names no item, a name does not fit the file (reported) or the save
    // failed (Items then unchanged).
    std::int32_t StoreKeysInMyDatabase(std::int64_t index, const CodeKeys& keys, std::string_view brand,
                                       UserCodeSets& items, std::string_view device,
                                       std::string_view model) const;
    // The records as they are, keys of protocols outside the library included.
    std::int32_t StoreRecordsInMyDatabase(std::int64_t index, std::vector<UserCodeKey> records,
                                          std::string_view brand, UserCodeSets& items,
                                          std::string_view device, std::string_view model) const;
    // The record a key is stored as.
    UserCodeKey KeyRecordOf(const CodeKey& key) const;
    // One key record per model key of the slot.
    std::int32_t StoreSlotInMyDatabase(const Project& info, std::int64_t slot, std::int64_t index,
                                       UserCodeSets& items) const;
    // A copy of another item's keys, marked edited.
    std::int32_t StoreRecordInMyDatabase(std::int64_t index, const UserCodeSet& record,
                                         UserCodeSets& items) const;
    // False when Index names no item or the save failed (Items then unchanged).
    bool DeleteMyDatabaseItem(std::int64_t index, UserCodeSets& items) const;

    // Load the file, then the first item whose record number text equals Id exactly; the names
    // come back trimmed.
    bool LoadMyDatabaseItemById(std::string_view id, CodeKeys& keys, std::string& brand, std::string& device,
                                std::string& model) const;
    std::int32_t IndexOfMyDatabaseId(std::string_view id) const;

    void MyDatabaseItemToKeys(const UserCodeSet& item, CodeKeys& keys) const;
    // The item as device text (GB18030), appended.
    void ExportMyDatabaseItem(const UserCodeSet& item, std::vector<std::uint8_t>& stream) const;

  private:
    std::int32_t Commit(std::int64_t index, UserCodeSet item, UserCodeSets& items) const;
    UserCodeKey KeyRecord(std::int32_t keyId, std::string_view name, std::int32_t libIndex) const;

    std::filesystem::path file_;
    const engine::ProtocolList& library_;
    const MessageReporter& reporter_;
};

} // namespace ir::core

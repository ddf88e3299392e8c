#pragma once
// The chooser's changes to data\MyDatabase.dat: add, copy to new, rename, delete, export, and
// setting a damaged file aside. Each reads the file anew; a change that fails leaves the file as
// it was and says why.

#include "core/CodeKey.h"
#include "core/MessageReporter.h"
#include "core/UserDatabase.h"
#include "engine/ProtocolLibrary.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ir::library {

// Shown when the chooser's row names a record the file no longer holds.
inline constexpr std::string_view kRecordGoneText = "Error Founded,please restart the program";

struct ActionOutcome {
    bool ok = false;
    std::string error; // why not, when not Ok
    std::int32_t index = -1;
};

struct ExportOutcome {
    std::vector<std::filesystem::path> written;
    // Names refused because base.txt and its ten suffixed forms all exist, or not writable.
    std::vector<std::string> refused;
};

enum class CopyCheck {
    RecordGone, // the record index is beyond the file's records
    Unchanged,  // the copy would land on the record itself
    NewRecord,  // nothing of that name yet
    ReplaceAsk, // another record has those names: ask before replacing it
};

class UserDatabaseActions {
  public:
    UserDatabaseActions(std::filesystem::path file, const engine::ProtocolList& library);

    const std::filesystem::path& file() const { return file_; }
    // The file's records; Ok false with the reason when the file is damaged.
    ActionOutcome load(core::UserCodeSets& items) const;
    // The first record with these names ignoring case; -1 when none (or the file is damaged).
    std::int32_t findExisting(std::string_view brand, std::string_view device, std::string_view model) const;
    // Stores keys under the names: replaces record `replace`, or appends when it is -1.
    ActionOutcome addKeys(std::int32_t replace, const core::CodeKeys& keys, std::string_view brand,
                          std::string_view device, std::string_view model) const;
    CopyCheck checkCopy(std::int32_t record, std::string_view device, std::string_view brand,
                        std::string_view model, std::int32_t& existing) const;
    // A copy of record's keys under the new names, replacing `replace` or appended (-1).
    ActionOutcome copyToNew(std::int32_t record, std::int32_t replace, std::string_view device,
                            std::string_view brand, std::string_view model) const;
    ActionOutcome rename(std::int32_t record, std::string_view device, std::string_view brand,
                         std::string_view model) const;
    ActionOutcome remove(std::int32_t record) const;
    // Each record as device text into folder, under a safe free name.
    ExportOutcome exportRecords(const std::vector<std::int32_t>& records,
                                const std::filesystem::path& folder) const;
    // Record as device text (for an upload); empty when there is no such record.
    std::vector<std::uint8_t> deviceText(std::int32_t record) const;
    // Renames the damaged file to MyDatabase.damaged-YYYYMMDD-HHMMSS.dat (a free name) beside it,
    // so the next store starts an empty database. Nothing is deleted; nullopt when it could not.
    std::optional<std::filesystem::path> setAsideDamaged(std::chrono::system_clock::time_point now) const;

  private:
    ActionOutcome failed(std::string fallback) const;
    std::filesystem::path file_;
    const engine::ProtocolList& library_;
    core::MessageReporter reporter_;
    std::shared_ptr<std::string> lastMessage_;
    core::UserDatabase database_;
};

} // namespace ir::library

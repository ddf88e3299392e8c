#pragma once
// Code sets users uploaded: the owner lists (one per customer number) and their device texts, and
// the background copies of users' own databases that PCs send.

#include "server/Accounts.h"
#include "server/Database.h"
#include "server/DeviceTextHeader.h"
#include "server/ServerLimits.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ir::server {

// One entry of a code list as the clients read it.
struct CodeListEntry {
    std::int64_t id = 0;
    std::string brand;
    std::string model;
    std::string device;
    std::int64_t downloads = 0;
    std::string provider;
};

struct UploadRecord {
    CodeListEntry entry;
    std::int64_t userId = 0;
    std::int64_t guestno = 0;
    std::string body;
};

enum class PcUploadResult { Stored, PcQuotaUsed, AddressQuotaUsed };

// Whether an upload fits what its user may send per day and store in all (ServerLimits).
enum class UserQuota { Fits, DayUsed, StoreFull };

class Uploads {
  public:
    explicit Uploads(Database& db) : db_(db) {}

    // Stores the text under the uploader's customer number; the new id.
    std::int64_t add(const UserRecord& uploader, const DeviceTextHeader& header, std::string_view body);
    std::optional<UploadRecord> find(std::int64_t id);
    // As add(), unless the uploader has sent the day's uploads or bytes or filled the store; 0
    // then, and quota says which.
    std::int64_t addWithinQuota(const UserRecord& uploader, const DeviceTextHeader& header,
                                std::string_view body, const ServerLimits& limits, UserQuota& quota);
    // False when there is no such upload.
    bool replace(std::int64_t id, const DeviceTextHeader& header, std::string_view body);
    // As replace(), unless the new text would overfill its owner's store (quota then StoreFull).
    bool replaceWithinQuota(std::int64_t id, const DeviceTextHeader& header, std::string_view body,
                            const ServerLimits& limits, UserQuota& quota);
    bool remove(std::int64_t id);

    // Grouped by brand (ignoring case), then model.
    std::vector<CodeListEntry> listForCustomer(std::int64_t guestno);
    std::int64_t countForCustomer(std::int64_t guestno);
    std::vector<CodeListEntry> listForUser(std::int64_t userId);

    // Goes up with every change of the owner lists (download counts included); a list read after
    // reading it is at least that recent.
    std::uint64_t listsVersion() const { return listsVersion_.load(); }

    // The text of a listed code, counting the download; nothing when there is no such code.
    std::optional<std::string> download(std::int64_t id);

    // A copy of a user-database record a PC sent from address (see AddressKey); userId empty when
    // nobody is logged in there. Not stored when the PC or the address has sent its records or
    // bytes per day (limits) already.
    PcUploadResult addPcUpload(std::string_view pcid, std::string_view dir,
                               std::optional<std::int64_t> userId, std::string_view address,
                               std::string_view bytes, const ServerLimits& limits);
    std::int64_t pcUploadCount(std::string_view pcid);

  private:
    // The caller holds the lock.
    std::int64_t insert(const UserRecord& uploader, const DeviceTextHeader& header, std::string_view body);
    bool update(std::int64_t id, const DeviceTextHeader& header, std::string_view body);
    // Uploads and bytes of the user, of the last day only when lastDay; the one upload left out
    // (it is being replaced). The caller holds the lock.
    std::pair<std::int64_t, std::int64_t> usage(std::int64_t userId, bool lastDay, std::int64_t except = 0);

    std::vector<CodeListEntry> list(std::string_view sql, std::int64_t key);

    Database& db_;
    std::atomic<std::uint64_t> listsVersion_{0};
};

} // namespace ir::server

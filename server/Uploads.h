#pragma once
// Code sets users uploaded: the owner lists (one per customer number) and their device texts, and
// the background copies of users' own databases that PCs send.

#include "server/Accounts.h"
#include "server/Database.h"
#include "server/DeviceTextHeader.h"
#include "server/ServerLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

class Uploads {
  public:
    explicit Uploads(Database& db) : db_(db) {}

    // Stores the text under the uploader's customer number; the new id.
    std::int64_t add(const UserRecord& uploader, const DeviceTextHeader& header, std::string_view body);
    std::optional<UploadRecord> find(std::int64_t id);
    // False when there is no such upload.
    bool replace(std::int64_t id, const DeviceTextHeader& header, std::string_view body);
    bool remove(std::int64_t id);

    // Grouped by brand (ignoring case), then model.
    std::vector<CodeListEntry> listForCustomer(std::int64_t guestno);
    std::int64_t countForCustomer(std::int64_t guestno);
    std::vector<CodeListEntry> listForUser(std::int64_t userId);

    // The text of a listed code, counting the download; nothing when there is no such code.
    std::optional<std::string> download(std::int64_t id);

    // A copy of a user-database record a PC sent from address (see AddressKey); userId empty when
    // nobody is logged in there. Not stored when the PC or the address has sent its records or
    // bytes per day (limits) already.
    PcUploadResult addPcUpload(std::string_view pcid, std::string_view dir, std::optional<std::int64_t> userId,
                               std::string_view address, std::string_view bytes, const ServerLimits& limits);
    std::int64_t pcUploadCount(std::string_view pcid);

  private:
    std::vector<CodeListEntry> list(std::string_view sql, std::int64_t key);

    Database& db_;
};

} // namespace ir::server

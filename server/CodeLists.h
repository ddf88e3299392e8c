#pragma once
// The lists every installation sees: the public shared codes, the download counts of factory
// codes, and the few service-wide settings the news answer carries.

#include "server/Database.h"
#include "server/DeviceTextHeader.h"
#include "server/Uploads.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::server {

struct SysDownEntry {
    std::string brand;
    std::string model;
    std::string device;
    std::int64_t code = 0;
    std::int64_t downloads = 0;
};

class CodeLists {
  public:
    // Settings names.
    static constexpr std::string_view kTips = "tips";
    static constexpr std::string_view kShowAll = "ShowAll";

    explicit CodeLists(Database& db) : db_(db) {}

    // Public shared codes, grouped by brand (ignoring case), then model.
    std::vector<CodeListEntry> sharedList();
    std::int64_t sharedCount();
    // The text of a shared code, counting the download.
    std::optional<std::string> downloadShared(std::int64_t id);
    // Adds a shared code, or replaces the one an earlier seed stored under the same key; its id.
    std::int64_t putShared(std::string_view seedKey, const DeviceTextHeader& header,
                           std::string_view provider, std::int64_t downloads, std::string_view body);

    // Grouped by brand ignoring case: the client's count lookup relies on it.
    std::vector<SysDownEntry> sysDownList();
    // One more download of a factory code set the list holds (seeded); false, and nothing
    // counted, for any other. Anyone may report, so reports alone never add entries.
    bool countSysDownload(std::string_view brand, std::string_view model, std::string_view device);
    void putSysDown(const SysDownEntry& entry);

    // Go up with every change of the shared codes (download counts included) and of the factory
    // download counts; a list read after reading its version is at least that recent.
    std::uint64_t sharedVersion() const { return sharedVersion_.load(); }
    std::uint64_t sysDownVersion() const { return sysDownVersion_.load(); }

    std::int64_t setting(std::string_view name, std::int64_t defaultValue);
    void setSetting(std::string_view name, std::int64_t value);

  private:
    Database& db_;
    std::atomic<std::uint64_t> sharedVersion_{0};
    std::atomic<std::uint64_t> sysDownVersion_{0};
};

} // namespace ir::server

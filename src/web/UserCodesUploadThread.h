#pragma once
// Background upload of the user's new codes. After an edit of the user database every record
// newer than the last one sent before goes to the web service, one request each, as a
// gzip-compressed device text:
//
//   POST SpiderUpload?PCID=<URL-encoded PC identifier>&DIR=my&USERID=<id>   cookie, 3 s, no proxy
//
// data\tempmy holds the number of the last record sent, as decimal text without a line end
// (missing, empty or no number = -1). A record is sent when the call completes, whatever its
// status; three failed attempts end the run, and the next run starts after the last record sent.

#include "core/UserDatabaseFile.h"
#include "engine/ProtocolLibrary.h"
#include "web/WebState.h"

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace ir::web {

inline constexpr const char* kTempMyFileName = "data\\tempmy";

// One record as the thread sends it: its number and its device text (UTF-8).
struct SpiderMyRecord {
    std::int32_t Number = 0;
    std::string DeviceText;
};

class UserCodesUploadThread {
  public:
    static constexpr int kTimeoutMs = 3000;
    static constexpr int kAttempts = 3;

    // url: the whole SpiderUpload address; tempMyFile: data\tempmy of the program folder;
    // caFile: the web settings' CA file.
    UserCodesUploadThread(std::vector<SpiderMyRecord> records, std::string url, std::string cookie,
                          std::filesystem::path tempMyFile, std::string caFile);
    void Execute(const std::stop_token& stop) const;

    static std::string Path(std::string_view pcIdentifier, std::int32_t userId);
    // The number data\tempmy holds; -1 when it is missing or holds no number.
    static std::int32_t ReadLastSent(const std::filesystem::path& tempMyFile);

  private:
    bool sendRecord(const SpiderMyRecord& record, const std::stop_token& stop) const;

    std::vector<SpiderMyRecord> records_;
    std::string url_;
    std::string cookie_;
    std::filesystem::path tempMyFile_;
    std::string caFile_;
};

// The records in array order as the thread sends them: each whose trimmed number text is a
// decimal integer, with its keys (those of protocols the library holds) as a device text
// of its device type, brand and model. Runs on the GUI thread, which owns the library.
std::vector<SpiderMyRecord> SpiderMyRecords(const core::UserCodeSets& items,
                                            const engine::ProtocolList& library);

// Starts a run on web's background jobs unless one is running (web.SpiderMyRunning); the records of
// a call made meanwhile are not queued. The run uses the login cookie, user id and PC identifier
// of now (USERID -1 and an empty cookie before any login).
void StartSpiderMy(WebState& web, const core::UserCodeSets& items, const engine::ProtocolList& library);

} // namespace ir::web

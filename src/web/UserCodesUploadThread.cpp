/*
 * Uploads the user's own code records in the background. SpiderMyRecords turns the database
 * entries into numbered device texts on the calling thread. StartSpiderMy packs those records, the
 * address, the cookie and the paths into an UserCodesUploadThread and runs its Execute on web's
 * jobs. Execute skips records up to the number stored in the temp file, posts the rest one at a
 * time through sendRecord, and stores the number of the last one that went through. The atomic
 * SpiderMyRunning flag lets only one caller start a run, and it is cleared when the job ends or
 * cannot start.
 */
#include "web/UserCodesUploadThread.h"

#include "base/FileIo.h"
#include "base/TextTrim.h"
#include "core/CoreState.h"
#include "core/DeviceTextFormat.h"
#include "core/DeviceTextWriter.h"
#include "core/UserDatabase.h"
#include "web/HttpClient.h"
#include "web/WebState.h"
#include "web/WebText.h"

namespace ir::web {

UserCodesUploadThread::UserCodesUploadThread(std::vector<SpiderMyRecord> records, std::string url,
                                             std::string cookie, std::filesystem::path tempMyFile,
                                             std::string caFile)
    : records_(std::move(records)), url_(std::move(url)), cookie_(std::move(cookie)),
      tempMyFile_(std::move(tempMyFile)), caFile_(std::move(caFile)) {}

std::string UserCodesUploadThread::Path(std::string_view pcIdentifier, std::int32_t userId) {
    return "SpiderUpload?PCID=" + UrlEncode(pcIdentifier) + "&DIR=my&USERID=" + std::to_string(userId);
}

std::int32_t UserCodesUploadThread::ReadLastSent(const std::filesystem::path& tempMyFile) {
    // A 32-bit decimal fits well within 64 bytes. Surrounding control characters are trimmed
    // first, and unparsable text yields -1, so then every record numbered 0 or more is sent.
    const auto bytes = ir::base::readFileBytes(tempMyFile, 64);
    if (!bytes) return -1;
    const std::string text(bytes->begin(), bytes->end());
    std::int32_t number = -1;
    return ir::core::ParseDecimal32(base::TrimControl(text), number) ? number : -1;
}

bool UserCodesUploadThread::sendRecord(const SpiderMyRecord& record, const std::stop_token& stop) const {
    // A record without device text counts as sent, so it can move the stored number forward
    // without any request.
    if (record.DeviceText.empty()) return true;
    const std::vector<std::uint8_t> gzip = GzipMember(record.DeviceText);
    // Each attempt uses a fresh client, and success only means the call completed, whatever its
    // status. A stop request ends the retries early with false.
    for (int attempt = 0; attempt < kAttempts && !stop.stop_requested(); ++attempt) {
        HttpClient client;
        client.setCaFile(caFile_);
        client.setTimeoutMs(kTimeoutMs);
        client.setKeepAlive(false);
        client.setProxy({}, {});
        client.setStopToken(stop);
        client.setMimeType("application/octet-stream");
        client.addHeader("Cookie: " + cookie_);
        client.document().assign(gzip.begin(), gzip.end());
        if (client.httpMethod("POST", url_)) return true;
    }
    return false;
}

void UserCodesUploadThread::Execute(const std::stop_token& stop) const {
    const std::int32_t last = ReadLastSent(tempMyFile_);
    if (stop.stop_requested()) return;
    std::int32_t sent = -1;
    // Records go in array order. Example: stored 5, records 3, 6, 7, 8, and record 7 fails every
    // attempt. Record 3 is skipped, 6 is sent, the loop breaks and "6" is written, so the next run
    // starts again at 7.
    for (const SpiderMyRecord& record : records_) {
        if (record.Number <= last) continue;
        if (stop.stop_requested() || !sendRecord(record, stop)) break;
        sent = record.Number;
    }
    // Nothing is written when no record went through, so the earlier number stays in place.
    if (sent >= 0) ir::base::writeFileAtomic(tempMyFile_, std::to_string(sent));
}

std::vector<SpiderMyRecord> SpiderMyRecords(const core::UserCodeSets& items,
                                            const engine::ProtocolList& library) {
    std::vector<SpiderMyRecord> records;
    for (const core::UserCodeSet& item : items) {
        SpiderMyRecord record;
        if (!ir::core::ParseDecimal32(base::TrimControl(item.RecordId), record.Number)) continue;
        core::CodeKeys keys;
        core::MyDatabaseItemToKeys(item, keys, library);
        record.DeviceText = core::BuildDeviceText(keys, item.Device, item.Brand, item.Model, library);
        records.push_back(std::move(record));
    }
    return records;
}

void StartSpiderMy(WebState& web, const core::UserCodeSets& items, const engine::ProtocolList& library) {
    bool idle = false;
    // Only the caller that flips the flag from false to true starts a run; every other caller
    // returns at once.
    if (!web.SpiderMyRunning.compare_exchange_strong(idle, true)) return;
    UserCodesUploadThread thread(SpiderMyRecords(items, library),
                                 web.WebServiceRoot +
                                     UserCodesUploadThread::Path(web.core().PcIdentifier, web.UserInfo.ID),
                                 web.UserInfo.Cookie, web.core().appFile(kTempMyFileName), web.CaFile);
    try {
        // The state's owner stops its jobs before it frees the state.
        web.jobs().start(
            [thread = std::move(thread), &running = web.SpiderMyRunning](const std::stop_token& stop) {
                // The guard clears the flag when the job ends, even when Execute throws.
                struct Done {
                    std::atomic<bool>& flag;
                    ~Done() { flag = false; }
                } done{running};
                thread.Execute(stop);
            });
    } catch (const std::exception&) {
        // No thread could be made: the next edit tries again.
        web.SpiderMyRunning = false;
    }
}

} // namespace ir::web

#pragma once
// One refresh of the shared-code lists, as the share-download dialog runs it on its thread.
//
// ListMode 0 (owner): the download counts (ClientSysDownInfo), the owner list
// (search_list?data=1&guestid=N), the news counters, and when the web service's factory database
// is newer than the loaded one its two files (static/keysData.rif, static/remote.db). The web
// service's address vouches for nothing (plain HTTP by default): the two are taken only when the
// signed update list (up.txt at UpdateBaseUrl, its signature up.txt.sig checked as for updates)
// lists both with the SHA-256 of exactly the bytes downloaded, and the version word inside the
// downloaded remote.db is the one the news announced and newer than the pair in use (an older
// signed pair replayed is refused). They then replace the pair on disk only together and only
// when both load (FactoryDbReplacement.h), and config.ini keeps the version read from the file;
// otherwise the old pair stays and the run has failed.
// ListMode 1 (public): the public list (search_list?data=2).
//
// Every list reply that reads is stored in its cache (ShareLists.h); "rowCount" in a reply means
// an empty list and deletes the cache; an empty array empties the list but keeps the old cache.
// The thread changes no run state (it reads the web settings and config.ini through Setup::Web):
// what it read is kept in result() for the GUI thread to apply
// once the thread has ended. Status texts, progress and the end of the run go to a listener,
// called on the thread.

#include "web/HttpClient.h"
#include "web/UpdateSignature.h"
#include "web/WebRecords.h"
#include "web/WebRequests.h"
#include "web/WebState.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace ir::web {

inline constexpr std::string_view kNetworkErrorText = "Network transmission error!";

class DownShareListener {
  public:
    virtual ~DownShareListener() = default;
    virtual void status(const std::string& text) = 0;
    virtual void progress(std::int64_t doneBytes, std::int64_t totalBytes) = 0;
    // The finishing step; not reached when the download counts failed or the run was stopped
    // before the list was asked for.
    virtual void finished(bool success) = 0;
};

// What a run read, for the run state.
struct DownShareResult {
    bool Success = false;
    std::optional<SharedCodeItems> ShareList;
    std::optional<std::vector<std::string>> ShareModelKeys;
    std::optional<SharedCodeItems> ShareIndexList;
    std::optional<std::vector<std::string>> ShareIndexModelKeys;
    std::optional<DownloadCounts> SysDownList;
    std::optional<NewsAnswerFlags> NewsFlags;

    // Into web and the news flags (GUI thread).
    void apply(WebState& web) const;
};

class ShareDownloadThread {
  public:
    // Everything the run needs from the run state, taken on the GUI thread.
    struct Setup {
        // The web state the run was set up from (its settings, config.ini); it outlives the run.
        const WebState* Web = nullptr;
        std::uint8_t ListMode = 0;
        std::string WebServiceRoot;
        std::uint16_t CustomerNumber = 0;
        std::string CacheKeyText;
        std::filesystem::path AppPath;
        // The loaded factory database's version word, as a signed number.
        std::int32_t CodeDbVersion = 0;
        // Where the signed update list is, and the key its signature is checked with.
        std::string UpdateBaseUrl;
        std::string PublicKeyPem = std::string(kUpdatePublicKeyPem);
        std::string SearchIgnoreChars;
        bool ShowAllShares = false;
        // Language texts 143 (asking), 15 (reading the answer), 48 (no news answer), 220 (the
        // new factory database cannot be used), 303 (no signed update list names it) and 304 (it
        // is not newer or not the one announced).
        std::string TextAsking;
        std::string TextReading;
        std::string TextNoNews;
        std::string TextDbNotReplaced;
        std::string TextDbNotSigned;
        std::string TextDbNotNewer;
    };
    static Setup SetupOfRun(const WebState& web, std::uint8_t listMode);

    ShareDownloadThread(Setup setup, DownShareListener& listener);

    void Execute(const std::stop_token& stop);
    // Sets the abort flag and ends the running transfer; from any thread.
    void Abort();

    const DownShareResult& result() const { return result_; }
    const std::string& statusText() const { return status_; }

  private:
    bool stopped() const;
    void setStatus(std::string text);
    void askGzip();
    std::filesystem::path appFile(std::string_view relative) const;
    // The reply body, inflated when it says gzip; empty when that fails.
    std::string replyText();

    bool ReadListReply(std::optional<SharedCodeItems>& list, const char* cacheName, bool withPrefix);
    bool FetchSysDownList();
    // The file as it is to be stored (inflated when the reply says gzip); false when the call
    // failed, was stopped, or the reply is empty or does not inflate.
    bool DownloadDatabaseFile(std::string_view fileName, std::string& bytes);
    // The SHA-256 the signed update list gives for keysData.rif and remote.db; false when the
    // list or its signature is missing or does not verify, or either file is not listed.
    bool SignedFactoryDbHashes(std::string& keysHash, std::string& remoteHash);
    // The version of the factory database in use: the loaded one, or the one on disk when a
    // newer pair was taken since the start.
    std::int32_t CurrentFactoryDbVersion() const;
    // Both files of the factory database announced as version announced, checked and put in
    // place; false when the old pair stays.
    bool UpdateFactoryDatabase(std::int32_t announced);
    // Steps after the list's reply arrived; the success flag.
    void ownerRun();
    void publicRun();

    Setup setup_;
    DownShareListener& listener_;
    HttpClient client_;
    std::stop_token stop_;
    std::atomic<bool> abort_{false};
    std::string status_;
    DownShareResult result_;
};

// Today's local date as "yyyy-mm-dd".
std::string TodayText();

} // namespace ir::web

/*
 * Downloads the share lists for the code chooser on a worker thread and gathers what arrives into
 * a DownShareResult, which apply() later copies into WebState. SetupOfRun copies the values and
 * language texts the run needs beforehand; the state itself is reached only through setup_.Web,
 * for the news check and config writes. In owner mode (ListMode 0), Execute fetches the system
 * download list and then the owner list, and asks for news. When the server announces a newer code
 * database, it fetches, verifies and installs a signed keysData.rif and remote.db pair. In the
 * other mode it fetches the public list only. Status texts and progress go to the listener, and
 * Execute ends by calling finished() with the success flag. One HttpClient serves every request,
 * so askGzip or clear resets it before each one.
 */
#include "web/ShareDownloadThread.h"

#include "base/PathResolver.h"
#include "base/TextCodec.h"
#include "core/ConfigFile.h"
#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "web/CacheCipher.h"
#include "web/FactoryDbReplacement.h"
#include "web/ShareLists.h"
#include "web/UpdateCheck.h"
#include "web/UpdateList.h"
#include "web/UpdatePaths.h"
#include "web/WebState.h"
#include "web/WebText.h"

#include <algorithm>
#include <ctime>

namespace ir::web {

namespace {
// A list reply holding this word stands for an empty list.
constexpr std::string_view kEmptyListMarker = "rowCount";

} // namespace

// Only the parts the run filled are copied; an absent optional leaves the state's value as it was.
void DownShareResult::apply(WebState& web) const {
    if (ShareList) web.ShareList = *ShareList;
    if (ShareModelKeys) web.ShareModelKeys = *ShareModelKeys;
    if (ShareIndexList) web.ShareIndexList = *ShareIndexList;
    if (ShareIndexModelKeys) web.ShareIndexModelKeys = *ShareIndexModelKeys;
    if (SysDownList) web.SysDownList = *SysDownList;
    if (NewsFlags) ApplyNewsFlags(web, *NewsFlags);
}

// The local date in %Y-%m-%d form, ten characters in a 16-byte buffer.
std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Texts and values are taken now, on the calling thread, before the run starts.
ShareDownloadThread::Setup ShareDownloadThread::SetupOfRun(const WebState& web, std::uint8_t listMode) {
    const ir::core::FactoryDb& db = web.factoryDb();
    Setup s;
    s.Web = &web;
    s.ListMode = listMode;
    s.WebServiceRoot = web.WebServiceRoot;
    s.CustomerNumber = web.CustomerNumber;
    s.CacheKeyText = web.CacheKeyText;
    s.AppPath = web.core().AppPath;
    s.CodeDbVersion = static_cast<std::int32_t>(db.CodeDbVersion);
    s.UpdateBaseUrl = web.core().UpdateBaseUrl;
    s.SearchIgnoreChars = db.SearchIgnoreChars;
    s.ShowAllShares = web.core().ShowAllShares;
    s.TextAsking = ir::core::GetLangMessage(web.core(), core::msg::kConnectingToServer);
    s.TextReading = ir::core::GetLangMessage(web.core(), core::msg::kPleaseWait);
    s.TextNoNews = ir::core::GetLangMessage(web.core(), core::msg::kServerUnreachable);
    s.TextDbNotReplaced = ir::core::GetLangMessage(web.core(), core::msg::kCodeDatabaseKept);
    s.TextDbNotSigned = ir::core::GetLangMessage(web.core(), core::msg::kCodeDatabaseUnsigned);
    s.TextDbNotNewer = ir::core::GetLangMessage(web.core(), core::msg::kCodeDatabaseNotNewer);
    return s;
}

ShareDownloadThread::ShareDownloadThread(Setup setup, DownShareListener& listener)
    : setup_(std::move(setup)), listener_(listener), client_(*setup_.Web) {
    // The proxy comes from config.ini, read once here.
    client_.useConfiguredProxy();
    client_.setTimeoutMs(HttpClient::kDefaultTimeoutMs);
    client_.setKeepAlive(true);
    // Progress of every request on this client goes straight to the listener, on the worker
    // thread.
    client_.setProgress([this](std::int64_t done, std::int64_t total) { listener_.progress(done, total); });
}

void ShareDownloadThread::Abort() {
    // The flag also stops the steps between requests, which client_.abort() alone would not.
    abort_ = true;
    client_.abort();
}

bool ShareDownloadThread::stopped() const {
    return abort_ || stop_.stop_requested();
}

void ShareDownloadThread::setStatus(std::string text) {
    status_ = std::move(text);
    listener_.status(status_);
}

void ShareDownloadThread::askGzip() {
    // clear() also drops the last request's headers, so the gzip header is added again each time.
    client_.clear();
    client_.addHeader("Accept-Encoding: gzip");
}

std::filesystem::path ShareDownloadThread::appFile(std::string_view relative) const {
    return ir::base::PathResolver(setup_.AppPath).resolve(relative);
}

std::string ShareDownloadThread::replyText() {
    std::string body = std::move(client_.document());
    // The client's document is emptied, since a moved-from string has no set content.
    client_.document().clear();
    // The body is inflated only when the reply headers say gzip, capped at kMaxInflatedReplyBytes.
    if (client_.replyIsGzip()) return GunzipReply(body, kMaxInflatedReplyBytes);
    return body;
}

bool ShareDownloadThread::ReadListReply(std::optional<SharedCodeItems>& list, const char* cacheName,
                                        bool withPrefix) {
    setStatus(setup_.TextReading);
    const std::string body = replyText();
    const std::filesystem::path cache = appFile(cacheName);
    // An empty list deletes its cache file instead of writing an empty one.
    if (body.find(kEmptyListMarker) != std::string::npos) {
        list.emplace();
        std::error_code ec;
        std::filesystem::remove(cache, ec);
        return true;
    }
    SharedCodeItems read;
    if (!ParseShareItems(body, read)) {
        // An unreadable reply still leaves an empty list in place, so apply() empties the state's
        // list too.
        list.emplace();
        setStatus(std::string(kNetworkErrorText));
        return false;
    }
    list = std::move(read);
    // A list that parses but is empty leaves the cache file untouched.
    if (list->empty()) return true;
    // With the prefix, the cache starts with "1" or "0" for ShowAllShares, followed by the reply
    // body as received.
    const std::string document = withPrefix ? (setup_.ShowAllShares ? "1" : "0") + body : body;
    WriteCacheFile(cache, document, setup_.CacheKeyText);
    return true;
}

bool ShareDownloadThread::FetchSysDownList() {
    try {
        askGzip();
        if (!client_.httpMethod("GET", setup_.WebServiceRoot + "ClientSysDownInfo") ||
            client_.resultCode() != 200) {
            // A failed exchange and any status other than 200 both fail, with the status in the
            // text.
            setStatus(SocketErrorText(client_.resultCode()));
            return false;
        }
        setStatus(setup_.TextReading);
        const std::string body = replyText();
        const std::filesystem::path cache = appFile(kSysDownCache);
        // The same empty-marker rule as ReadListReply, but the cache is written without a prefix.
        if (body.find(kEmptyListMarker) != std::string::npos) {
            result_.SysDownList.emplace();
            std::error_code ec;
            std::filesystem::remove(cache, ec);
            return true;
        }
        DownloadCounts read;
        if (!ParseSysItems(body, read)) {
            result_.SysDownList.emplace();
            setStatus(std::string(kNetworkErrorText));
            return false;
        }
        result_.SysDownList = std::move(read);
        if (result_.SysDownList->empty()) return true;
        WriteCacheFile(cache, body, setup_.CacheKeyText);
        return true;
    } catch (const std::exception& e) {
        setStatus(e.what());
        return false;
    }
}

bool ShareDownloadThread::DownloadDatabaseFile(std::string_view fileName, std::string& bytes) {
    bytes.clear();
    try {
        askGzip();
        const bool done =
            client_.httpMethod("GET", setup_.WebServiceRoot + "static/" + std::string(fileName));
        // An empty body fails, as does a stop after the request.
        if (!done || client_.resultCode() != 200 || stopped() || client_.document().empty()) return false;
        const bool gzip = client_.replyIsGzip();
        bytes = std::move(client_.document());
        client_.document().clear();
        // Gzip is decided by the reply headers; the inflated bytes are capped at
        // kMaxFactoryDbBytes.
        if (gzip) bytes = GunzipReply(bytes, ir::core::kMaxFactoryDbBytes);
        return !bytes.empty();
    } catch (const std::exception&) {
        bytes.clear();
        return false;
    }
}

bool ShareDownloadThread::SignedFactoryDbHashes(std::string& keysHash, std::string& remoteHash) {
    keysHash.clear();
    remoteHash.clear();
    if (setup_.UpdateBaseUrl.empty()) return false;
    // Asked without gzip: the update folder would answer in its packed form.
    client_.clear();
    // The list and its signature are read under kMaxUpdateListBytes, and the default cap is
    // restored right after.
    client_.setMaxReplyBytes(kMaxUpdateListBytes);
    const std::string listUrl = setup_.UpdateBaseUrl + std::string(kUpdateListName);
    const std::string text = FetchText(listUrl, client_);
    // The signature is fetched only when the list came.
    const std::string signature = text.empty() ? std::string() : FetchText(listUrl + ".sig", client_);
    client_.setMaxReplyBytes(HttpClient::kDefaultMaxReplyBytes);
    const auto asBytes = [](const std::string& s) {
        return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    if (text.empty() || !VerifySignatureBytes(asBytes(text), asBytes(signature), setup_.PublicKeyPem))
        return false;
    const UpdateList list(text);
    const std::string_view keysName = UpdateFileName(ir::core::kKeysDataFileName);
    const std::string_view remoteName = UpdateFileName(ir::core::kRemoteDbFileName);
    // Names are compared after UpdateFileName, ignoring ASCII case; true needs both hashes.
    for (const std::int32_t i : list.ListedEntries()) {
        const std::string listed = list.filename(i);
        const std::string_view name = UpdateFileName(listed);
        // The first entry of a name counts.
        if (keysHash.empty() && ir::base::equalsIgnoreAsciiCase(name, keysName)) keysHash = list.filehash(i);
        if (remoteHash.empty() && ir::base::equalsIgnoreAsciiCase(name, remoteName))
            remoteHash = list.filehash(i);
    }
    return !keysHash.empty() && !remoteHash.empty();
}

std::int32_t ShareDownloadThread::CurrentFactoryDbVersion() const {
    // A pair taken earlier in this run of the program is on disk but not loaded yet.
    ir::core::FactoryDb onDisk;
    // The version on disk is read, not taken from setup_.
    const bool read = onDisk.LoadRemoteDatabase(appFile(ir::core::kRemoteDbFileName), onDisk.RemoteDb) ==
                      ir::core::FactoryDbResult::Ok;
    const auto stored = static_cast<std::int32_t>(onDisk.CodeDbVersion);
    // The higher of the two: with 12 loaded and 14 on disk, the current version is 14; an
    // unreadable file leaves 12.
    return read ? std::max(setup_.CodeDbVersion, stored) : setup_.CodeDbVersion;
}

bool ShareDownloadThread::UpdateFactoryDatabase(std::int32_t announced) {
    std::string keysHash;
    std::string remoteHash;
    const bool signedList = SignedFactoryDbHashes(keysHash, remoteHash);
    if (stopped()) return false;
    if (!signedList) {
        setStatus(setup_.TextDbNotSigned);
        return false;
    }
    std::string keys;
    std::string remote;
    // Both files must download and match their signed SHA-256 hashes. The && order fetches
    // remote.db only after keysData.rif succeeded.
    const bool downloaded = DownloadDatabaseFile("keysData.rif", keys) &&
                            DownloadDatabaseFile("remote.db", remote) && Sha256Hex(keys) == keysHash &&
                            Sha256Hex(remote) == remoteHash;
    if (stopped()) return false;
    const auto asBytes = [](const std::string& s) {
        return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    // The news reply is not signed and an older signed pair is still signed: the version inside
    // the file decides, and it must be what was announced.
    std::optional<std::int32_t> version;
    // version stays empty when a download, a hash check or the parse failed.
    if (downloaded) {
        ir::core::FactoryDb offered;
        if (offered.LoadRemoteDatabaseBytes(asBytes(remote), offered.RemoteDb) ==
            ir::core::FactoryDbResult::Ok)
            version = static_cast<std::int32_t>(offered.CodeDbVersion);
    }
    // With 13 announced and 12 current, only an offered file of version 13 goes on. Version 12,
    // version 14, or 13 with 13 already current all show the "not newer" text.
    if (version && (*version != announced || *version <= CurrentFactoryDbVersion())) {
        setStatus(setup_.TextDbNotNewer);
        return false;
    }
    // A missing version also ends here, with the "kept" text.
    if (!version || ReplaceFactoryDatabase(appFile(ir::core::kKeysDataFileName), asBytes(keys),
                                           appFile(ir::core::kRemoteDbFileName),
                                           asBytes(remote)) != FactoryDbReplaceResult::Replaced) {
        setStatus(setup_.TextDbNotReplaced);
        return false;
    }
    ir::base::IniFile config = ir::core::LoadConfigIni(setup_.Web->core());
    // Records the installed version in config.ini.
    config.writeInteger("databse", "s", *version);
    config.save();
    return true;
}

void ShareDownloadThread::ownerRun() {
    std::optional<SharedCodeItems> list;
    // With the prefix, so the owner list cache records ShowAllShares.
    const bool read = ReadListReply(list, kShareListCache, true);
    result_.ShareList = list;
    // Model keys are built only from a list that was read, and only when ignore characters are
    // set.
    if (read && !setup_.SearchIgnoreChars.empty())
        result_.ShareModelKeys = ShareModelKeysOf(*list, setup_.SearchIgnoreChars);
    // A stop after the list leaves Success false.
    if (stopped()) return;

    NewsCounters counters;
    // The flags land in result_.NewsFlags for apply(); false means the news could not be had.
    const bool news = CheckServerNewInfo(*setup_.Web, client_, counters, false, result_.NewsFlags);
    if (!news) {
        setStatus(setup_.TextNoNews);
        return;
    }
    // counters.sys is the version passed on as announced. With 12 loaded and sys 13 an update is
    // tried; with sys 12 or less none is needed.
    const bool newer = setup_.CodeDbVersion < counters.sys;
    ir::base::IniFile config = ir::core::LoadConfigIni(setup_.Web->core());
    // The check date is written whether or not an update follows.
    config.writeString("updateinfo", "keysData.rif", TodayText());
    config.save();
    // A failed update leaves Success false even though the list was read.
    if (newer && !UpdateFactoryDatabase(counters.sys)) return;
    result_.Success = true;
}

void ShareDownloadThread::publicRun() {
    std::optional<SharedCodeItems> list;
    const bool read = ReadListReply(list, kShareIndexCache, false);
    result_.ShareIndexList = list;
    if (read && !setup_.SearchIgnoreChars.empty())
        result_.ShareIndexModelKeys = ShareModelKeysOf(*list, setup_.SearchIgnoreChars);
    // Public mode succeeds once the reply is 200, even when the list could not be parsed.
    result_.Success = true;
}

void ShareDownloadThread::Execute(const std::stop_token& stop) {
    // Kept for stopped() between requests; the client itself checks the token during transfers.
    stop_ = stop;
    client_.setStopToken(stop);
    setStatus(setup_.TextAsking);
    askGzip();
    std::string path;
    if (setup_.ListMode == 0) {
        if (!FetchSysDownList() || stopped()) return;
        setStatus(setup_.TextAsking);
        // The system list ran first, so the client is reset for the owner list.
        askGzip();
        // The owner list uses data=1 with the customer number.
        path = "search_list?data=1&guestid=" + std::to_string(setup_.CustomerNumber);
    } else {
        setStatus(setup_.TextAsking);
        // The public list uses data=2, without a customer number.
        path = "search_list?data=2";
    }

    // From here the finishing step comes whatever happens.
    [&] {
        if (stopped()) return;
        try {
            if (!client_.httpMethod("GET", setup_.WebServiceRoot + path)) {
                // A stop needs no error text.
                if (!stopped()) setStatus(SocketErrorText(client_.resultCode()));
                return;
            }
        } catch (const std::exception& e) {
            setStatus(e.what());
            return;
        }
        if (stopped()) return;
        if (client_.resultCode() != 200) {
            // The body of a non-200 reply is shown as the status text.
            setStatus(replyText());
            return;
        }
        try {
            if (setup_.ListMode == 0)
                ownerRun();
            else
                publicRun();
        } catch (const std::exception& e) {
            setStatus(e.what());
        }
    }();
    // Success stays false on every early return inside the lambda.
    listener_.finished(result_.Success);
}

} // namespace ir::web

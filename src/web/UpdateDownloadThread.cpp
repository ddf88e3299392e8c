/*
 * Carries out one update run on the worker thread. Execute waits out the start pause, fetches the
 * list and its detached signature through downloadList, stores AppDate, and chooses between
 * announcing a new setup program and requesting a restart. It then walks the listed entries
 * through downloadListed, which hands each acceptable one to DownloadFile. DownloadFile is the
 * single fetch path: it GETs one file, unpacks a gzip-marked container, checks the SHA-256 and
 * writes the file. Failures go through fail, which clears allOk_ and keeps the message for the
 * final status.
 */
#include "web/UpdateDownloadThread.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/AppInfo.h"
#include "core/CoreState.h"
#include "core/FileDates.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "web/UpdateCheck.h"
#include "web/UpdateCheckThread.h"
#include "web/UpdateContainer.h"
#include "web/UpdatePaths.h"
#include "web/UpdateSignature.h"
#include "web/WebState.h"

#include <span>
#include <system_error>

namespace ir::web {

namespace {
// A raw signature, or the container of one.
constexpr std::size_t kMaxSignatureReplyBytes = 4096;

// Accepts exactly 64 lowercase hex digits; UpdateList::filehash lower-cases, so uppercase digits
// in the list still pass.
bool isSha256Hex(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

} // namespace

// Copies what the run needs out of the core state on the calling thread, so the worker reads its
// own Setup afterwards.
UpdateDownloadThread::Setup UpdateDownloadThread::SetupOfRun(const WebState& web) {
    const ir::core::CoreState& core = web.core();
    Setup s;
    s.Web = &web;
    s.UpdateBaseUrl = core.UpdateBaseUrl;
    s.AppPath = core.AppPath;
    s.RunningProgram = RunningProgramPath();
    s.TextConnecting = ir::core::GetLangMessage(core, core::msg::kConnectingToServer);
    s.TextDownloading = ir::core::GetLangMessage(core, core::msg::kDownloading);
    s.TextDamaged = ir::core::GetLangMessage(core, core::msg::kDownloadDamaged);
    s.TextNewProgram = ir::core::GetLangMessage(core, core::msg::kNewProgramVersion);
    s.TextUnsignedList = ir::core::GetLangMessage(core, core::msg::kUpdateListUnsigned);
    s.TextNotSigned = ir::core::GetLangMessage(core, core::msg::kNotSignedInList);
    return s;
}

// client_ is built from setup_.Web, which works because setup_ is declared before client_ and so
// is initialized first.
UpdateDownloadThread::UpdateDownloadThread(Setup setup, UpdateListener& listener)
    : setup_(std::move(setup)), listener_(listener), client_(*setup_.Web) {
    client_.useConfiguredProxy();
    client_.setTimeoutMs(kTimeoutMs);
    client_.setKeepAlive(true);
    // The default cap is the file cap; downloadList narrows it for the list and its signature and
    // then restores it.
    client_.setMaxReplyBytes(kMaxUpdateFileBytes);
    client_.setProgress(
        [this](std::int64_t current, std::int64_t total) { listener_.progress(current, total); });
}

// abort_ is atomic so another thread may set it; stopped() then ends the file loop before the next
// file.
void UpdateDownloadThread::Abort() {
    abort_ = true;
    client_.abort();
}

// Either the dialog's Abort or the jthread's stop request counts.
bool UpdateDownloadThread::stopped() const {
    return abort_ || stop_.stop_requested();
}

void UpdateDownloadThread::setStatus(std::string text) {
    status_ = std::move(text);
    listener_.status(status_);
}

// The text is copied into lastFailure_ before being moved into the status, so Execute can show the
// last failure again after later statuses overwrote it.
void UpdateDownloadThread::fail(std::string text) {
    allOk_ = false;
    lastFailure_ = text;
    setStatus(std::move(text));
}

bool UpdateDownloadThread::DownloadFile(std::string_view listedPath, const std::filesystem::path* target,
                                        std::string* bytes, std::string_view sha256Hex) {
    // Only the last component is used for messages and the URL; the rest of the listed path
    // matters only for the target.
    const std::string fileName(UpdateFileName(listedPath));
    try {
        setStatus(setup_.TextDownloading + fileName);
        // The client is reused across requests, so the previous request's headers are cleared
        // first.
        client_.clear();
        client_.addHeader("Accept-Encoding: gzip");
        const bool done = client_.httpMethod("GET", UpdateFileUrl(setup_.UpdateBaseUrl, listedPath));
        if (!done || client_.resultCode() != 200 || client_.document().empty()) {
            fail("Get File" + fileName + ": Socket err:" + std::to_string(client_.resultCode()));
            return false;
        }
        // The body is moved out and the client's buffer cleared, so the next request starts empty.
        std::string file = std::move(client_.document());
        client_.document().clear();
        if (client_.replyHeadersContain("gzip")) {
            // maxFileBytes_ caps the announced length: the list cap, the signature size or the
            // file cap, as downloadList set it.
            file = DecodeUpdateContainer(file, maxFileBytes_);
            // A container that gives no file is a failed file, not a finished one.
            if (file.empty()) {
                fail(setup_.TextDamaged);
                return false;
            }
        }
        // With a target a hash is mandatory, because an empty sha256Hex fails isSha256Hex; with
        // neither a target nor a hash, as for the list and its signature, no hash is checked.
        if (!sha256Hex.empty() || target) {
            if (!isSha256Hex(sha256Hex) || Sha256Hex(file) != sha256Hex) {
                fail(setup_.TextNotSigned + fileName);
                return false;
            }
        }
        if (target) {
            std::error_code ec;
            // Errors are ignored here; a folder that could not be made shows up as a failed write
            // below.
            std::filesystem::create_directories(target->parent_path(), ec);
            // A link put in the target's place since its path was checked is not written through.
            if (!ir::base::writeFileAtomic(*target, file, ir::base::LinkPolicy::Refuse)) {
                fail("Save File" + fileName + ": failed");
                return false;
            }
        }
        // bytes may be null when only the written file matters, as in downloadListed.
        if (bytes) *bytes = std::move(file);
        return true;
    } catch (const std::exception& e) {
        fail(e.what());
        return false;
    }
}

bool UpdateDownloadThread::downloadList(std::string& text) {
    // The list gets the list cap both on the wire and after unpacking.
    client_.setMaxReplyBytes(kMaxUpdateListBytes);
    maxFileBytes_ = kMaxUpdateListBytes;
    bool done = DownloadFile(kUpdateListName, nullptr, &text);
    std::string signature;
    if (done) {
        client_.setMaxReplyBytes(kMaxSignatureReplyBytes);
        // The decoded signature may be no longer than an Ed25519 signature, while the reply may
        // reach 4096 bytes so that a container fits.
        maxFileBytes_ = kEd25519SignatureBytes;
        const std::string signatureName = std::string(kUpdateListName) + ".sig";
        const bool fetched = DownloadFile(signatureName, nullptr, &signature);
        const auto asBytes = [](const std::string& s) {
            return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
        };
        // Verification runs over the decoded list bytes, so the signature covers exactly what is
        // parsed.
        done = fetched && VerifySignatureBytes(asBytes(text), asBytes(signature), setup_.PublicKeyPem);
        if (!done) {
            // An unverified list is emptied so that nothing can be read from it.
            text.clear();
            fail(setup_.TextUnsignedList);
        }
    }
    // The caps are restored on every path, so later file downloads use the file cap.
    client_.setMaxReplyBytes(kMaxUpdateFileBytes);
    maxFileBytes_ = kMaxUpdateFileBytes;
    return done;
}

bool UpdateDownloadThread::downloadListed(const UpdateList& list, bool& restart) {
    try {
        // ListedEntries yields only indexes that have lines, so a huge filecount adds no
        // iterations.
        for (const std::int32_t i : list.ListedEntries()) {
            if (stopped()) break;
            // Returning false keeps Execute from posting a restart, even if one was already found.
            if (listener_.abortRequested()) return false;
            const std::string name = list.filename(i);
            // An entry with only a filedate line has an empty name and is passed over.
            if (name.empty()) continue;
            const std::optional<std::filesystem::path> target = UpdateTargetPath(setup_.AppPath, name);
            if (!target) {
                // A refused path counts as a failure, but the loop goes on with the next entry.
                fail("Refused file name: " + name);
                continue;
            }
            if (ir::core::IsUpdateExcludedFile(name) || IsUserOwnedFile(name)) continue;
            // The running program is replaced by the updater program once it has ended.
            if (ir::base::equalsIgnoreAsciiCase(name, kProgramFileName) ||
                IsRunningProgram(name, *target, setup_.RunningProgram)) {
                // The program file is not downloaded; restart lets the updater replace it after
                // the dialog closes.
                restart = true;
                continue;
            }
            // Entries whose listed date is not newer than the local copy are left alone.
            if (!ir::core::RemoteDateIsNewer(setup_.Web->core(), name, list.filedate(i))) continue;
            const std::string hash = list.filehash(i);
            // A missing or malformed hash refuses the entry without fetching it.
            if (!isSha256Hex(hash)) {
                fail(setup_.TextNotSigned + std::string(UpdateFileName(name)));
                continue;
            }
            // The result is not checked because DownloadFile has already recorded any failure
            // through fail.
            DownloadFile(name, &*target, nullptr, hash);
        }
    } catch (const std::exception&) {
        // The loop just ends.
    }
    // True even after per-file failures; only the dialog's Abort returns false.
    return true;
}

void UpdateDownloadThread::Execute(const std::stop_token& stop) {
    // The token is kept for stopped() and is handed to the client too.
    stop_ = stop;
    client_.setStopToken(stop);
    allOk_ = true;
    bool newProgram = false;
    try {
        setStatus(setup_.TextConnecting);
        std::string text;
        // A stop during the start pause ends the run as failed before anything is fetched.
        if (!SleepUnlessStopped(stop, setup_.StartPause)) {
            allOk_ = false;
        } else if (downloadList(text)) {
            const UpdateList list(text);
            // AppDate is stored only when softid parses as an integer.
            if (list.softidIsInteger()) ir::core::WriteAppInfo(setup_.Web->core(), "AppDate", list.AppDate());
            bool restart = false;
            // With softid 26 and last_setupid 26 the run shows the new-program notice; with softid
            // 26 and last_setupid 25 it asks for the updater; with softid 25 or lower it does
            // neither.
            if (list.softid() > kProgramSoftId) {
                // A new setup program is for the user to install; it is never fetched or run here.
                if (list.last_setupid() > kProgramSoftId) {
                    newProgram = true;
                    setStatus(setup_.TextNewProgram);
                } else {
                    restart = true;
                }
            }
            // The restart is posted only when the run was not stopped and the loop was not aborted
            // by the dialog.
            if (!stopped() && downloadListed(list, restart) && restart) listener_.updateRestart();
        }
    } catch (const std::exception& e) {
        fail(e.what());
    }
    // The status the dialog stays open on.
    if (newProgram)
        setStatus(setup_.TextNewProgram);
    else if (!allOk_ && !lastFailure_.empty())
        setStatus(lastFailure_);
    // A new program version counts as unsuccessful, so the dialog stays open on its notice.
    listener_.finished(allOk_ && !newProgram);
}

} // namespace ir::web

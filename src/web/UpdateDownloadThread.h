#pragma once
// One update run, as the update dialog runs it on its thread: reads the update list, downloads
// every listed file that is newer than the program folder's copy, and says whether the updater
// program must run afterwards (the running program file itself is never overwritten).
//
// Files are fetched by file name from UpdateBaseUrl with "Accept-Encoding: gzip"; a reply whose
// headers say "gzip" is an UpdateContainer, any other is the file as it stands. The list comes
// with up.txt.sig, the detached Ed25519 signature of its bytes by the release key (as for the
// updater, UpdateSignature.h); a list whose signature does not verify is not used at all, so the
// address the list comes from, plain HTTP included, is not trusted for anything. Each listed file
// is written only when its bytes have the SHA-256 the signed list gives for it (filehash<i>); an
// entry without one is refused unfetched. Every file is written to a temporary file beside its
// target and renamed over it once it is whole and checked. Listed paths that could leave the
// program folder are refused (UpdatePaths.h), and count as failed files. The user's own files
// (IsUserOwnedFile) are passed over, however the list is signed. A newer setup program is never fetched or
// started here: the run says that a new version of the program exists and stays open on that.
//
// Status texts, progress, the restart request and the end of the run go to a listener, called on
// the thread.

#include "web/HttpClient.h"
#include "web/UpdateContainer.h"
#include "web/UpdateList.h"
#include "web/UpdateSignature.h"
#include "web/WebState.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

namespace ir::web {

class UpdateListener {
  public:
    virtual ~UpdateListener() = default;
    virtual void status(const std::string& text) = 0;
    virtual void progress(std::int64_t currentBytes, std::int64_t totalBytes) = 0;
    // The updater program must run once the dialog has closed.
    virtual void updateRestart() = 0;
    // The finishing step, also after a failure: success closes the dialog (UpdateDone with
    // nothing to do); otherwise it stays open on the last status until the user presses its button.
    virtual void finished(bool success) = 0;
    // The dialog's Abort: the file loop stops before the next file, without a restart request.
    virtual bool abortRequested() const = 0;
};

class UpdateDownloadThread {
  public:
    static constexpr int kTimeoutMs = 60000;
    // The program's own name in the list; it stands for the running program.
    static constexpr std::string_view kProgramFileName = "nuvasto.exe";

    // Everything the run needs from the run state, taken on the GUI thread.
    struct Setup {
        // The web state the run was set up from (CA file, config.ini, file dates, AppInfo.ini);
        // it outlives the run.
        const WebState* Web = nullptr;
        std::string UpdateBaseUrl;
        std::filesystem::path AppPath;
        // The key the update list must be signed with (Ed25519, PEM).
        std::string PublicKeyPem{kUpdatePublicKeyPem};
        // The running executable; a listed entry naming it asks for the updater instead.
        std::filesystem::path RunningProgram;
        // Language texts 143 (asking), 147 (before a file name), 31 (damaged container), 210
        // (a new version of the program exists), 300 (the list's signature fails) and 301 (before
        // the name of a file that does not match its signed hash).
        std::string TextConnecting;
        std::string TextDownloading;
        std::string TextDamaged;
        std::string TextNewProgram;
        std::string TextUnsignedList;
        std::string TextNotSigned;
        // The pause after the first status, before the list is asked for.
        std::chrono::milliseconds StartPause{1000};
    };
    static Setup SetupOfRun(const WebState& web);

    // The client gets the proxy of config.ini, 60 s, keep-alive on and the progress callback.
    UpdateDownloadThread(Setup setup, UpdateListener& listener);

    void Execute(const std::stop_token& stop);
    // Sets the abort flag and ends the running transfer; from any thread.
    void Abort();

    // Fetches the listed path's file name; the file (decoded when packed) in bytes. With a
    // target the file is written there, and only when its SHA-256 is sha256Hex. False, with the
    // status saying why, when the request failed, the reply was empty or damaged, the hash does
    // not match (or none was given for a target), or the file could not be written.
    bool DownloadFile(std::string_view listedPath, const std::filesystem::path* target, std::string* bytes,
                      std::string_view sha256Hex = {});

    bool AllOk() const { return allOk_; }
    const std::string& statusText() const { return status_; }

  private:
    bool stopped() const;
    void setStatus(std::string text);
    // A failed file: AllOk false, and its status kept for the end of the run.
    void fail(std::string text);
    // The update list, with the smaller cap of a list, and only when its signature verifies.
    bool downloadList(std::string& text);
    // Step 5: the listed files; whether the restart request may be posted.
    bool downloadListed(const UpdateList& list, bool& restart);

    Setup setup_;
    UpdateListener& listener_;
    HttpClient client_;
    std::size_t maxFileBytes_ = kMaxUpdateFileBytes;
    std::stop_token stop_;
    std::atomic<bool> abort_{false};
    bool allOk_ = true;
    std::string status_;
    std::string lastFailure_;
};

} // namespace ir::web

#pragma once
// The update check of every program start, owned by the main window: Start() runs one
// UpdateCheckThread; its result arrives on the GUI thread through OnUpdateChecked (kNothingNewer,
// kNewSetupOrUpdater or kNewerFiles of UpdateCheck.h), but only once QueryInactive says the main
// window is the active one.
//
// Destroying the component aborts the request, stops the thread and waits for it; from then on
// the event never fires. The thread's question to the main window is answered on the GUI thread
// by a queued call, and its wait for the answer ends on the stop, so destroying the component
// while the thread waits for an answer cannot deadlock.

#include "web/UpdateCheckThread.h"

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ir::web {

class AutoUpdater : public QObject, private UpdateCheckThread::Owner {
    Q_OBJECT
  public:
    // Lives in the owner's thread (the GUI thread); web outlives it.
    explicit AutoUpdater(const WebState& web, QObject* owner = nullptr);
    ~AutoUpdater() override;

    // Runs the check (a check still running is stopped first).
    void Start();

    // Set once destruction has begun.
    bool Destroying = false;
    // The result, on the GUI thread. The handler may delete the component: nothing of it is
    // touched after the handler returns.
    std::function<void(std::uint8_t result)> OnUpdateChecked;
    // The main window's answer to "are you inactive?", asked on the GUI thread; unset counts as
    // active.
    std::function<bool()> QueryInactive;

    // The wait before the list is read (6 s); tests shorten it.
    void setStartDelay(std::chrono::milliseconds delay) { startDelay_ = delay; }
    // The key the list must be signed with, instead of the release key.
    void setPublicKey(std::string publicKeyPem) { publicKeyPem_ = std::move(publicKeyPem); }

  private:
    std::optional<bool> AskOwnerInactive(const std::stop_token& stop) override;
    void HandOverResult(std::uint8_t result) override;
    void stopThread();

    const WebState& web_;
    std::chrono::milliseconds startDelay_ = UpdateCheckThread::kStartDelay;
    std::string publicKeyPem_{kUpdatePublicKeyPem};
    std::unique_ptr<UpdateCheckThread> thread_;
};

} // namespace ir::web

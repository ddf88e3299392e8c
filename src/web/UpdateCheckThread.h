#pragma once
// The background update check of a program start: waits 6 s (in 30 ms steps, so a stop ends the
// wait at once), reads the update list, waits while the owner window is not the active one, and
// hands the result to the owner. A stop at any point ends the thread without a result.

#include "web/HttpClient.h"
#include "web/UpdateList.h"
#include "web/UpdateSignature.h"
#include "web/WebState.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace ir::web {

class UpdateCheckThread {
  public:
    static constexpr std::chrono::milliseconds kStartDelay{6000};
    static constexpr std::chrono::milliseconds kDelayStep{30};
    static constexpr std::chrono::milliseconds kInactivePoll{500};
    static constexpr int kTimeoutMs = 15000;

    // How the thread reaches its owner; both are called on the thread.
    class Owner {
      public:
        virtual ~Owner() = default;
        // Asks the owner window on its own thread whether it is inactive and waits for the
        // answer; nothing when stop is requested first.
        virtual std::optional<bool> AskOwnerInactive(const std::stop_token& stop) = 0;
        // Hands the result over; returns at once.
        virtual void HandOverResult(std::uint8_t result) = 0;
    };

    // The client gets the proxy of config.ini, 15 s and keep-alive off; the check reads web's
    // UpdateBaseUrl of now and its core settings' file dates. web outlives the thread.
    // The list must be signed with publicKeyPem.
    UpdateCheckThread(Owner& owner, const WebState& web, std::chrono::milliseconds startDelay = kStartDelay,
                      std::string publicKeyPem = std::string(kUpdatePublicKeyPem));
    // Abort, Terminate, WaitFor.
    ~UpdateCheckThread();
    UpdateCheckThread(const UpdateCheckThread&) = delete;
    UpdateCheckThread& operator=(const UpdateCheckThread&) = delete;

    void Resume();
    // Ends the running transfer; from any thread.
    void Abort() { client_.abort(); }
    void Terminate() { thread_.request_stop(); }
    void WaitFor();

    // After WaitFor: the check's result and the list it read.
    std::uint8_t result() const { return result_; }
    const UpdateList& list() const { return list_; }

  private:
    void Execute(const std::stop_token& stop);

    Owner& owner_;
    const WebState& web_;
    const std::string updateBaseUrl_;
    const std::string publicKeyPem_;
    const std::chrono::milliseconds startDelay_;
    HttpClient client_;
    UpdateList list_;
    std::uint8_t result_ = 0;
    std::jthread thread_;
};

// Sleeps for duration unless stop is requested first; false when it was.
bool SleepUnlessStopped(const std::stop_token& stop, std::chrono::milliseconds duration);

} // namespace ir::web

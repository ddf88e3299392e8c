#pragma once
// The headless side of the transfer dialog: runs one programming thread at a time and hands its
// reports to the GUI thread as values through a poster (the dialog posts them as queued calls).
// The thread's waits (question, box, model load) end when the GUI answers or when Stop is
// called, so stopping from the GUI thread never waits on the GUI thread itself.

#include "device/transfer/TransferHost.h"
#include "device/transfer/TransferJob.h"
#include "device/transfer/TransferRequest.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ir::device {

class TransferController : public TransferHost {
  public:
    // Runs a call on the GUI thread later (never inline from the worker).
    using Poster = std::function<void(std::function<void()>)>;

    // Called on the GUI thread.
    struct Events {
        std::function<void(const std::string& text)> status;
        std::function<void(bool good, const ByteArray& badBytes)> reply;
        std::function<void(std::int32_t position, std::int32_t maximum)> progress;
        std::function<void(std::int32_t value, const ByteArray& bytes, bool stoppedWhilePreparing)> result;
        // The GUI shows the box, then calls MessageClosed.
        std::function<void(const std::string& text)> message;
        // The GUI asks, then calls Answer.
        std::function<void(const std::string& text)> question;
        // The GUI loads the model, then calls ModelLoaded (or Stop).
        std::function<void(std::int32_t modelId)> loadModel;
    };

    TransferController(ProgrammerLink& link, TransferState& pub, Poster poster);
    ~TransferController() override;

    void SetEvents(Events events) { events_ = std::move(events); }
    ProgrammerLink& Link() { return link_; }

    // Stops a running transfer first.
    void Start(TransferSettings settings, TransferRequest request);
    // Stops and joins the thread; events it posted before are dropped.
    void Stop();
    bool Running() const { return thread_ != nullptr; }

    void Answer(bool yes);
    void MessageClosed();
    void ModelLoaded(const TransferModelFacts& facts);

    // TransferHost, called on the programming thread.
    void Status(const std::string& text) override;
    void Reply(bool good, const ByteArray& badBytes) override;
    void Progress(std::int32_t position, std::int32_t maximum) override;
    void Result(std::int32_t value, const ByteArray& bytes, bool stoppedWhilePreparing) override;
    void ShowMessage(const std::string& text, std::stop_token stop) override;
    bool Ask(const std::string& text, std::stop_token stop) override;
    bool LoadModel(std::int32_t modelId, TransferModelFacts& facts, std::stop_token stop) override;

  private:
    // Posts call for the current transfer; it is dropped when another transfer started meanwhile.
    void Post(std::function<void(Events&)> call);
    // Waits for the GUI's answer; nullopt when stopped.
    template <typename T> std::optional<T> WaitAnswer(std::optional<T>& slot, std::stop_token& stop);

    ProgrammerLink& link_;
    TransferState& pub_;
    Poster poster_;
    Events events_;
    std::shared_ptr<std::uint64_t> generation_;
    std::unique_ptr<TransferJob> thread_;

    std::mutex mutex_;
    std::condition_variable_any answered_;
    std::optional<bool> answer_;
    std::optional<bool> messageClosed_;
    std::optional<TransferModelFacts> facts_;
};

} // namespace ir::device

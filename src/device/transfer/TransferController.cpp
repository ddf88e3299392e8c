/*
 * Bridges the worker thread of one TransferJob and the GUI thread: worker reports become closures
 * handed to the poster, and the three blocking waits read answer slots that the GUI fills under a
 * mutex and signals through a condition variable. A shared generation counter, bumped after each
 * stop, lets closures queued by an earlier job see that they are stale and do nothing. Start stops
 * the previous job and clears leftover answers before launching the next.
 */
#include "device/transfer/TransferController.h"

#include <utility>

namespace ir::device {

TransferController::TransferController(ProgrammerLink& link, TransferState& pub, Poster poster)
    : link_(link), pub_(pub), poster_(std::move(poster)), generation_(std::make_shared<std::uint64_t>(0)) {}

TransferController::~TransferController() {
    Stop();
}

void TransferController::Start(TransferSettings settings, TransferRequest request) {
    Stop();
    {
        std::lock_guard lock(mutex_);
        // Cleared under the lock so an answer meant for the previous job cannot satisfy the new
        // job's first wait.
        answer_.reset();
        messageClosed_.reset();
        facts_.reset();
    }
    thread_ = std::make_unique<TransferJob>(link_, *this, pub_, std::move(settings), std::move(request));
    thread_->Start();
}

void TransferController::Stop() {
    if (!thread_) return;
    thread_->Stop(); // its waits here end on the stop request
    thread_.reset();
    // Bumped only after the join, so every closure the old thread could still have posted carries
    // the old number.
    ++*generation_;
}

void TransferController::Post(std::function<void(Events&)> call) {
    if (!poster_) return;
    const std::uint64_t posted = *generation_;
    // Once the controller is gone, lock fails and the closure skips the call instead of using
    // this.
    std::weak_ptr<std::uint64_t> generation = generation_;
    poster_([this, generation, posted, call = std::move(call)] {
        const auto current = generation.lock();
        if (current && *current == posted) call(events_);
    });
}

template <typename T>
std::optional<T> TransferController::WaitAnswer(std::optional<T>& slot, std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    // Returns when the slot holds a value or a stop is requested; the exchange empties the slot so
    // each answer is used once.
    answered_.wait(lock, stop, [&] { return slot.has_value(); });
    if (!slot) return std::nullopt;
    return std::exchange(slot, std::nullopt);
}

void TransferController::Answer(bool yes) {
    {
        std::lock_guard lock(mutex_);
        answer_ = yes;
    }
    answered_.notify_all();
}

void TransferController::MessageClosed() {
    {
        std::lock_guard lock(mutex_);
        messageClosed_ = true;
    }
    answered_.notify_all();
}

void TransferController::ModelLoaded(const TransferModelFacts& facts) {
    {
        std::lock_guard lock(mutex_);
        facts_ = facts;
    }
    answered_.notify_all();
}

void TransferController::Status(const std::string& text) {
    Post([text](Events& e) {
        if (e.status) e.status(text);
    });
}

void TransferController::Reply(bool good, const ByteArray& badBytes) {
    Post([good, badBytes](Events& e) {
        if (e.reply) e.reply(good, badBytes);
    });
}

void TransferController::Progress(std::int32_t position, std::int32_t maximum) {
    Post([position, maximum](Events& e) {
        if (e.progress) e.progress(position, maximum);
    });
}

void TransferController::Result(std::int32_t value, const ByteArray& bytes, bool stoppedWhilePreparing) {
    Post([value, bytes, stoppedWhilePreparing](Events& e) {
        if (e.result) e.result(value, bytes, stoppedWhilePreparing);
    });
}

void TransferController::ShowMessage(const std::string& text, std::stop_token stop) {
    Post([this, text](Events& e) {
        if (e.message) {
            e.message(text);
        } else {
            // With no message handler the box counts as closed at once, so the worker does not
            // wait until a stop.
            MessageClosed();
        }
    });
    WaitAnswer(messageClosed_, stop);
}

bool TransferController::Ask(const std::string& text, std::stop_token stop) {
    Post([this, text](Events& e) {
        if (e.question) {
            e.question(text);
        } else {
            Answer(false);
        }
    });
    // A stop leaves the slot empty, which value_or turns into No.
    return WaitAnswer(answer_, stop).value_or(false);
}

bool TransferController::LoadModel(std::int32_t modelId, TransferModelFacts& facts, std::stop_token stop) {
    Post([modelId](Events& e) {
        if (e.loadModel) e.loadModel(modelId);
    });
    const auto loaded = WaitAnswer(facts_, stop);
    if (!loaded) return false;
    facts = *loaded;
    return true;
}

} // namespace ir::device

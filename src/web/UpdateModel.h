#pragma once
// What the update dialog shows and does, without widgets: it runs one UpdateDownloadThread on a
// thread of its own, turns its status, progress, restart request and end into signals on the GUI
// thread, and keeps the dialog's UpdateResult.
//
// UpdateResult: 0 nothing to do, 1 the setup program was started (never on this platform),
// 2 the updater program must run once the dialog has closed.

#include "web/UpdateDownloadThread.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace ir::web {

class UpdateModel : public QObject {
    Q_OBJECT
  public:
    static constexpr std::int32_t kNothingToDo = 0;
    static constexpr std::int32_t kSetupStarted = 1;
    static constexpr std::int32_t kRunUpdater = 2;

    explicit UpdateModel(QObject* parent = nullptr);
    ~UpdateModel() override;
    // The button's caption after a failed run (language text 42).
    static QString failedButtonCaption(const core::CoreState& core);

    // Starts a run (an older one is stopped first). setup: UpdateDownloadThread::SetupOfRun(web).
    void start(UpdateDownloadThread::Setup setup);
    // The user's Abort: the file loop stops before the next file.
    void requestAbort() { abortRequested_ = true; }
    bool AbortRequested() const { return abortRequested_; }
    // Aborts the transfer, stops and waits for the run.
    void stop();

    std::int32_t UpdateResult() const { return updateResult_; }
    // The download ended: UpdateResult becomes result (0 does not replace a 2), then the dialog
    // closes.
    void UpdateDone(std::int32_t result);
    // The updater program must run once the dialog has closed.
    void UpdateRestart() { updateResult_ = kRunUpdater; }

    // The last status text (GUI thread).
    const QString& status() const { return status_; }

  signals:
    void statusChanged(const QString& text);
    // (bytes so far, total bytes; 0 when unknown)
    void progressChanged(qint64 currentBytes, qint64 totalBytes);
    // The finishing step: success hides the button and closes the dialog right after (through
    // closeRequested); failure keeps it open with the button captioned failedButtonCaption().
    void finished(bool success);
    void closeRequested();

  private:
    class Relay;
    void onFinished(bool success);
    void endRun();

    QString status_;
    std::atomic<bool> abortRequested_{false};
    std::int32_t updateResult_ = kNothingToDo;
    // Child of this model; one per run, so signals of an ended run never reach a later one.
    Relay* relay_ = nullptr;
    std::unique_ptr<UpdateDownloadThread> run_;
    std::jthread thread_;
};

} // namespace ir::web

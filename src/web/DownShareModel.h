#pragma once
// What the share-download dialog shows and does, without widgets: it runs one
// ShareDownloadThread on a thread of its own, turns its status, progress and end into signals
// on the GUI thread, and once the thread has ended puts what it read into the run's lists.

#include "web/ShareDownloadThread.h"

#include <QObject>
#include <QString>
#include <memory>
#include <thread>

namespace ir::web {

class DownShareModel : public QObject {
    Q_OBJECT
  public:
    // Runs are set up from web and what they read goes back into it; web outlives the model.
    explicit DownShareModel(WebState& web, QObject* parent = nullptr);
    ~DownShareModel() override;
    // The status before the run starts (language text 71).
    QString initialStatus() const;
    // The button's caption after a failed run (language text 42).
    QString failedButtonCaption() const;

    // Starts a run (an older one is stopped first). listMode 0: owner list with download counts,
    // news and database files; 1: public list.
    void start(std::uint8_t listMode);
    // The user's Abort: the run's abort flag and its transfer.
    void abort();
    // Aborts, stops and waits for the run; what it read goes to the run's lists.
    void stop();

    // The last status text (GUI thread).
    const QString& status() const { return status_; }

  signals:
    void statusChanged(const QString& text);
    // (bytes so far, total bytes; 0 when unknown)
    void progressChanged(qint64 doneBytes, qint64 totalBytes);
    // The finishing step; the lists are already in place.
    void finished(bool success);

  private:
    class Relay;
    void onFinished(bool success);
    // Waits for the thread and applies what the run read.
    void endRun();

    WebState& web_;
    QString status_;
    // Child of this model; one per run, so signals of an ended run never reach a later one.
    Relay* relay_ = nullptr;
    std::unique_ptr<ShareDownloadThread> run_;
    std::jthread thread_;
};

} // namespace ir::web

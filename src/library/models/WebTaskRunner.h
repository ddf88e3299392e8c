#pragma once
// Runs the chooser's web requests off the GUI thread: the work runs on a background job and hands
// back what to apply, which runs on the GUI thread unless the request was cancelled meanwhile
// (the chooser closed, or another request replaced it). A cancelled request finishes in the
// background and its answer is dropped.

#include "web/BackgroundJobs.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>

namespace ir::library {

class WebTaskRunner : public QObject {
    Q_OBJECT
  public:
    // Runs on the worker; returns what to do with the answer on the GUI thread.
    using Work = std::function<std::function<void()>(std::stop_token)>;

    // The work runs among jobs, which outlive the runner.
    explicit WebTaskRunner(web::BackgroundJobs& jobs, QObject* parent = nullptr);
    ~WebTaskRunner() override;

    void run(Work work);
    void cancel();
    bool busy() const { return busy_; }

  signals:
    void busyChanged(bool busy);

  private:
    web::BackgroundJobs& jobs_;
    std::shared_ptr<std::atomic<bool>> live_;
    bool busy_ = false;
};

} // namespace ir::library

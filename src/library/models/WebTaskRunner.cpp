/*
 * Runs one background web job at a time and applies its result on the GUI thread. run cancels any
 * earlier job and shares a fresh live flag with the new one. The posted result is applied only
 * while that flag holds and the runner still exists.
 */
#include "library/models/WebTaskRunner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <utility>

namespace ir::library {

WebTaskRunner::WebTaskRunner(web::BackgroundJobs& jobs, QObject* parent) : QObject(parent), jobs_(jobs) {}

WebTaskRunner::~WebTaskRunner() {
    if (live_) *live_ = false;
}

void WebTaskRunner::cancel() {
    if (live_) *live_ = false;
    // The old job keeps its own copy of the flag, now false, so its result is dropped when it
    // arrives.
    live_.reset();
    if (busy_) {
        busy_ = false;
        emit busyChanged(false);
    }
}

void WebTaskRunner::run(Work work) {
    cancel();
    auto live = std::make_shared<std::atomic<bool>>(true);
    live_ = live;
    busy_ = true;
    emit busyChanged(true);
    QPointer<WebTaskRunner> self(this);
    jobs_.start([work = std::move(work), live, self](std::stop_token stop) {
        // The work runs on the job thread with the stop token and returns the step to run on the
        // GUI thread; an empty step is skipped.
        std::function<void()> apply = work(std::move(stop));
        // Posted to the application object, which outlives the runner; the flag is read on the
        // GUI thread, where it is cleared.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [apply = std::move(apply), live, self] {
                if (!*live || self.isNull()) return;
                self->busy_ = false;
                self->live_.reset();
                emit self->busyChanged(false);
                if (apply) apply();
            },
            Qt::QueuedConnection);
    });
}

} // namespace ir::library

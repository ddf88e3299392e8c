#include "web/UpdateModel.h"

#include "core/CoreState.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"

#include <QCoreApplication>

namespace ir::web {

// Called on the run's thread; queued signals carry the values to the GUI thread.
class UpdateModel::Relay : public QObject, public UpdateListener {
    Q_OBJECT
  public:
    explicit Relay(const std::atomic<bool>& abortRequested) : abortRequested_(abortRequested) {}

    void status(const std::string& text) override { emit statusText(QString::fromStdString(text)); }
    void progress(std::int64_t current, std::int64_t total) override { emit progressBytes(current, total); }
    void updateRestart() override { emit restart(); }
    void finished(bool success) override { emit runFinished(success); }
    bool abortRequested() const override { return abortRequested_; }

  signals:
    void statusText(const QString& text);
    void progressBytes(qint64 current, qint64 total);
    void restart();
    void runFinished(bool success);

  private:
    const std::atomic<bool>& abortRequested_;
};

UpdateModel::UpdateModel(QObject* parent) : QObject(parent) {}

UpdateModel::~UpdateModel() {
    stop();
}

QString UpdateModel::failedButtonCaption(const ir::core::CoreState& core) {
    return QString::fromStdString(ir::core::GetLangMessage(core, core::msg::kButtonClose));
}

void UpdateModel::start(UpdateDownloadThread::Setup setup) {
    stop();
    relay_ = new Relay(abortRequested_);
    relay_->setParent(this);
    // The relay is the receiving context: its queued signals die with it.
    connect(relay_, &Relay::statusText, relay_, [this](const QString& text) {
        status_ = text;
        emit statusChanged(text);
    });
    connect(relay_, &Relay::progressBytes, relay_,
            [this](qint64 current, qint64 total) { emit progressChanged(current, total); });
    connect(relay_, &Relay::restart, relay_, [this] { UpdateRestart(); });
    connect(relay_, &Relay::runFinished, relay_, [this](bool success) { onFinished(success); });
    run_ = std::make_unique<UpdateDownloadThread>(std::move(setup), *relay_);
    thread_ = std::jthread([run = run_.get()](const std::stop_token& stop) { run->Execute(stop); });
}

void UpdateModel::endRun() {
    if (!run_) return;
    if (thread_.joinable()) thread_.join();
    run_.reset();
    // Whatever the ended run still had on its way is dropped. This may be inside one of the
    // relay's own slots, so it goes once control is back in the event loop.
    QCoreApplication::removePostedEvents(relay_);
    relay_->deleteLater();
    relay_ = nullptr;
}

void UpdateModel::stop() {
    if (!run_) return;
    run_->Abort();
    thread_.request_stop();
    endRun();
}

void UpdateModel::UpdateDone(std::int32_t result) {
    if (result != kNothingToDo || updateResult_ != kRunUpdater) updateResult_ = result;
    emit closeRequested();
}

void UpdateModel::onFinished(bool success) {
    // The finishing step is the run's last act: the thread is about to end.
    endRun();
    emit finished(success);
    // Posted, so that the dialog closes from the event loop and not inside the run's last call.
    if (success)
        QMetaObject::invokeMethod(
            this, [this] { UpdateDone(kNothingToDo); }, Qt::QueuedConnection);
}

} // namespace ir::web

#include "UpdateModel.moc"

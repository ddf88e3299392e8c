#include "web/DownShareModel.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "web/WebState.h"

#include <QCoreApplication>

namespace ir::web {

// Called on the run's thread; queued signals carry the values to the GUI thread.
class DownShareModel::Relay : public QObject, public DownShareListener {
    Q_OBJECT
  public:
    void status(const std::string& text) override { emit statusText(QString::fromStdString(text)); }
    void progress(std::int64_t done, std::int64_t total) override { emit progressBytes(done, total); }
    void finished(bool success) override { emit runFinished(success); }

  signals:
    void statusText(const QString& text);
    void progressBytes(qint64 done, qint64 total);
    void runFinished(bool success);
};

DownShareModel::DownShareModel(WebState& web, QObject* parent)
    : QObject(parent), web_(web), status_(initialStatus()) {}

DownShareModel::~DownShareModel() {
    stop();
}

QString DownShareModel::initialStatus() const {
    return QString::fromStdString(ir::core::GetLangMessage(web_.core(), core::msg::kConnectingWait));
}

QString DownShareModel::failedButtonCaption() const {
    return QString::fromStdString(ir::core::GetLangMessage(web_.core(), core::msg::kButtonClose));
}

void DownShareModel::start(std::uint8_t listMode) {
    stop();
    relay_ = new Relay;
    relay_->setParent(this);
    // The relay is the receiving context: its queued signals die with it.
    connect(relay_, &Relay::statusText, relay_, [this](const QString& text) {
        status_ = text;
        emit statusChanged(text);
    });
    connect(relay_, &Relay::progressBytes, relay_,
            [this](qint64 done, qint64 total) { emit progressChanged(done, total); });
    connect(relay_, &Relay::runFinished, relay_, [this](bool success) { onFinished(success); });
    run_ = std::make_unique<ShareDownloadThread>(ShareDownloadThread::SetupOfRun(web_, listMode), *relay_);
    thread_ = std::jthread([run = run_.get()](const std::stop_token& stop) { run->Execute(stop); });
}

void DownShareModel::abort() {
    if (run_) run_->Abort();
}

void DownShareModel::endRun() {
    if (!run_) return;
    if (thread_.joinable()) thread_.join();
    run_->result().apply(web_);
    run_.reset();
    // Whatever the ended run still had on its way is dropped. This may be inside one of the
    // relay's own slots, so it goes once control is back in the event loop.
    QCoreApplication::removePostedEvents(relay_);
    relay_->deleteLater();
    relay_ = nullptr;
}

void DownShareModel::stop() {
    if (!run_) return;
    run_->Abort();
    thread_.request_stop();
    endRun();
}

void DownShareModel::onFinished(bool success) {
    // The finishing step is the run's last act: the thread is about to end.
    endRun();
    emit finished(success);
}

} // namespace ir::web

#include "DownShareModel.moc"

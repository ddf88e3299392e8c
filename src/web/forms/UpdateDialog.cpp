#include "web/forms/UpdateDialog.h"

#include "core/forms/FormTranslator.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace ir::web::forms {

UpdateDialog::UpdateDialog(const WebState& web, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      web_(web), core_(web.core()) {
    setObjectName("frmUpdate");
    setWindowTitle("Update data");
    setModal(true);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::StyledPanel);
    Label1 = new QLabel("Please wait...", Bevel1);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Gauge_process = new QProgressBar(Bevel1);
    Gauge_process->setObjectName("Gauge_process");
    Gauge_process->setRange(0, 100);
    Gauge_process->setValue(0);
    Gauge_process->hide();
    auto* inner = new QVBoxLayout(Bevel1);
    inner->addWidget(Label1);
    inner->addWidget(Gauge_process);

    BitBtn1 = new QPushButton("&Abort", this);
    BitBtn1->setObjectName("BitBtn1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Bevel1);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    resize(380, 120);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);

    ir::core::forms::translateForm(this, core_);

    model_ = new UpdateModel(this);
    connect(Timer1, &QTimer::timeout, this, &UpdateDialog::Timer1Timer);
    connect(BitBtn1, &QPushButton::clicked, this, &UpdateDialog::BitBtn1Click);
    connect(model_, &UpdateModel::statusChanged, Label1, &QLabel::setText);
    connect(model_, &UpdateModel::progressChanged, this, &UpdateDialog::ShowProgress);
    connect(model_, &UpdateModel::finished, this, &UpdateDialog::RunFinished);
    connect(model_, &UpdateModel::closeRequested, this, &QDialog::accept);
}

UpdateDialog::~UpdateDialog() {
    Timer1->stop();
    model_->stop();
}

void UpdateDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!Timer1->isActive()) Timer1->start();
}

void UpdateDialog::Timer1Timer() {
    Timer1->stop();
    UpdateDownloadThread::Setup setup = UpdateDownloadThread::SetupOfRun(web_);
    if (publicKeyPem_) setup.PublicKeyPem = *publicKeyPem_;
    model_->start(std::move(setup));
}

void UpdateDialog::BitBtn1Click() {
    model_->requestAbort();
    done(kResultAbort);
}

void UpdateDialog::reject() {
    // Escape works as the button does, while it is there.
    if (BitBtn1->isVisible()) BitBtn1Click();
}

void UpdateDialog::RunFinished(bool success) {
    if (success)
        BitBtn1->hide();
    else
        BitBtn1->setText(UpdateModel::failedButtonCaption(core_));
}

void UpdateDialog::ShowProgress(qint64 currentBytes, qint64 totalBytes) {
    const auto clamp = [](qint64 v) { return static_cast<int>(std::clamp<qint64>(v, 0, INT_MAX)); };
    if (totalBytes > 0 && clamp(totalBytes) != Gauge_process->maximum())
        Gauge_process->setMaximum(clamp(totalBytes));
    Gauge_process->setValue(std::min(clamp(currentBytes), Gauge_process->maximum()));
}

} // namespace ir::web::forms

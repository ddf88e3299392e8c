#include "core/forms/SplashWindow.h"

#include "core/SplashPicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace ir::core::forms {

SplashWindow::SplashWindow(const CoreState& core, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), core_(core) {
    setObjectName(QStringLiteral("FrmLogin"));
    imglogin = new QLabel(this);
    imglogin->setObjectName(QStringLiteral("imglogin"));
    imglogin->setScaledContents(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imglogin);
    resize(kSplashDesignWidth, kSplashDesignHeight);
}

void SplashWindow::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void SplashWindow::FormShow() {
    const std::filesystem::path path = SplashPicturePath(core_);
    QImage picture;
    if (!path.empty() && picture.load(QString::fromStdString(path.string()), "JPG")) {
        resize(picture.size());
        imglogin->setPixmap(QPixmap::fromImage(picture));
    }
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace ir::core::forms

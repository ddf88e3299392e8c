/*
 * Shows the splash picture in a borderless splash window. The constructor sets up a label that
 * fills the window at the design size. Each showEvent rereads the picture from SplashPicturePath,
 * resizes the window to it and centres the window.
 */
#include "core/forms/SplashWindow.h"

#include "base/FileIo.h"
#include "core/SplashPicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace ir::core::forms {

namespace {
// Largest picture file read: 32 << 20 = 33,554,432 bytes.
constexpr std::size_t kMaxSplashBytes = 32u << 20;
} // namespace

SplashWindow::SplashWindow(const CoreState& core, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), core_(core) {
    setObjectName(QStringLiteral("FrmLogin"));
    pictureLabel_ = new QLabel(this);
    pictureLabel_->setObjectName(QStringLiteral("imglogin"));
    pictureLabel_->setScaledContents(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pictureLabel_);
    resize(kSplashDesignWidth, kSplashDesignHeight);
}

void SplashWindow::showEvent(QShowEvent* event) {
    showPicture();
    QWidget::showEvent(event);
}

void SplashWindow::showPicture() {
    const std::filesystem::path path = SplashPicturePath(core_);
    // Read as bytes: QImage::load would wait forever on a FIFO put in the picture's place.
    const auto bytes = path.empty() ? std::nullopt : base::readFileBytes(path, kMaxSplashBytes);
    QImage picture;
    // A missing path, a failed read or data that is not a JPEG leaves the label empty and the
    // window at its current size.
    if (bytes && picture.loadFromData(bytes->data(), static_cast<int>(bytes->size()), "JPG")) {
        resize(picture.size());
        pictureLabel_->setPixmap(QPixmap::fromImage(picture));
    }
    // Centring comes after the resize so that rect() is the final size; without any screen the
    // window stays where it is.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace ir::core::forms

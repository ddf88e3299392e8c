/*
 * Keeps one wait dialog for the whole process behind a guarded pointer, plus a caption string that
 * lives apart from the dialog so any later instance picks up the current caption. showWaitMessage
 * creates the dialog lazily, centres it on the primary screen, sets the text, shows and repaints
 * it, then handles pending events so it appears during long synchronous work. The hide, caption
 * and reset functions act on the instance only when it exists. Reset deletes it, the pointer nulls
 * itself, and the next show builds a fresh one.
 */
#include "core/forms/WaitDialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace ir::core::forms {

namespace {

// QPointer becomes null once the dialog is deleted, whether by deleteLater at quit or by
// resetWaitWindow, so callers test it instead of holding a dangling pointer.
QPointer<WaitDialog>& instance() {
    static QPointer<WaitDialog> window;
    return window;
}

// Lives outside the dialog so a caption set before the first show, or after a reset, is applied by
// the constructor.
QString& caption() {
    static QString text = QStringLiteral("Infomation");
    return text;
}

} // namespace

WaitDialog::WaitDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmmsg"));
    setWindowTitle(caption());
    setModal(false);
    messageLabel_ = new QLabel(QStringLiteral("Please wait..."), this);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setObjectName(QStringLiteral("Label1"));
    messageLabel_->setWordWrap(true);
    messageLabel_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(messageLabel_);
    resize(320, 90);
}

void WaitDialog::setMessage(const QString& text) {
    messageLabel_->setText(text);
}

WaitDialog* waitWindow() {
    return instance().data();
}

void showWaitMessage(std::string_view text) {
    QPointer<WaitDialog>& window = instance();
    if (!window) {
        // Made without a parent, so no window's destruction deletes it; only the aboutToQuit
        // connection or resetWaitWindow does.
        window = new WaitDialog;
        // Owned by the application: gone when the run ends.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, window.data(), &QObject::deleteLater);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
    }
    // The explicit length is needed because a string_view need not end in a null byte.
    window->setMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (window->isHidden()) window->show();
    // repaint paints at once, and processEvents lets the show and layout be handled while the
    // caller keeps the event loop busy.
    window->repaint();
    QCoreApplication::processEvents();
}

void setWaitWindowCaption(const QString& text) {
    caption() = text;
    if (WaitDialog* window = instance().data()) window->setWindowTitle(text);
}

QString waitWindowCaption() {
    return caption();
}

void hideWaitMessage() {
    if (WaitDialog* window = instance().data(); window && window->isVisible()) window->hide();
}

void resetWaitWindow() {
    delete instance().data();
}

} // namespace ir::core::forms

/*
 * Keeps one shared, non-modal, always-on-top "please wait" window, held in a QPointer that becomes
 * null when the window is destroyed. ShowWaitMessage creates the window on first use, sets its
 * text and forces it onto the screen. HideWaitMessage only hides it, and ResetWaitWindow deletes
 * it so that the next message builds a new one.
 */
#include "core/forms/Tfrmmsg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace ir::core::forms {

namespace {

QPointer<Tfrmmsg>& instance() {
    static QPointer<Tfrmmsg> window;
    return window;
}

} // namespace

Tfrmmsg::Tfrmmsg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmmsg"));
    setWindowTitle(QStringLiteral("Infomation"));
    setModal(false);
    Label1 = new QLabel(QStringLiteral("Please wait..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    resize(320, 90);
}

Tfrmmsg* WaitWindow() {
    return instance().data();
}

void ShowWaitMessage(std::string_view text) {
    QPointer<Tfrmmsg>& window = instance();
    if (!window) {
        // Parentless, and centred on the primary screen only when first created.
        window = new Tfrmmsg;
        // Owned by the application: gone when the run ends.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, window.data(), &QObject::deleteLater);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
    }
    window->Label1->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (window->isHidden()) window->show();
    // Painted and events processed now, so the text appears even if the caller then runs long work
    // without returning to the event loop.
    window->repaint();
    QCoreApplication::processEvents();
}

void HideWaitMessage() {
    if (Tfrmmsg* window = instance().data(); window && window->isVisible()) window->hide();
}

void ResetWaitWindow() {
    // Deleting null does nothing; the QPointer clears itself after a deletion.
    delete instance().data();
}

} // namespace ir::core::forms

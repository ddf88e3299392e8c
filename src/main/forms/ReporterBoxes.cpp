/*
 * Installs the handler that turns reported messages into warning boxes. The box parent is the
 * active modal widget, or the active window. Messages go to stderr when boxes are off or no
 * application exists. The caption is resolved on the calling thread, and a call from another
 * thread is queued onto the application's thread.
 */
#include "main/forms/ReporterBoxes.h"

#include "core/forms/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <iostream>

namespace ir::main::forms {

namespace {

void showBox(const QString& text, const QString& caption) {
    QWidget* over = QApplication::activeModalWidget();
    if (over == nullptr) over = QApplication::activeWindow();
    ir::core::forms::warningBox(over, caption, text);
}

} // namespace

void installReporterBoxes(core::MessageReporter& reporter, const core::CoreState& core,
                          const QString& programTitle, bool guiBoxes) {
    // core is held by reference, so it must outlive every report; the title and the box setting
    // are copied.
    reporter.setHandler([&core, programTitle, guiBoxes](std::string_view text, std::string_view caption) {
        // Looked up here, on the reporting thread: the language texts are safe to read from any thread.
        const QString shownCaption = caption.empty() ? programTitle : core::forms::boxCaption(core, caption);
        const QString shownText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        QCoreApplication* app = QCoreApplication::instance();
        if (!guiBoxes || app == nullptr) {
            std::cerr << shownCaption.toStdString() << ": " << shownText.toStdString() << '\n';
            return;
        }
        // Queuing on the application object runs the box in the GUI thread's event loop, as
        // widgets must not be made elsewhere.
        if (QThread::currentThread() == app->thread())
            showBox(shownText, shownCaption);
        else
            QMetaObject::invokeMethod(
                app, [shownText, shownCaption] { showBox(shownText, shownCaption); }, Qt::QueuedConnection);
    });
}

} // namespace ir::main::forms

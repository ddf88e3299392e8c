#include "main/forms/ReporterBoxes.h"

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
    QMessageBox::warning(over, caption, text);
}

} // namespace

void installReporterBoxes(core::MessageReporter& reporter, const QString& programTitle, bool guiBoxes) {
    reporter.setHandler([programTitle, guiBoxes](std::string_view text, std::string_view caption) {
        const QString shownCaption =
            caption.empty() ? programTitle
                            : QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
        const QString shownText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        QCoreApplication* app = QCoreApplication::instance();
        if (!guiBoxes || app == nullptr) {
            std::cerr << shownCaption.toStdString() << ": " << shownText.toStdString() << '\n';
            return;
        }
        if (QThread::currentThread() == app->thread())
            showBox(shownText, shownCaption);
        else
            QMetaObject::invokeMethod(
                app, [shownText, shownCaption] { showBox(shownText, shownCaption); }, Qt::QueuedConnection);
    });
}

} // namespace ir::main::forms

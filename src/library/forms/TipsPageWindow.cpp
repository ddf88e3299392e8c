/*
 * Shows the web service's tips page: load fetches it on a jthread, and the result is passed back
 * to the GUI thread for showResult, which sets the page or the error and emits pageLoaded. The
 * thread holds a QPointer to the window, so a result that arrives after the window is gone is
 * dropped.
 */
#include "library/forms/TipsPageWindow.h"

#include "core/forms/FormTranslator.h"
#include "core/forms/UserPrompts.h"
#include "library/forms/TipsBrowser.h"
#include "library/models/TipsPageSource.h"
#include "web/WebRequests.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace ir::library::forms {

TipsPageWindow::TipsPageWindow(const web::WebState& web, QWidget* parent) : QDialog(parent), web_(web) {
    setObjectName(QStringLiteral("frtmwebtips"));
    setWindowTitle(QStringLiteral("Tips"));
    browser = new TipsBrowser(this);
    browser->setObjectName(QStringLiteral("WebBrowser1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    resize(637, 343);
    // Only addresses that isWebLink accepts are handed to the desktop; any other link is ignored.
    connect(browser, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (isWebLink(url.toString().toStdString())) QDesktopServices::openUrl(url);
    });
    core::forms::translateForm(this, web.core());
}

TipsPageWindow::~TipsPageWindow() {
    // The stop request lets the fetch end early; the jthread member then joins the thread when it
    // is destroyed.
    fetch_.request_stop();
}

void TipsPageWindow::load(const QString& url) {
    const std::string address = url.isEmpty() ? web::TipsPageAddress(web_) : url.toStdString();
    browser->setPlainText(QStringLiteral("..."));
    QPointer<TipsPageWindow> self(this);
    // Assigning a new jthread asks the previous fetch to stop and waits for it, so only one fetch
    // runs at a time.
    fetch_ = std::jthread([self, web = &web_, address](const std::stop_token& stop) {
        const TipsPage page = fetchTipsPage(*web, address, stop);
        if (stop.stop_requested()) return;
        // The result is posted to the application object so the lambda runs on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, page] {
                if (self)
                    self->showResult(page.ok, QString::fromStdString(page.html),
                                     QString::fromStdString(page.error));
            },
            Qt::QueuedConnection);
    });
}

void TipsPageWindow::setPage(const QString& html) {
    browser->setHtml(html);
}

void TipsPageWindow::showResult(bool ok, const QString& html, const QString& error) {
    if (ok)
        browser->setHtml(html);
    else
        browser->setPlainText(error);
    emit pageLoaded(ok);
}

void showTipsPage(const web::WebState& web, core::forms::UserPrompts& prompts, QWidget* parent,
                  const QString& url) {
    TipsPageWindow window(web, parent);
    window.load(url);
    prompts.runDialog(window);
}

} // namespace ir::library::forms

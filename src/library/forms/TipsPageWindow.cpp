#include "library/forms/TipsPageWindow.h"

#include "core/forms/FormTranslator.h"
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
    WebBrowser1 = new TipsBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    resize(637, 343);
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (IsWebLink(url.toString().toStdString())) QDesktopServices::openUrl(url);
    });
    core::forms::translateForm(this, web.core());
}

TipsPageWindow::~TipsPageWindow() {
    fetch_.request_stop();
}

void TipsPageWindow::load(const QString& url) {
    const std::string address = url.isEmpty() ? web::TipsPageAddress(web_) : url.toStdString();
    WebBrowser1->setPlainText(QStringLiteral("..."));
    QPointer<TipsPageWindow> self(this);
    fetch_ = std::jthread([self, web = &web_, address](const std::stop_token& stop) {
        const TipsPage page = FetchTipsPage(*web, address, stop);
        if (stop.stop_requested()) return;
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
    WebBrowser1->setHtml(html);
}

void TipsPageWindow::showResult(bool ok, const QString& html, const QString& error) {
    if (ok)
        WebBrowser1->setHtml(html);
    else
        WebBrowser1->setPlainText(error);
    emit pageLoaded(ok);
}

void ShowTipsPage(const web::WebState& web, QWidget* parent, const QString& url) {
    TipsPageWindow window(web, parent);
    window.load(url);
    window.exec();
}

} // namespace ir::library::forms

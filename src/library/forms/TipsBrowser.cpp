#include "library/forms/TipsBrowser.h"

#include "library/models/TipsPageSource.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextDocument>
#include <QUrl>

namespace ir::library::forms {

TipsBrowser::TipsBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TipsBrowser::loadResource(int type, const QUrl& name) {
    if (isInlineResource(name.toString().toStdString())) return QTextBrowser::loadResource(type, name);
    if (!refused_.contains(name.toString())) refused_ << name.toString();
    // An empty resource, not a null QVariant: for a null one QTextDocument reads the address
    // from disk itself (a FIFO, /dev/zero, any local file).
    switch (type) {
    case QTextDocument::ImageResource: {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    case QTextDocument::HtmlResource:
    case QTextDocument::StyleSheetResource:
    case QTextDocument::MarkdownResource:
        return QString();
    default:
        return QByteArray();
    }
}

} // namespace ir::library::forms

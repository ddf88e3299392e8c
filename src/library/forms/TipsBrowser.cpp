#include "library/forms/TipsBrowser.h"

#include "library/models/TipsPageSource.h"

#include <QUrl>

namespace ir::library::forms {

TipsBrowser::TipsBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TipsBrowser::loadResource(int type, const QUrl& name) {
    if (IsInlineResource(name.toString().toStdString())) return QTextBrowser::loadResource(type, name);
    if (!refused_.contains(name.toString())) refused_ << name.toString();
    return {};
}

} // namespace ir::library::forms

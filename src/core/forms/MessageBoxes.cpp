/*
 * Builds the program's message boxes and keeps their text from being read as markup. Each wrapper
 * passes its icon to showMessageBox, which runs a modal QMessageBox set to plain text and returns
 * the button pressed. boxCaption passes a caption through SystemText, and plainTextLabels and
 * plainToolTip make labels and tool tips show text literally.
 */
#include "core/forms/MessageBoxes.h"

#include "core/SystemTexts.h"
#include "core/forms/QtText.h"

#include <QLabel>
#include <QTextDocument>

namespace ir::core::forms {

QMessageBox::StandardButton showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                           const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, text, buttons, parent);
    // Without this, QMessageBox guesses the format, and text that looks like HTML would be shown
    // as rich text.
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void informationBox(QWidget* parent, const QString& caption, const QString& text) {
    showMessageBox(parent, QMessageBox::Information, caption, text);
}

void warningBox(QWidget* parent, const QString& caption, const QString& text) {
    showMessageBox(parent, QMessageBox::Warning, caption, text);
}

void criticalBox(QWidget* parent, const QString& caption, const QString& text) {
    showMessageBox(parent, QMessageBox::Critical, caption, text);
}

QMessageBox::StandardButton questionBox(QWidget* parent, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons) {
    return showMessageBox(parent, QMessageBox::Question, caption, text, buttons);
}

QString boxCaption(const CoreState& core, std::string_view caption) {
    return toQString(SystemText(core, caption));
}

QString boxCaption(const CoreState& core, const QString& caption) {
    const std::string text = caption.toStdString();
    return toQString(SystemText(core, text));
}

void plainTextLabels(QWidget* root) {
    if (root == nullptr) return;
    // findChildren covers only descendants, so root itself is checked on its own first.
    if (auto* label = qobject_cast<QLabel*>(root)) label->setTextFormat(Qt::PlainText);
    for (QLabel* label : root->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

QString plainToolTip(const QString& text) {
    // An empty text stays empty, so the widget gets no tool tip at all rather than an empty
    // paragraph.
    if (text.isEmpty()) return {};
    // Escaped inside a paragraph: always read as markup, and the markup is only the text.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace ir::core::forms

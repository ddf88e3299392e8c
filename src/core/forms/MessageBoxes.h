#pragma once
// Every message box of the program. Texts in boxes come from files, the network and the user, so
// a box shows its text as plain text: nothing in it is read as markup and nothing it shows loads
// a resource. With the run's state given, the program's fixed English captions ("Error",
// "Infomation", "File Error") are shown in the current language.

#include "core/CoreState.h"

#include <QMessageBox>
#include <QString>
#include <string_view>

namespace ir::core::forms {

QMessageBox::StandardButton showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                           const QString& text,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok);

void informationBox(QWidget* parent, const QString& caption, const QString& text);
void warningBox(QWidget* parent, const QString& caption, const QString& text);
void criticalBox(QWidget* parent, const QString& caption, const QString& text);
QMessageBox::StandardButton questionBox(QWidget* parent, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                               QMessageBox::No);

// caption as the box shows it: a fixed English caption in the current language.
QString boxCaption(const CoreState& core, std::string_view caption);
QString boxCaption(const CoreState& core, const QString& caption);
inline QString boxCaption(const CoreState& core, const char* caption) {
    return boxCaption(core, std::string_view(caption));
}

// Every label under root (root too) shows its text as plain text, now and after every later setText.
void plainTextLabels(QWidget* root);

// A tool tip that shows text exactly as it is (a tool tip that looks like markup is read as markup).
QString plainToolTip(const QString& text);

} // namespace ir::core::forms

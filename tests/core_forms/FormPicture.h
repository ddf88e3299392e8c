#pragma once
// Pictures of forms for a person to look at when IR_FORMS_PNG_DIR names a folder.

#include <QString>
#include <QWidget>

namespace ir::core::testing {

inline void savePicture(QWidget& form, const char* name) {
    const QByteArray dir = qgetenv("IR_FORMS_PNG_DIR");
    if (dir.isEmpty()) return;
    form.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + ".png");
}

} // namespace ir::core::testing

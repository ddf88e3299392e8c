#pragma once
// Fixtures of the form tests: a program folder per case (see tests/core) and pictures of the
// forms for a person to look at when IR_FORMS_PNG_DIR names a folder.

#include "../core/CoreTempFolder.h"

#include <QString>
#include <QWidget>

namespace ir::core::testing {

inline void savePicture(QWidget& form, const char* name) {
    const QByteArray dir = qgetenv("IR_FORMS_PNG_DIR");
    if (dir.isEmpty()) return;
    form.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + ".png");
}

} // namespace ir::core::testing

/*
 * Builds a dialog's closing row. Both buttons belong to the dialog and Cancel rejects it. The
 * layout is returned without a parent, so the caller must add it to the dialog's own layout.
 */
#include "main/forms/OkCancelRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace ir::main::forms {

OkCancelRow OkCancelRow::make(QDialog* dialog, const char* okName, const char* cancelName) {
    OkCancelRow row;
    row.ok = new QPushButton(QStringLiteral("Ok"), dialog);
    row.ok->setObjectName(QLatin1String(okName));
    // Being the default button, Ok is pressed by Enter, but it is connected to nothing here.
    row.ok->setDefault(true);
    row.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    row.cancel->setObjectName(QLatin1String(cancelName));
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row.layout = new QHBoxLayout;
    row.layout->addStretch();
    row.layout->addWidget(row.ok);
    row.layout->addWidget(row.cancel);
    return row;
}

} // namespace ir::main::forms

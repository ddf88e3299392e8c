#pragma once
// The code editor's widgets a test drives, each found by its objectName.

#include "FormChild.h"
#include "library/forms/CodeEditorDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace ir::library::test {

struct EditorWidgets {
    explicit EditorWidgets(const forms::CodeEditorDialog& d)
        : deviceCombo(fakes::child<QComboBox>(d, "cmbEditDev")),
          brandEdit(fakes::child<QLineEdit>(d, "edtEdtBrand")),
          modelEdit(fakes::child<QLineEdit>(d, "edtEdtModel")),
          keyGrid(fakes::child<QTableWidget>(d, "tsGrid3")), actMySave(fakes::child<QAction>(d, "actMySave")),
          actvMySaveAs(fakes::child<QAction>(d, "actvMySaveAs")),
          actvSaveRawFile(fakes::child<QAction>(d, "actvSaveRawFile")),
          actNewRow(fakes::child<QAction>(d, "actNewRow")),
          actMoveDel(fakes::child<QAction>(d, "actMoveDel")),
          actSetLearning(fakes::child<QAction>(d, "actSetLearning")),
          actProtocol(fakes::child<QAction>(d, "actProtocol")) {}

    QComboBox* deviceCombo;
    QLineEdit* brandEdit;
    QLineEdit* modelEdit;
    QTableWidget* keyGrid;
    QAction* actMySave;
    QAction* actvMySaveAs;
    QAction* actvSaveRawFile;
    QAction* actNewRow;
    QAction* actMoveDel;
    QAction* actSetLearning;
    QAction* actProtocol;
};

} // namespace ir::library::test

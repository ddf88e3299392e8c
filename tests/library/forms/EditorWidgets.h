/*
 * Gathers pointers to the code editor dialog's device, brand and model fields, its key grid and
 * its save, row, learning and protocol actions. Each one is looked up once by objectName in the
 * constructor, so a test can reach them without repeating the names. The pointers lead into the
 * dialog's widgets and are only meaningful while that dialog exists.
 */
#pragma once
// The code editor's widgets a test drives, each found by its objectName.

#include "FindChild.h"
#include "library/forms/CodeEditorDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

namespace ir::library::test {

struct EditorWidgets {
    // The actions keep the dialog's own names as field names; the edits and grid get role names
    // instead, and tsGrid3 is only looked up inside this dialog.
    explicit EditorWidgets(const forms::CodeEditorDialog& d)
        : deviceCombo(fakes::findChildNamed<QComboBox>(d, "cmbEditDev")),
          brandEdit(fakes::findChildNamed<QLineEdit>(d, "edtEdtBrand")),
          modelEdit(fakes::findChildNamed<QLineEdit>(d, "edtEdtModel")),
          keyGrid(fakes::findChildNamed<QTableWidget>(d, "tsGrid3")),
          actMySave(fakes::findChildNamed<QAction>(d, "actMySave")),
          actvMySaveAs(fakes::findChildNamed<QAction>(d, "actvMySaveAs")),
          actvSaveRawFile(fakes::findChildNamed<QAction>(d, "actvSaveRawFile")),
          actNewRow(fakes::findChildNamed<QAction>(d, "actNewRow")),
          actMoveDel(fakes::findChildNamed<QAction>(d, "actMoveDel")),
          actSetLearning(fakes::findChildNamed<QAction>(d, "actSetLearning")),
          actProtocol(fakes::findChildNamed<QAction>(d, "actProtocol")) {}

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

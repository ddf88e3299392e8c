/*
 * Gathers pointers to the code chooser dialog's widgets and actions so a test can drive them by
 * their role rather than by the dialog's object names. The constructor looks each one up once in
 * the given dialog through findChildNamed and stores the raw pointer in a field named for its tab
 * or job. The tabs are the user's own database, the factory database, the owner's uploads and the
 * shared codes. The struct owns none of them: its pointers lead into the dialog's own widgets, so
 * it must not outlive the dialog it was built from.
 */
#pragma once
// The code chooser's widgets a test drives, each found by its objectName.

#include "FindChild.h"
#include "library/forms/BrandListView.h"
#include "library/forms/CodeChooserDialog.h"
#include "library/forms/CodeSetGridView.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace ir::library::test {

struct ChooserWidgets {
    // The strings are the dialog's objectNames and seldom match the field's role (Button1 is the
    // OK button, tsGrid2 the factory grid), so renaming a widget in the dialog means changing its
    // string here.
    explicit ChooserWidgets(const forms::CodeChooserDialog& c)
        : tabs(fakes::findChildNamed<QTabWidget>(c, "PageControl1")),
          searchTabs(fakes::findChildNamed<QTabWidget>(c, "tcCodeSearch")),
          openSearchButton(fakes::findChildNamed<QPushButton>(c, "btnOpenSearch")),
          okButton(fakes::findChildNamed<QPushButton>(c, "Button1")),
          loginLabel(fakes::findChildNamed<QLabel>(c, "labLogin")),
          manageUploadsLabel(fakes::findChildNamed<QLabel>(c, "labTipWeb")),
          myDevices(fakes::findChildNamed<QListWidget>(c, "CheckListBox2")),
          myBrands(fakes::findChildNamed<forms::BrandListView>(c, "ListBox2")),
          myModelFilter(fakes::findChildNamed<QLineEdit>(c, "Edit4")),
          myGrid(fakes::findChildNamed<forms::CodeSetGridView>(c, "tsGrid1")),
          factoryDevices(fakes::findChildNamed<QListWidget>(c, "CheckListBox1")),
          factoryBrands(fakes::findChildNamed<forms::BrandListView>(c, "ListBox1")),
          factoryBrandFilter(fakes::findChildNamed<QLineEdit>(c, "Edit3")),
          factoryModelFilter(fakes::findChildNamed<QLineEdit>(c, "Edit2")),
          factoryResetButton(fakes::findChildNamed<QPushButton>(c, "BitBtn4")),
          factoryGrid(fakes::findChildNamed<forms::CodeSetGridView>(c, "tsGrid2")),
          factoryCountLabel(fakes::findChildNamed<QLabel>(c, "labsysCount")),
          ownerDevices(fakes::findChildNamed<QListWidget>(c, "CheckListBox4")),
          ownerSearchButton(fakes::findChildNamed<QToolButton>(c, "SpeedButton2")),
          ownerUpdateButton(fakes::findChildNamed<QToolButton>(c, "SpeedButton3")),
          ownerGrid(fakes::findChildNamed<forms::CodeSetGridView>(c, "tsGrid4")),
          publicDevices(fakes::findChildNamed<QListWidget>(c, "CheckListBox3")),
          publicBrands(fakes::findChildNamed<forms::BrandListView>(c, "ListBox3")),
          publicUpdateButton(fakes::findChildNamed<QToolButton>(c, "SpeedButton11")),
          publicGrid(fakes::findChildNamed<forms::CodeSetGridView>(c, "tsGrid3")),
          publicCountLabel(fakes::findChildNamed<QLabel>(c, "labShareInfo")),
          addToMyDatabaseAction(fakes::findChildNamed<QAction>(c, "actAddToMydata")),
          deleteMyAction(fakes::findChildNamed<QAction>(c, "actDelFromMy")),
          uploadMyAction(fakes::findChildNamed<QAction>(c, "actonUpLoad")),
          copyMyAction(fakes::findChildNamed<QAction>(c, "actCopyNew")),
          renameMyAction(fakes::findChildNamed<QAction>(c, "actRenameMy")),
          exportRowsAction(fakes::findChildNamed<QAction>(c, "actnSaveTxt")),
          exportBrandsAction(fakes::findChildNamed<QAction>(c, "Action1")),
          ownerDeleteAction(fakes::findChildNamed<QAction>(c, "MenuItem1")),
          ownerEditAction(fakes::findChildNamed<QAction>(c, "MenuItem4")) {}

    // The dock tests treat index 0 as My Database, 1 as the factory tab, and 2 and 3 as the owner
    // and shared tabs that a docked search refuses.
    QTabWidget* tabs;
    // Chooses which search is docked: the tests use 0 for the key code search, 1 for the
    // transmitting search and 2 for the learning search.
    QTabWidget* searchTabs;
    // Toggles the docked search; its caption switches between opening and closing the code search.
    QPushButton* openSearchButton;
    QPushButton* okButton;
    QLabel* loginLabel;
    QLabel* manageUploadsLabel;
    // The my* fields belong to tab 0, the user's own records.
    QListWidget* myDevices;
    forms::BrandListView* myBrands;
    QLineEdit* myModelFilter;
    forms::CodeSetGridView* myGrid;
    // The factory* fields belong to tab 1, the one a docked search narrows by code number.
    QListWidget* factoryDevices;
    forms::BrandListView* factoryBrands;
    QLineEdit* factoryBrandFilter;
    QLineEdit* factoryModelFilter;
    // Clears a search's filter on the factory grid, listing all code sets again.
    QPushButton* factoryResetButton;
    forms::CodeSetGridView* factoryGrid;
    QLabel* factoryCountLabel;
    // The owner* fields belong to tab 2, the public* fields to tab 3.
    QListWidget* ownerDevices;
    QToolButton* ownerSearchButton;
    QToolButton* ownerUpdateButton;
    forms::CodeSetGridView* ownerGrid;
    QListWidget* publicDevices;
    forms::BrandListView* publicBrands;
    QToolButton* publicUpdateButton;
    forms::CodeSetGridView* publicGrid;
    QLabel* publicCountLabel;
    // Actions from the chooser's menus; a test triggers them instead of opening the menus.
    QAction* addToMyDatabaseAction;
    QAction* deleteMyAction;
    QAction* uploadMyAction;
    QAction* copyMyAction;
    QAction* renameMyAction;
    QAction* exportRowsAction;
    QAction* exportBrandsAction;
    QAction* ownerDeleteAction;
    QAction* ownerEditAction;
};

} // namespace ir::library::test

#pragma once
// The code chooser's widgets a test drives, each found by its objectName.

#include "FormChild.h"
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
    explicit ChooserWidgets(const forms::CodeChooserDialog& c)
        : tabs(fakes::child<QTabWidget>(c, "PageControl1")),
          searchTabs(fakes::child<QTabWidget>(c, "tcCodeSearch")),
          openSearchButton(fakes::child<QPushButton>(c, "btnOpenSearch")),
          okButton(fakes::child<QPushButton>(c, "Button1")), loginLabel(fakes::child<QLabel>(c, "labLogin")),
          manageUploadsLabel(fakes::child<QLabel>(c, "labTipWeb")),
          myDevices(fakes::child<QListWidget>(c, "CheckListBox2")),
          myBrands(fakes::child<forms::BrandListView>(c, "ListBox2")),
          myModelFilter(fakes::child<QLineEdit>(c, "Edit4")),
          myGrid(fakes::child<forms::CodeSetGridView>(c, "tsGrid1")),
          factoryDevices(fakes::child<QListWidget>(c, "CheckListBox1")),
          factoryBrands(fakes::child<forms::BrandListView>(c, "ListBox1")),
          factoryBrandFilter(fakes::child<QLineEdit>(c, "Edit3")),
          factoryModelFilter(fakes::child<QLineEdit>(c, "Edit2")),
          factoryResetButton(fakes::child<QPushButton>(c, "BitBtn4")),
          factoryGrid(fakes::child<forms::CodeSetGridView>(c, "tsGrid2")),
          factoryCountLabel(fakes::child<QLabel>(c, "labsysCount")),
          ownerDevices(fakes::child<QListWidget>(c, "CheckListBox4")),
          ownerSearchButton(fakes::child<QToolButton>(c, "SpeedButton2")),
          ownerUpdateButton(fakes::child<QToolButton>(c, "SpeedButton3")),
          ownerGrid(fakes::child<forms::CodeSetGridView>(c, "tsGrid4")),
          publicDevices(fakes::child<QListWidget>(c, "CheckListBox3")),
          publicBrands(fakes::child<forms::BrandListView>(c, "ListBox3")),
          publicUpdateButton(fakes::child<QToolButton>(c, "SpeedButton11")),
          publicGrid(fakes::child<forms::CodeSetGridView>(c, "tsGrid3")),
          publicCountLabel(fakes::child<QLabel>(c, "labShareInfo")),
          addToMyDatabaseAction(fakes::child<QAction>(c, "actAddToMydata")),
          deleteMyAction(fakes::child<QAction>(c, "actDelFromMy")),
          uploadMyAction(fakes::child<QAction>(c, "actonUpLoad")),
          copyMyAction(fakes::child<QAction>(c, "actCopyNew")),
          renameMyAction(fakes::child<QAction>(c, "actRenameMy")),
          exportRowsAction(fakes::child<QAction>(c, "actnSaveTxt")),
          exportBrandsAction(fakes::child<QAction>(c, "Action1")),
          ownerDeleteAction(fakes::child<QAction>(c, "MenuItem1")),
          ownerEditAction(fakes::child<QAction>(c, "MenuItem4")) {}

    QTabWidget* tabs;
    QTabWidget* searchTabs;
    QPushButton* openSearchButton;
    QPushButton* okButton;
    QLabel* loginLabel;
    QLabel* manageUploadsLabel;
    QListWidget* myDevices;
    forms::BrandListView* myBrands;
    QLineEdit* myModelFilter;
    forms::CodeSetGridView* myGrid;
    QListWidget* factoryDevices;
    forms::BrandListView* factoryBrands;
    QLineEdit* factoryBrandFilter;
    QLineEdit* factoryModelFilter;
    QPushButton* factoryResetButton;
    forms::CodeSetGridView* factoryGrid;
    QLabel* factoryCountLabel;
    QListWidget* ownerDevices;
    QToolButton* ownerSearchButton;
    QToolButton* ownerUpdateButton;
    forms::CodeSetGridView* ownerGrid;
    QListWidget* publicDevices;
    forms::BrandListView* publicBrands;
    QToolButton* publicUpdateButton;
    forms::CodeSetGridView* publicGrid;
    QLabel* publicCountLabel;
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

#pragma once
// The code chooser's four list tabs (My Database, Factory Database, Owner Database, Internet Shared
// Database): their widgets made and laid out, the tab models' lists shown in them, and what the
// user types, ticks and picks there handed to the tab models. Each widget's objectName is the one
// the language file knows (tests find them by it).

#include "library/models/ChooserActionModel.h"
#include "library/models/ChooserModel.h"

#include <QObject>
#include <array>
#include <cstdint>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace ir::core {
class CoreState;
}

namespace ir::library::forms {

class BrandListView;
class CodeSetGridView;

// The widgets of one list tab; what its page does not show stays null.
struct ListTabWidgets {
    QWidget* page = nullptr;
    QListWidget* devices = nullptr;
    QLineEdit* brandFilter = nullptr;
    BrandListView* brands = nullptr;
    QLineEdit* modelFilter = nullptr;
    QAbstractButton* search = nullptr;
    QAbstractButton* reset = nullptr;
    QToolButton* update = nullptr; // its Tag property names the lists it fetches
    CodeSetGridView* grid = nullptr;
    QLabel* count = nullptr;
    QWidget* newPanel = nullptr; // the news of newer codes
    QLabel* newLabel = nullptr;
    QPushButton* add = nullptr; // "Add to the my database"
};

// The record buttons under the My Database grid.
struct MyRecordButtons {
    QPushButton* remove = nullptr;
    QPushButton* upload = nullptr;
    QPushButton* rename = nullptr;
    QPushButton* copy = nullptr;
};

class ChooserTabPages : public QObject {
    Q_OBJECT
  public:
    // The tab widget and its pages, made as children of the dialog, the factory tab current.
    ChooserTabPages(ChooserModel& model, const core::CoreState& core, QWidget* dialog);

    QTabWidget* tabWidget() const { return tabs_; }
    ChooserTab current() const;
    const ListTabWidgets& widgets(ChooserTab tab) const { return byTab_[static_cast<std::size_t>(tab)]; }
    const MyRecordButtons& myButtons() const { return myButtons_; }
    // The current row of a tab's grid: the same row of the tab model's rows.
    std::int32_t currentRow(ChooserTab tab) const;

    // The tab's device and brand lists as its tab model holds them; on the factory and My
    // Database tabs the mark of a search's result filter too.
    void show(ChooserTab tab);
    // Every tab's device list and filter mark again (after a language change).
    void showAgain();
    void showListStates(const ChooserListStates& states);
    void showNews(const ChooserNews& news);
    // The owner tab's tool buttons take the captions the language file gives the factory tab's.
    void copyOwnerCaptions();

  signals:
    // A filter, a tick or a button changed the tab's lists; they are shown.
    void listsChanged(ChooserTab tab);
    // A brand or grid row was picked.
    void selectionChanged();
    void codeDoubleClicked();

  private:
    ListTabWidgets& at(ChooserTab tab) { return byTab_[static_cast<std::size_t>(tab)]; }
    void buildTabs(QWidget* dialog);
    void buildMyDatabasePage();
    void buildFactoryPage();
    QWidget* buildFactoryBottom();
    void buildOwnerPage();
    void buildPublicPage();
    QWidget* buildPublicBottom();
    void connectTab(ChooserTab tab, BrandTabModel& model);
    void connectOwnerTab();
    void connectGrids();
    void showFilterMark(ChooserTab tab, bool on);

    ChooserModel& model_;
    const core::CoreState& core_;
    QTabWidget* tabs_ = nullptr;
    std::array<ListTabWidgets, 4> byTab_; // by ChooserTab
    MyRecordButtons myButtons_;
};

} // namespace ir::library::forms

#pragma once
// "Remote Database" (frmCodeList): the one code chooser, and the manager of the user's code
// database. Four tabs (My Database, Factory Database, Owner Database, Internet Shared Database)
// list code sets by device type, brand and model; the tab models decide what is listed, and
// ChooserActionModel what each action asks, tells and sends: the dialog only shows and forwards. A
// caller shows it modally and, after OK, reads chosen().
//
// The hidden searchTabs (tcCodeSearch) at the right of the tabs is where a code-search panel docks:
// openSearchButton opens and closes it, its tabs choose the search, and the search's result narrows
// the factory or My Database tab until the next filter or tab change.

#include "library/models/ChooserActionModel.h"
#include "library/models/ChooserModel.h"
#include "library/models/ChooserRequests.h"
#include "library/models/UserDatabaseActions.h"
#include "library/models/WebTaskRunner.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}
namespace ir::web {
class NewsCheckThread;
}
namespace ir::device {
class DeviceLinkBridge;
}

namespace ir::library::forms {

class BrandListView;
class CodeSetGridView;
class CodeSearchPanel;
struct SearchPanelContext;

class CodeChooserDialog : public QDialog {
    Q_OBJECT
  public:
    // Messages, questions, the folder of an export, the login and the names of a record go to
    // prompts (the window's).
    CodeChooserDialog(app::AppContext& context, core::forms::UserPrompts& prompts, QWidget* parent = nullptr);
    ~CodeChooserDialog() override;

    // Valid after the chooser closed with OK (Accepted).
    const ChooserResult& chosen() const { return result_; }
    // Closes with OK as though this code had been taken: the answer tests give in the user's place
    // where the chooser is only the way a code comes in.
    void acceptWith(ChooserResult result);
    ChooserOptions& options() { return options_; }
    // Settings the settings dialog changed (the chooser's own or the main window's): the lists
    // follow them at once. The ignored characters are the factory database's; the shared lists
    // and the user database build their search keys with them again when they changed.
    void applySettings(const ChooserOptions& options);
    // With TypeByPage on: tick the device types named in the page name on the factory and My
    // Database tabs.
    void selectDevicesByPageName(const QString& pageName);
    // The user database was changed elsewhere: its index and tab are rebuilt from the file.
    void reloadMyDatabase();
    void updateLoginLabel();
    // The texts of the current language on every part of the chooser, its own texts included.
    // Showing the chooser does it when the language changed since; so does a LanguageChange event.
    void retranslate();
    // The news counters of the web service (GUI thread).
    void showNewsCounters(int upCount, int sys, int rawCount);
    // Asks the web service once for its news; the creator calls it when the run starts.
    void startNewsCheck();
    // For a code-search panel docked in searchTabs: shared codes stay out of the factory tab
    // while it is open, and its result filter narrows the factory and My Database tabs.
    void setSharedHidden(bool hidden);
    void setResultFilter(bool on, const std::vector<std::int32_t>& codes);
    // The device link the docked searches send and learn through (the run's data around it);
    // without one the panel opens empty.
    void setDeviceBridge(device::DeviceLinkBridge* bridge);
    // What a docked search is made with; setDeviceBridge sets it, tests give a rig of their own.
    using SearchContextSource = std::function<SearchPanelContext()>;
    void setSearchContext(SearchContextSource source) { searchContext_ = std::move(source); }
    CodeSearchPanel* dockedSearch() const { return docked_; }
    // The candidates last handed to the docked search.
    const SearchCandidates& searchCandidates() const { return candidates_; }
    // openSearchButton.
    void toggleSearchPanel();
    // The search's result list as candidate indexes: the active tab keeps only their codes.
    void applySearchScope(const std::vector<std::int32_t>& candidateIndexes);

    // The chooser's own requests; tests wait on it.
    WebTaskRunner* webRunner() const { return runner_; }

    // "&Ok" (the chooser closes whatever happens) or a double click (stays open when nothing
    // was taken).
    void takeCode(TakenBy how);

  signals:
    // For the forms others own: the tips page after a login, the uploaded-code editor, the code
    // editor of a user-database record, and the code-search panel.
    void tipsRequested();
    void editUploadRequested(qint32 uploadId, const QString& deviceText);
    void editMyCodeRequested(qint32 record);
    // A web action ended (after its message was shown).
    void webActionFinished(bool ok, const QString& message);

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The layout, area by area.
    void buildLayout();
    void buildTabs();
    void buildSearchArea();
    void buildMyDatabasePage();
    void buildFactoryPage();
    QWidget* buildFactoryBottom();
    void buildOwnerPage();
    void buildPublicPage();
    QWidget* buildPublicBottom();
    void buildBottomPanel();
    void buildActions();
    void placeAreas();
    void connectLists();
    void connectOwnerTab();
    void connectActions();
    void connectInput();
    void attachLists();
    // One list tab's inputs: brand and model filters, search and reset, brand and device lists.
    struct TabInputs {
        QLineEdit* brandFilter;
        QLineEdit* modelFilter;
        QPushButton* search;
        QPushButton* reset;
        BrandListView* brands;
        QListWidget* devices;
    };
    void connectTab(BrandTabModel& tab, const TabInputs& inputs, void (CodeChooserDialog::*show)());
    void loadSharedLists();
    void reloadFactoryTab();
    void reloadMyTab();
    void reloadInternetTab();
    void reloadOwnerTab();
    // Whether the owner tab may list every upload without a filter: by setting, or for the owner.
    bool ownerListShowsAll() const;
    // Counts of the lists and whether the shared lists could be read, in the current language.
    void showListStates();
    // The factory or My Database tab's lists and filter mark, as its tab model holds them.
    void showSearchableLists(ChooserTab tab);
    void showFactory();
    void showMy();
    void showPublic();
    void showOwner();
    void updateActions();
    void dockSearch();
    void fitSearchArea(bool centre);
    void tabChanged(int tab);
    // The docked search gets the candidates of the tab that changed, when it is the active one.
    void candidatesChanged(ChooserTab changed);
    void showFilterMark(CodeSetGridView* grid, bool on);
    CodeSetGridView* gridOf(ChooserTab tab) const;
    ChooserTab currentTab() const;
    // The current row of a tab's grid: the same row of the tab model's rows.
    std::int32_t currentGridRow(ChooserTab tab) const;
    QString text(int number) const;
    void say(const QString& message, const QString& caption);
    void say(const ChooserMessage& message);
    bool ask(const QString& message);
    bool ask(const std::string& message);
    void setBusy(bool busy);
    void offerSetAside();
    bool failedAction(const ActionOutcome& outcome);
    // A take's step: the message shown, the code accepted or the chooser closed.
    void followTake(const TakeStep& step);
    // The code of an add stored under its names (the keys downloaded for a web row).
    void storeAdded(const AddStep& step, const core::CodeKeys& keys);
    void showScope(ChooserTab tab);

    void addToMyDatabase();
    void deleteFromMy();
    void copyToNew();
    void renameMy();
    // The record's names as the user edits them; false when there is nothing to go on with.
    bool editNames(RecordStep& record);
    void uploadMy();
    void exportRows();
    void exportBrands();
    void exportRecords(const std::vector<std::int32_t>& records);
    void searchOptions();
    void updateLists(int tag);
    void loginClicked();
    void manageUploads();
    void ownerDelete();
    void ownerEdit();
    // Runs a request; reply is applied on the GUI thread unless the chooser closed meanwhile.
    void request(ChooserRequests::Work work, std::function<void(const ChooserRequests::Reply&)> reply);
    void reloadWebTabs();
    bool logIn();

    // Widgets by their role; each one's objectName is the one the language file knows (tests find
    // them by it).
    QWidget* bottomPanel_;
    QLabel* loginLabel_;
    QLabel* manageUploadsLabel_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* searchOptionsButton_;
    QTabWidget* tabs_;
    QTabWidget* searchTabs_;
    QPushButton* openSearchButton_;
    QWidget* myDatabasePage_;
    QWidget* factoryPage_;
    QWidget* ownerPage_;
    QWidget* publicPage_;
    QListWidget* factoryDevices_;
    QListWidget* myDevices_;
    QListWidget* publicDevices_;
    QListWidget* ownerDevices_;
    BrandListView* factoryBrands_;
    BrandListView* myBrands_;
    BrandListView* publicBrands_;
    QLineEdit* myBrandFilter_;
    QLineEdit* factoryModelFilter_;
    QLineEdit* factoryBrandFilter_;
    QLineEdit* myModelFilter_;
    QLineEdit* publicModelFilter_;
    QLineEdit* publicBrandFilter_;
    QLineEdit* ownerModelFilter_;
    CodeSetGridView* myGrid_;
    CodeSetGridView* factoryGrid_;
    CodeSetGridView* publicGrid_;
    CodeSetGridView* ownerGrid_;
    QPushButton* mySearchButton_;
    QPushButton* myResetButton_;
    QPushButton* factoryAddButton_;
    QPushButton* factoryResetButton_;
    QPushButton* factorySearchButton_;
    QPushButton* myDeleteButton_;
    QPushButton* publicSearchButton_;
    QPushButton* myUploadButton_;
    QPushButton* publicResetButton_;
    QPushButton* myRenameButton_;
    QPushButton* myCopyButton_;
    QPushButton* publicAddButton_;
    QToolButton* factoryUpdateButton_;
    QToolButton* ownerSearchButton_;
    QToolButton* ownerUpdateButton_;
    QToolButton* ownerResetButton_;
    QToolButton* publicUpdateButton_;
    QLabel* factoryCountLabel_;
    QLabel* factoryNewLabel_;
    QLabel* publicNewLabel_;
    QLabel* publicCountLabel_;
    QWidget* factoryNewPanel_;
    QWidget* ownerNewPanel_;
    QWidget* publicNewPanel_;
    QLabel* factoryNewIcon_;
    QMenu* myGridMenu_;
    QMenu* myBrandsMenu_;
    QMenu* ownerMenu_;
    QAction* addToMyDatabaseAction_;
    QAction* deleteMyAction_;
    QAction* uploadMyAction_;
    QAction* copyMyAction_;
    QAction* renameMyAction_;
    QAction* editMyAction_;
    QAction* exportRowsAction_;
    QAction* exportBrandsAction_;
    QAction* ownerDeleteAction_;
    QAction* ownerEditAction_;

    app::AppContext& ctx_;
    core::forms::UserPrompts& prompts_;
    SearchContextSource searchContext_;
    ChooserModel model_;
    ChooserOptions& options_ = model_.options();
    std::string ignoreChars_; // the ignored characters the lists' search keys were built with
    FactoryTabModel& factory_ = model_.factory();
    MyDatabaseTabModel& my_ = model_.my();
    PublicTabModel& public_ = model_.shared();
    OwnerTabModel& owner_ = model_.owner();
    SearchDock& dock_ = model_.dock();
    UserDatabaseActions actions_;
    ChooserActionModel decide_;
    ChooserRequests requests_;
    ChooserResult result_;
    WebTaskRunner* runner_;
    web::NewsCheckThread* news_ = nullptr;
    bool shareListRead_ = false;
    bool shareIndexRead_ = false;
    bool damagedOffered_ = false;
    CodeSearchPanel* docked_ = nullptr;
    SearchCandidates candidates_;
    int closedWidth_ = 0;
    std::uint8_t translatedLanguage_ = 0;
    struct NewsCounters {
        int up = 0;
        int sys = 0;
        int raw = 0;
    };
    std::optional<NewsCounters> newsCounters_;
};

} // namespace ir::library::forms

#pragma once
// "Remote Database" (frmCodeList): the one code chooser, and the manager of the user's code
// database. Four tabs (My Database, Factory Database, Owner Database, Internet Shared Database)
// list code sets by device type, brand and model; the tab models decide what is listed, and
// ChooserActionModel what each action asks, tells and sends: the dialog only shows and forwards. A
// caller shows it modally and, after OK, reads chosen().
//
// Its parts by job: the list tabs (ChooserTabPages), the search area where a code-search panel
// docks (ChooserSearchArea), the actions on the web service (ChooserWebActions) and on the user
// database (ChooserDatabaseActions); the dialog holds the bottom panel and the actions, loads the
// lists and takes the code.

#include "library/forms/ChooserMessages.h"
#include "library/forms/ChooserSearchArea.h"
#include "library/forms/ChooserWebActions.h"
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
class QMenu;
class QPushButton;
class QWidget;

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}
namespace ir::device {
class DeviceLinkBridge;
}

namespace ir::library::forms {

class ChooserDatabaseActions;
class ChooserTabPages;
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
    // For a code-search panel docked in the search area: shared codes stay out of the factory tab
    // while it is open, and its result filter narrows the factory and My Database tabs.
    void setSharedHidden(bool hidden);
    void setResultFilter(bool on, const std::vector<std::int32_t>& codes);
    // The device link the docked searches send and learn through (the run's data around it);
    // without one the panel opens empty.
    void setDeviceBridge(device::DeviceLinkBridge* bridge);
    // What a docked search is made with; setDeviceBridge sets it, tests give a rig of their own.
    using SearchContextSource = std::function<SearchPanelContext()>;
    void setSearchContext(SearchContextSource source) { search_->setContext(std::move(source)); }
    CodeSearchPanel* dockedSearch() const { return search_->docked(); }
    // The candidates last handed to the docked search.
    const SearchCandidates& searchCandidates() const { return search_->candidates(); }
    // The open/close button of the search area.
    void toggleSearchPanel();
    // The search's result list as candidate indexes: the active tab keeps only their codes.
    void applySearchScope(const std::vector<std::int32_t>& candidateIndexes);

    // The chooser's own requests; tests wait on it.
    WebTaskRunner* webRunner() const { return web_->runner(); }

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
    // The bottom panel and the actions; the tabs and the search area make their own.
    void buildBottomPanel();
    void buildActions();
    void placeAreas();
    void connectActions();
    void attachLists();
    void loadSharedLists();
    void reloadFactoryTab();
    void reloadMyTab();
    void reloadInternetTab();
    void reloadOwnerTab();
    void reloadWebTabs();
    // Whether the owner tab may list every upload without a filter: by setting, or for the owner.
    bool ownerListShowsAll() const;
    // Counts of the lists and whether the shared lists could be read, in the current language.
    void showListStates();
    // A tab's lists shown again, then what follows from them.
    void showTab(ChooserTab tab);
    // The actions' states and the docked search's candidates after a tab's lists changed.
    void tabListsChanged(ChooserTab tab);
    void updateActions();
    void tabChanged(int tab);
    ChooserTab currentTab() const;
    std::int32_t currentGridRow(ChooserTab tab) const;
    std::string modelFilterText(ChooserTab tab) const;
    QString text(int number) const;
    void setBusy(bool busy);
    // A take's step: the message shown, the code accepted or the chooser closed.
    void followTake(const TakeStep& step);
    // The tab the search's result narrowed, its model filter emptied, marked as filtered.
    void showScope(ChooserTab tab);

    void searchOptions();
    // A download run of the shared lists ended well (ownerRun: the owner list's): they are read
    // again and shown.
    void sharedListsFetched(bool ownerRun);

    app::AppContext& ctx_;
    core::forms::UserPrompts& prompts_;
    ChooserModel model_;
    ChooserOptions& options_ = model_.options();
    std::string ignoreChars_; // the ignored characters the lists' search keys were built with
    FactoryTabModel& factory_ = model_.factory();
    MyDatabaseTabModel& my_ = model_.my();
    PublicTabModel& public_ = model_.shared();
    OwnerTabModel& owner_ = model_.owner();
    UserDatabaseActions actions_;
    ChooserActionModel decide_;
    ChooserRequests requests_;
    ChooserResult result_;

    // The parts by job; each widget's objectName is the one the language file knows (tests find
    // them by it).
    ChooserMessages messages_;
    ChooserTabPages* pages_;
    ChooserSearchArea* search_;
    ChooserWebActions* web_;
    ChooserDatabaseActions* database_;
    QWidget* bottomPanel_ = nullptr;
    QLabel* loginLabel_ = nullptr;
    QLabel* manageUploadsLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* searchOptionsButton_ = nullptr;
    QMenu* myGridMenu_ = nullptr;
    QMenu* myBrandsMenu_ = nullptr;
    QMenu* ownerMenu_ = nullptr;
    QAction* addToMyDatabaseAction_ = nullptr;
    QAction* deleteMyAction_ = nullptr;
    QAction* uploadMyAction_ = nullptr;
    QAction* copyMyAction_ = nullptr;
    QAction* renameMyAction_ = nullptr;
    QAction* editMyAction_ = nullptr;
    QAction* exportRowsAction_ = nullptr;
    QAction* exportBrandsAction_ = nullptr;
    QAction* ownerDeleteAction_ = nullptr;
    QAction* ownerEditAction_ = nullptr;

    bool shareListRead_ = false;
    bool shareIndexRead_ = false;
    bool damagedOffered_ = false;
    std::uint8_t translatedLanguage_ = 0;
    struct NewsCounters {
        int up = 0;
        int sys = 0;
        int raw = 0;
    };
    std::optional<NewsCounters> newsCounters_;
};

} // namespace ir::library::forms

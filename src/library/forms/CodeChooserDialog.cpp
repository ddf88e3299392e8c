/*
 * Builds the code chooser's bottom panel, actions and layout, points the tab models inside model_
 * at the factory database, the shared lists and the user database held by AppContext, and wires
 * every button, menu action and label to ChooserTabPages, ChooserSearchArea, ChooserWebActions or
 * ChooserDatabaseActions. The dialog keeps the flags saying whether each shared list could be
 * read, the ignored characters the search keys were built with, and the last news counters, so
 * list states and texts can be shown again in another language. Taking a code asks decide_ for a
 * step; a download step runs through the web runner, and its reply ends in followTake like any
 * other step. While the runner is busy, setBusy disables the tabs, OK and Search Option, and both
 * labels ignore clicks.
 */
#include "library/forms/CodeChooserDialog.h"

#include "app/AppContext.h"
#include "base/IniFile.h"
#include "core/ConfigFile.h"
#include "core/LanguageTexts.h"
#include "core/RemoteDbFile.h"
#include "core/TextIds.h"
#include "core/UserDatabaseIndex.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"
#include "core/forms/SettingsDialog.h"
#include "core/forms/UserPrompts.h"
#include "library/forms/BrandListView.h"
#include "library/forms/ChooserDatabaseActions.h"
#include "library/forms/ChooserSearchArea.h"
#include "library/forms/ChooserTabPages.h"
#include "library/forms/ChooserWebActions.h"
#include "library/forms/CodeSearchPanel.h"
#include "library/forms/CodeSetGridView.h"
#include "library/forms/SearchPanelContext.h"
#include "library/models/LoginCaption.h"
#include "web/ShareLists.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ir::library::forms {

using core::forms::toQString;
using core::forms::toStdString;

// Members are built in the order the header declares them, not the order of this list: decide_
// needs model_ and actions_, web_ needs messages_, decide_, requests_ and pages_, and database_
// needs *web_. Moving a member up in the header would hand one of these objects a reference to a
// member that is not yet built.
CodeChooserDialog::CodeChooserDialog(app::AppContext& context, core::forms::UserPrompts& prompts,
                                     QWidget* parent)
    : QDialog(parent), ctx_(context), prompts_(prompts),
      actions_(context.core().appFile(core::kMyDatabaseFileName), context.engine().ProtocolLib),
      decide_({model_, actions_, context.core(), context.web(), context.factoryDb(), context.keyNames(),
               context.engine().ProtocolLib}),
      requests_(context.web(), context.engine().ProtocolLib), messages_(prompts, context.core()),
      pages_(new ChooserTabPages(model_, context.core(), this)),
      search_(new ChooserSearchArea(model_, context.core(), *pages_, *this)),
      web_(new ChooserWebActions(context, prompts, messages_, decide_, requests_, *pages_, this)),
      database_(new ChooserDatabaseActions(
          {context.core(), prompts, messages_, decide_, actions_, requests_, *web_, *pages_}, this)) {
    setObjectName(QStringLiteral("frmCodeList"));
    setWindowTitle(QStringLiteral("Remote Database"));
    // The order matters: buildActions reaches into pages_' My Database widgets; placeAreas needs
    // bottomPanel_ and must follow every button's creation, so its loop clears them all;
    // connectActions needs both the buttons and the actions.
    buildBottomPanel();
    buildActions();
    placeAreas();
    connectActions();
    // The lists are attached and read before any tab is reloaded, and after connectActions, so a
    // tab change fired by setCurrentIndex already finds the models attached.
    attachLists();
    pages_->tabWidget()->setCurrentIndex(static_cast<int>(ChooserTab::Factory));
    reloadFactoryTab();
    reloadMyTab();
    reloadInternetTab();
    reloadOwnerTab();
    // LangIndex is recorded only after the texts are applied, so showEvent retranslates only when
    // the language changed after this point.
    core::forms::translateForm(this, ctx_.core());
    translatedLanguage_ = ctx_.core().LangIndex;
    search_->showCaption();
    // The language file's caption is the logged-out one.
    updateLoginLabel();
}

// The switches of config.ini, and the tab models over the factory database, the shared lists and
// the user database.
void CodeChooserDialog::attachLists() {
    // Missing keys take the settings dialog's defaults.
    const base::IniFile config = core::LoadConfigIni(ctx_.core());
    // Each switch falls back to the settings dialog's default when config.ini lacks the key.
    options_.autoSearch = config.readBool(core::kConfigSection, "AutoSearch", core::kDefaultAutoSearch);
    options_.brandLeft = config.readBool(core::kConfigSection, "BrandLeft", core::kDefaultBrandLeft);
    options_.typeByPage = config.readBool(core::kConfigSection, "TypeByPage", core::kDefaultTypeByPage);

    core::FactoryDb& db = ctx_.factoryDb();
    // Keys are built only when their count differs from the models' count, e.g. no keys yet for a
    // database with models; matching counts reuse the keys already built.
    if (db.RemoteDb.SearchKeys.size() != db.RemoteDb.Models.size())
        core::BuildModelSearchKeys(db.SearchIgnoreChars, db.RemoteDb);
    // Fills the shared lists in the web state and records whether each could be read, before the
    // tab models attach to those lists.
    loadSharedLists();
    web::WebState& web = ctx_.web();
    factory_.attach({&db.RemoteDb, &web.ShareList, &web.ShareModelKeys, &web.SysDownList, db.CodeCount()});
    public_.attach(&web.ShareIndexList, &web.ShareIndexModelKeys);
    owner_.attach(&web.ShareList, db.SearchIgnoreChars);
    // The load result is not checked here; a damaged database is offered for setting aside once,
    // when the dialog is first shown.
    core::LoadMyDatabaseIndex(ctx_.userDatabase(), ctx_.userDatabaseIndex().MyDbIndex);
    my_.attach(&ctx_.userDatabaseIndex().MyDbIndex, db.SearchIgnoreChars);
    // Kept so applySettings can tell when the factory database's ignored characters changed and
    // the other lists' keys need rebuilding.
    ignoreChars_ = db.SearchIgnoreChars;
}

CodeChooserDialog::~CodeChooserDialog() {
    // Cancelled so no pending reply, whose callbacks capture this dialog, is applied after it is
    // gone.
    web_->runner()->cancel();
}

void CodeChooserDialog::buildBottomPanel() {
    bottomPanel_ = new QWidget(this);
    bottomPanel_->setObjectName(QStringLiteral("Panel1"));
    // Each label gets the dialog as event filter, so eventFilter receives its mouse releases; the
    // hand cursor marks it as clickable.
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), bottomPanel_);
        l->setObjectName(QLatin1String(name));
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        return l;
    };
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), bottomPanel_);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    loginLabel_ = label("labLogin", "Login");
    loginLabel_->setToolTip(QStringLiteral("For internet share  database"));
    manageUploadsLabel_ = label("labTipWeb", "Manage my uploaded files");
    // The caption is built from the logged-in user's data, so it is shown as plain text, never as
    // rich text.
    loginLabel_->setTextFormat(Qt::PlainText);
    okButton_ = button("Button1", "&Ok");
    cancelButton_ = button("Button2", "&Cancel");
    searchOptionsButton_ = button("Button3", "&Search Option");
    auto* row = new QHBoxLayout(bottomPanel_);
    row->addWidget(loginLabel_);
    row->addSpacing(16);
    row->addWidget(manageUploadsLabel_);
    row->addStretch();
    row->addWidget(searchOptionsButton_);
    row->addWidget(okButton_);
    row->addWidget(cancelButton_);
}

void CodeChooserDialog::buildActions() {
    auto action = [this](const char* name, const char* caption) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    addToMyDatabaseAction_ = action("actAddToMydata", "Add to the my database");
    deleteMyAction_ = action("actDelFromMy", "&Delete");
    uploadMyAction_ = action("actonUpLoad", "Upload");
    uploadMyAction_->setToolTip(QStringLiteral("Upload to share database"));
    copyMyAction_ = action("actCopyNew", "Copy to new");
    renameMyAction_ = action("actRenameMy", "Rename Info.");
    editMyAction_ = action("actEditMy", "Edit Code");
    exportRowsAction_ = action("actnSaveTxt", "Save to  IR File");
    exportBrandsAction_ = action("Action1", "Save to  IR File");
    ownerDeleteAction_ = action("MenuItem1", "&Delete");
    ownerEditAction_ = action("MenuItem4", "Edit Code");
    myGridMenu_ = new QMenu(this);
    myGridMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    // The grids use ActionsContextMenu, so the right-click menu is the widget's own action list;
    // the QMenu objects hold the same actions and carry the object names the language file knows.
    myGridMenu_->addActions(
        {deleteMyAction_, uploadMyAction_, copyMyAction_, renameMyAction_, editMyAction_, exportRowsAction_});
    const ListTabWidgets& my = pages_->widgets(ChooserTab::MyDatabase);
    my.grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    my.grid->addActions(myGridMenu_->actions());
    myBrandsMenu_ = new QMenu(this);
    myBrandsMenu_->setObjectName(QStringLiteral("PopupMenu2"));
    myBrandsMenu_->addAction(exportBrandsAction_);
    my.brands->setContextMenuPolicy(Qt::ActionsContextMenu);
    my.brands->addAction(exportBrandsAction_);
    ownerMenu_ = new QMenu(this);
    ownerMenu_->setObjectName(QStringLiteral("popAdmin"));
    // The owner menu's actions are not put on the owner grid here; updateLoginLabel adds them only
    // while the logged-in user is the owner.
    ownerMenu_->addActions({ownerDeleteAction_, ownerEditAction_});
}

// The tabs with the search area at their right, the bottom panel below.
void CodeChooserDialog::placeAreas() {
    auto* top = new QHBoxLayout;
    top->addWidget(pages_->tabWidget(), 1);
    top->addLayout(search_->makeColumn());
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addWidget(bottomPanel_);
    resize(980, 600);
    // Enter in a filter edit searches; it must not also press a button and close the chooser.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

QString CodeChooserDialog::text(int number) const {
    // The number is one of core::msg's message numbers, looked up in the current language.
    return toQString(core::GetLangMessage(ctx_.core(), number));
}

// Connected to the runner's busyChanged; Cancel stays enabled, so the user can still close the
// chooser during a request.
void CodeChooserDialog::setBusy(bool busy) {
    pages_->tabWidget()->setEnabled(!busy);
    for (QWidget* w : {static_cast<QWidget*>(okButton_), static_cast<QWidget*>(searchOptionsButton_)})
        w->setEnabled(!busy);
    if (busy) {
        setWindowTitle(text(core::msg::kPleaseWait));
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        // Becoming idle restores the translated captions the busy state replaced, then the search
        // caption and the login label.
        core::forms::translateForm(this, ctx_.core());
        search_->showCaption();
        updateLoginLabel();
        // When the translation left the wait text as the title, the fixed caption is put back.
        if (windowTitle() == text(core::msg::kPleaseWait)) setWindowTitle(QStringLiteral("Remote Database"));
    }
}

void CodeChooserDialog::loadSharedLists() {
    const ChooserRequests::ListsRead read = requests_.loadLists(ctx_.factoryDb().SearchIgnoreChars);
    // These flags let the list states tell a list that could not be read from one that was read
    // but is empty.
    shareListRead_ = read.shareList;
    shareIndexRead_ = read.shareIndex;
}

void CodeChooserDialog::reloadFactoryTab() {
    // Each reload gets the current language's all-entries text.
    factory_.reload(toStdString(text(core::msg::kAllEntries)));
    showTab(ChooserTab::Factory);
    showListStates();
}

void CodeChooserDialog::reloadMyTab() {
    my_.reload(toStdString(text(core::msg::kAllEntries)));
    showTab(ChooserTab::MyDatabase);
}

// A list that could not be read says so; an empty list alone would read as "no codes".
void CodeChooserDialog::reloadInternetTab() {
    public_.reload(toStdString(text(core::msg::kAllEntries)));
    showTab(ChooserTab::Public);
    showListStates();
}

void CodeChooserDialog::reloadOwnerTab() {
    // Whether every upload may be listed, and the filter from the owner tab's edit, are set before
    // the reload, which fills the list from them.
    owner_.showAll = ownerListShowsAll();
    owner_.setFilter(toStdString(pages_->widgets(ChooserTab::Owner).modelFilter->text()));
    owner_.reload(toStdString(text(core::msg::kAllEntries)));
    showTab(ChooserTab::Owner);
    showListStates();
}

bool CodeChooserDialog::ownerListShowsAll() const {
    // Either the ShowAllShares setting or an owner login lets the owner tab list everything.
    return ctx_.core().ShowAllShares || isOwner(ctx_.web().UserInfo, ctx_.web().CustomerNumber);
}

void CodeChooserDialog::showListStates() {
    pages_->showListStates(decide_.listStates(shareListRead_, shareIndexRead_));
}

void CodeChooserDialog::retranslate() {
    // Recorded first so showEvent sees this language as applied.
    translatedLanguage_ = ctx_.core().LangIndex;
    core::forms::translateForm(this, ctx_.core());
    // The docked search's own captions win over the chooser's of the same name.
    if (search_->docked() != nullptr) core::forms::translateForm(search_->docked(), ctx_.core());
    search_->showCaption();
    pages_->copyOwnerCaptions();
    const std::string all = toStdString(text(core::msg::kAllEntries));
    // The all-entries text lives in each model, so every model takes it before pages_ shows the
    // lists again.
    factory_.setAllText(all);
    my_.setAllText(all);
    public_.setAllText(all);
    owner_.setAllText(all);
    pages_->showAgain();
    showListStates();
    // The news texts depend on the language; the counters saved by showNewsCounters are shown
    // again, and nothing is shown when none have arrived yet.
    if (newsCounters_) showNewsCounters(newsCounters_->up, newsCounters_->sys, newsCounters_->raw);
    updateLoginLabel();
}

void CodeChooserDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A LanguageChange event retranslates at once, whether or not the dialog is visible.
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void CodeChooserDialog::showTab(ChooserTab tab) {
    pages_->show(tab);
    // Showing a tab's lists is always followed by the action states and, for two tabs, the search
    // candidates.
    tabListsChanged(tab);
}

void CodeChooserDialog::tabListsChanged(ChooserTab tab) {
    updateActions();
    // Only the factory and My Database tabs feed candidates to a docked search.
    if (tab == ChooserTab::Factory || tab == ChooserTab::MyDatabase) search_->candidatesChanged(tab);
}

void CodeChooserDialog::updateActions() {
    const ListTabWidgets& my = pages_->widgets(ChooserTab::MyDatabase);
    ChooserSelection selection;
    selection.tab = pages_->tabWidget()->currentIndex();
    // Only indexes 0 to 3 name one of the four tabs; with no current tab (index -1) currentRow
    // stays false and no invalid ChooserTab is made.
    selection.currentRow = selection.tab >= 0 && selection.tab < 4 &&
                           currentGridRow(static_cast<ChooserTab>(selection.tab)) >= 0;
    selection.myCurrentRow = my.grid->currentRow() >= 0;
    // An empty grid counts as nothing selected without asking it for its selected rows.
    selection.myRowsSelected = my.grid->rowCount() > 0 && !my.grid->selectedRows().empty();
    selection.myBrandsSelected = my.brands->selectionModel()->hasSelection();
    const ChooserActionState state = decide_.state(selection);
    search_->setOpenEnabled(state.openSearch);
    addToMyDatabaseAction_->setEnabled(state.addToMyDatabase);
    // The Add buttons on the Factory and Public tabs trigger addToMyDatabaseAction_, so they
    // follow its state.
    pages_->widgets(ChooserTab::Factory).add->setEnabled(state.addToMyDatabase);
    pages_->widgets(ChooserTab::Public).add->setEnabled(state.addToMyDatabase);
    for (QAction* a : {deleteMyAction_, uploadMyAction_, copyMyAction_, renameMyAction_, editMyAction_})
        a->setEnabled(state.myRow);
    const MyRecordButtons& buttons = pages_->myButtons();
    // The My Database record buttons trigger the same actions as the menu, so they share the
    // action's state.
    for (QPushButton* b : {buttons.remove, buttons.upload, buttons.rename, buttons.copy})
        b->setEnabled(state.myRow);
    exportRowsAction_->setEnabled(state.exportRows);
    exportBrandsAction_->setEnabled(state.exportBrands);
}

ChooserTab CodeChooserDialog::currentTab() const {
    return pages_->current();
}

std::int32_t CodeChooserDialog::currentGridRow(ChooserTab tab) const {
    return pages_->currentRow(tab);
}

void CodeChooserDialog::selectDevicesByPageName(const QString& pageName) {
    // Does nothing unless TypeByPage is on.
    if (!options_.typeByPage) return;
    // The same ticks as before leave the lists, and a docked search's progress, as they are.
    if (factory_.tickDevicesOfPage(toStdString(pageName))) showTab(ChooserTab::Factory);
    if (my_.tickDevicesOfPage(toStdString(pageName))) showTab(ChooserTab::MyDatabase);
}

void CodeChooserDialog::reloadMyDatabase() {
    BrandListView* brands = pages_->widgets(ChooserTab::MyDatabase).brands;
    // The current brand's name is taken before the reload, which rebuilds the brand list.
    const QString brand = brands->text(brands->currentRow());
    const core::MyDatabaseResult loaded =
        core::LoadMyDatabaseIndex(ctx_.userDatabase(), ctx_.userDatabaseIndex().MyDbIndex);
    reloadMyTab();
    // The user stays with the brand being worked on.
    const int same = brand.isEmpty() ? -1 : brands->rowOf(brand);
    if (same >= 0) brands->setCurrentRow(same);
    // Setting aside is offered only for a load that failed while the chooser is on screen.
    if (loaded != core::MyDatabaseResult::Ok && isVisible()) database_->offerSetAside();
}

void CodeChooserDialog::updateLoginLabel() {
    const web::WebUser& user = ctx_.web().UserInfo;
    loginLabel_->setText(toQString(LoginCaption(user, ctx_.web().CustomerNumber, ctx_.core())));
    CodeSetGridView* ownerGrid = pages_->widgets(ChooserTab::Owner).grid;
    // The owner grid's actions are removed and its menu turned off on every call, so after a
    // logout the owner's delete and edit are gone; they come back only for the owner.
    for (QAction* a : ownerGrid->actions())
        ownerGrid->removeAction(a);
    ownerGrid->setContextMenuPolicy(Qt::NoContextMenu);
    if (isOwner(user, ctx_.web().CustomerNumber)) {
        ownerGrid->addActions(ownerMenu_->actions());
        ownerGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    const bool showAll = ownerListShowsAll();
    // The owner grid is refilled only when the show-all decision changed, e.g. on the owner's
    // login or logout, not on every caption update.
    if (showAll != owner_.showAll) {
        owner_.showAll = showAll;
        owner_.fillGrid();
        showTab(ChooserTab::Owner);
    }
}

void CodeChooserDialog::showNewsCounters(int upCount, int sys, int rawCount) {
    // Kept so retranslate can show the same counters in a new language.
    newsCounters_ = NewsCounters{upCount, sys, rawCount};
    pages_->showNews(decide_.news(upCount, sys, rawCount));
}

void CodeChooserDialog::setSharedHidden(bool hidden) {
    // Unchanged, nothing is reloaded.
    if (factory_.hideShared == hidden) return;
    factory_.hideShared = hidden;
    reloadFactoryTab();
}

void CodeChooserDialog::setResultFilter(bool on, const std::vector<std::int32_t>& codes) {
    // The model returns false when the filter changed nothing, and then no tab is shown again;
    // otherwise both tabs it narrows are shown.
    if (!model_.setResultFilter(on, codes, modelFilterText(ChooserTab::Factory),
                                modelFilterText(ChooserTab::MyDatabase)))
        return;
    showTab(ChooserTab::Factory);
    showTab(ChooserTab::MyDatabase);
}

void CodeChooserDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed over its owner the first time; later it opens where it was left, not centred anew
    // for a size that changed in between (and the dialogs it owns with it).
    setAttribute(Qt::WA_Moved);
    // The language may have changed while the chooser was hidden.
    if (translatedLanguage_ != ctx_.core().LangIndex) retranslate();
    // The login and the owner captions are refreshed on every show, as they may have changed while
    // the chooser was hidden.
    updateLoginLabel();
    pages_->copyOwnerCaptions();
    // The damaged-database offer is made at most once in the dialog's lifetime, on the first show.
    if (!damagedOffered_) {
        damagedOffered_ = true;
        if (decide_.databaseDamaged()) database_->offerSetAside();
    }
}

void CodeChooserDialog::done(int result) {
    // accept(), reject() and acceptWith all end here, so every close cancels the runner and a
    // download reply cannot accept or reject a chooser that already closed.
    web_->runner()->cancel();
    // A transmitting search stops here, before the chooser goes.
    search_->chooserClosed();
    QDialog::done(result);
}

void CodeChooserDialog::acceptWith(ChooserResult result) {
    // The result is stored before done, so chosen() is valid once the dialog reports Accepted.
    result_ = std::move(result);
    done(QDialog::Accepted);
}

void CodeChooserDialog::reloadWebTabs() {
    // The factory tab is reloaded too, because it lists the shared codes of ShareList beside the
    // factory codes.
    reloadFactoryTab();
    reloadOwnerTab();
    reloadInternetTab();
}

void CodeChooserDialog::takeCode(TakenBy how) {
    // A second take while a request runs is ignored.
    if (web_->runner()->busy()) return;
    const ChooserTab tab = currentTab();
    const TakeStep step = decide_.take(tab, currentGridRow(tab), how);
    // Steps other than a download are followed at once; a download sends a request and follows the
    // step decide_ derives from its reply.
    if (step.what != TakeStep::Kind::Download) return followTake(step);
    web_->request(
        requests_.download(step.path), [this, pending = step.result](const ChooserRequests::Reply& reply) {
            TakeStep done = decide_.downloaded(pending, reply);
            if (done.message) messages_.tell(*done.message);
            emit webActionFinished(reply.ok, done.message ? toQString(done.message->text) : QString());
            // The message was already shown above and reported with webActionFinished; clearing it
            // keeps followTake from showing it a second time.
            done.message.reset();
            followTake(done);
        });
}

void CodeChooserDialog::followTake(const TakeStep& step) {
    // The web tabs are reloaded and the message shown before the chooser accepts or closes.
    if (step.reloadWebTabs) reloadWebTabs();
    if (step.message) messages_.tell(*step.message);
    switch (step.what) {
    case TakeStep::Kind::Accept:
        // result_ is set before accept(), which closes the dialog through done.
        result_ = step.result;
        if (step.logFactoryTake) requests_.logFactoryTake(result_);
        return accept();
    case TakeStep::Kind::Close:
        return reject();
    case TakeStep::Kind::Stay:
    // A download step is handled by takeCode, which follows the step that comes from its reply.
    case TakeStep::Kind::Download:
        return;
    }
}

void CodeChooserDialog::searchOptions() {
    core::forms::SettingsDialog dialog(ctx_.core(), this);
    dialog.showSearchPageOnly();
    // Works on a copy, so options_ still holds the old values when applySettings compares them.
    ChooserOptions options = options_;
    const bool accepted = prompts_.runDialog(dialog);
    const core::ConfigureSettings chosen = dialog.settingsFromControls();
    if (accepted) {
        options.autoSearch = chosen.AutoSearch;
        core::FactoryDb& db = ctx_.factoryDb();
        // The factory keys are rebuilt only when the ignored characters changed; applySettings
        // then sees them differ from ignoreChars_ and rebuilds the other lists' keys.
        if (chosen.IgnoreChars != db.SearchIgnoreChars) {
            db.SearchIgnoreChars = chosen.IgnoreChars;
            core::BuildModelSearchKeys(chosen.IgnoreChars, db.RemoteDb);
        }
    }
    options.brandLeft = chosen.BrandLeft;
    options.typeByPage = chosen.TypeByPage;
    applySettings(options);
}

void CodeChooserDialog::applySettings(const ChooserOptions& options) {
    // Compared before options_ is overwritten.
    const bool brandLeftChanged = options.brandLeft != options_.brandLeft;
    options_ = options;
    const std::string& ignore = ctx_.factoryDb().SearchIgnoreChars;
    // The factory database's characters are compared with those the shared lists and My Database
    // last used; the factory keys themselves are rebuilt by whoever changed the characters.
    const bool ignoreChanged = ignore != ignoreChars_;
    if (ignoreChanged) {
        ignoreChars_ = ignore;
        requests_.buildKeys(ignore);
        my_.attach(&ctx_.userDatabaseIndex().MyDbIndex, ignore);
        owner_.attach(&ctx_.web().ShareList, ignore);
    }
    // A change of AutoSearch or TypeByPage alone reloads no tab; brand side or ignored characters
    // reload all four.
    if (!brandLeftChanged && !ignoreChanged) return;
    reloadFactoryTab();
    reloadMyTab();
    reloadInternetTab();
    reloadOwnerTab();
}

// A download run of the shared lists ended well: they are read again and shown.
void CodeChooserDialog::sharedListsFetched(bool ownerRun) {
    // The read flags are replaced by the new run's, so the list states follow the latest read.
    const ChooserRequests::ListsRead read =
        requests_.loadListsAfterRun(ctx_.factoryDb().SearchIgnoreChars, ownerRun);
    shareListRead_ = read.shareList;
    shareIndexRead_ = read.shareIndex;
    // An owner run changes ShareList, which the factory and owner tabs list; the other run changes
    // the shared index, which only the Public tab lists.
    if (ownerRun) {
        reloadFactoryTab();
        reloadOwnerTab();
    } else {
        reloadInternetTab();
    }
}

void CodeChooserDialog::setDeviceBridge(device::DeviceLinkBridge* bridge) {
    // Without a bridge the search context is cleared, so a panel opens empty.
    if (bridge == nullptr) {
        search_->setContext(nullptr);
        return;
    }
    // The lambda keeps the bridge pointer, so the bridge must stay alive while a docked search may
    // still be made from it.
    search_->setContext([this, bridge] { return appSearchContext(ctx_, *bridge, prompts_); });
}

void CodeChooserDialog::toggleSearchPanel() {
    // The override cursor is restored at the end of every path, as nothing in between returns
    // early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SearchDock::Toggled toggled = search_->toggle();
    // The toggle's result decides whether shared codes leave the factory tab, then the current tab
    // hands its candidates to the search.
    setSharedHidden(toggled.hideShared);
    search_->candidatesChanged(currentTab());
    search_->fit(true);
    QApplication::restoreOverrideCursor();
}

std::string CodeChooserDialog::modelFilterText(ChooserTab tab) const {
    return toStdString(pages_->widgets(tab).modelFilter->text());
}

void CodeChooserDialog::tabChanged(int tab) {
    // The model decides from the new index and both model filters what changed.
    const ChooserModel::TabChange change =
        model_.chooseTab(tab, modelFilterText(ChooserTab::Factory), modelFilterText(ChooserTab::MyDatabase));
    if (change.listsChanged) {
        showTab(ChooserTab::Factory);
        showTab(ChooserTab::MyDatabase);
    }
    if (change.switchTo) {
        // Setting another index emits currentChanged again, so this method runs once more for the
        // new tab and updates the actions there; this call stops here.
        pages_->tabWidget()->setCurrentIndex(*change.switchTo);
        return;
    }
    if (change.candidatesChanged) search_->candidatesChanged(static_cast<ChooserTab>(tab));
    updateActions();
}

void CodeChooserDialog::applySearchScope(const std::vector<std::int32_t>& candidateIndexes) {
    // Without a docked search there is nothing to scope.
    if (search_->docked() == nullptr) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only a tab the scope actually narrowed is shown again.
    if (const std::optional<ChooserTab> narrowed = search_->applyScope(candidateIndexes))
        showScope(*narrowed);
    QApplication::restoreOverrideCursor();
}

// The docked search keeps the candidates its result indexes.
void CodeChooserDialog::showScope(ChooserTab tab) {
    QLineEdit* modelFilter = pages_->widgets(tab).modelFilter;
    {
        // The blocker silences the edit's signals for the clearing alone and ends before the tab
        // is shown.
        const QSignalBlocker block(modelFilter);
        modelFilter->clear();
    }
    pages_->show(tab);
    updateActions();
}

bool CodeChooserDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only a mouse release on one of the two labels while the runner is idle acts, and the event
    // is consumed; during a request it passes on unhandled.
    if (event->type() == QEvent::MouseButtonRelease && !web_->runner()->busy()) {
        if (watched == loginLabel_) {
            web_->loginClicked();
            return true;
        }
        if (watched == manageUploadsLabel_) {
            web_->manageUploads();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CodeChooserDialog::connectActions() {
    // Tab list changes, selections and double clicks all come from pages_; a double click and OK
    // take a code in two different ways.
    connect(pages_, &ChooserTabPages::listsChanged, this, &CodeChooserDialog::tabListsChanged);
    connect(pages_, &ChooserTabPages::selectionChanged, this, &CodeChooserDialog::updateActions);
    connect(pages_, &ChooserTabPages::codeDoubleClicked, this, [this] { takeCode(TakenBy::DoubleClick); });
    connect(pages_->tabWidget(), &QTabWidget::currentChanged, this, &CodeChooserDialog::tabChanged);
    connect(okButton_, &QPushButton::clicked, this, [this] { takeCode(TakenBy::OkButton); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    for (const ChooserTab tab : {ChooserTab::Factory, ChooserTab::Public})
        connect(pages_->widgets(tab).add, &QPushButton::clicked, addToMyDatabaseAction_, &QAction::trigger);
    const MyRecordButtons& my = pages_->myButtons();
    connect(my.remove, &QPushButton::clicked, deleteMyAction_, &QAction::trigger);
    connect(my.upload, &QPushButton::clicked, uploadMyAction_, &QAction::trigger);
    connect(my.rename, &QPushButton::clicked, renameMyAction_, &QAction::trigger);
    connect(my.copy, &QPushButton::clicked, copyMyAction_, &QAction::trigger);
    connect(addToMyDatabaseAction_, &QAction::triggered, database_, &ChooserDatabaseActions::add);
    connect(deleteMyAction_, &QAction::triggered, database_, &ChooserDatabaseActions::remove);
    connect(uploadMyAction_, &QAction::triggered, web_, &ChooserWebActions::uploadMy);
    connect(copyMyAction_, &QAction::triggered, database_, &ChooserDatabaseActions::copyToNew);
    connect(renameMyAction_, &QAction::triggered, database_, &ChooserDatabaseActions::rename);
    connect(editMyAction_, &QAction::triggered, this, [this] {
        // decide_ maps the grid row to a user-database record; a negative result means no record,
        // and nothing is emitted.
        const std::int32_t r = decide_.myRecord(currentGridRow(ChooserTab::MyDatabase));
        if (r >= 0) emit editMyCodeRequested(r);
    });
    connect(exportRowsAction_, &QAction::triggered, database_, &ChooserDatabaseActions::exportRows);
    connect(exportBrandsAction_, &QAction::triggered, database_, &ChooserDatabaseActions::exportBrands);
    connect(ownerDeleteAction_, &QAction::triggered, web_, &ChooserWebActions::ownerDelete);
    connect(ownerEditAction_, &QAction::triggered, web_, &ChooserWebActions::ownerEdit);
    connect(searchOptionsButton_, &QPushButton::clicked, this, &CodeChooserDialog::searchOptions);
    connect(search_, &ChooserSearchArea::toggleAsked, this, &CodeChooserDialog::toggleSearchPanel);
    connect(search_, &ChooserSearchArea::scopeAsked, this, &CodeChooserDialog::applySearchScope);
    // The runner's busy state drives setBusy, which blocks the tabs and buttons during any
    // request.
    connect(web_->runner(), &WebTaskRunner::busyChanged, this, &CodeChooserDialog::setBusy);
    connect(web_, &ChooserWebActions::loginChanged, this, &CodeChooserDialog::updateLoginLabel);
    connect(web_, &ChooserWebActions::sharedListsChanged, this, &CodeChooserDialog::reloadWebTabs);
    connect(web_, &ChooserWebActions::sharedListsFetched, this, &CodeChooserDialog::sharedListsFetched);
    connect(web_, &ChooserWebActions::tipsRequested, this, &CodeChooserDialog::tipsRequested);
    connect(web_, &ChooserWebActions::editUploadRequested, this, &CodeChooserDialog::editUploadRequested);
    connect(web_, &ChooserWebActions::webActionFinished, this, &CodeChooserDialog::webActionFinished);
    // A changed user database rebuilds its index and tab from the file; stale web tabs after a
    // database action are reloaded like after a web action.
    connect(database_, &ChooserDatabaseActions::databaseChanged, this, &CodeChooserDialog::reloadMyDatabase);
    connect(database_, &ChooserDatabaseActions::webTabsStale, this, &CodeChooserDialog::reloadWebTabs);
    connect(database_, &ChooserDatabaseActions::webActionFinished, this,
            &CodeChooserDialog::webActionFinished);
}

} // namespace ir::library::forms

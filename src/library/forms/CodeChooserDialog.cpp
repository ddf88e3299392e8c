#include "library/forms/CodeChooserDialog.h"

#include "app/AppContext.h"
#include "base/IniFile.h"
#include "core/ConfigFile.h"
#include "core/LanguageTexts.h"
#include "core/RemoteDbFile.h"
#include "core/TextIds.h"
#include "core/UserDatabaseIndex.h"
#include "core/forms/BrandInputDialog.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "core/forms/SettingsDialog.h"
#include "core/forms/UserPrompts.h"
#include "library/forms/BrandListView.h"
#include "library/forms/CodeSetGridView.h"
#include "library/forms/KeyCodeSearchPanel.h"
#include "library/forms/LearnSearchPanel.h"
#include "library/forms/SearchPanelContext.h"
#include "library/forms/TransmitSearchPanel.h"
#include "library/models/LoginCaption.h"
#include "web/ShareLists.h"
#include "web/forms/ShareDownloadDialog.h"
#include "web/forms/WebLoginDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <chrono>
#include <filesystem>

namespace ir::library::forms {

using core::forms::toQString;
using core::forms::toStdString;

namespace {

template <std::size_t N>
CodeSetGridView* makeGrid(QWidget* parent, const char* name, const QStringList& headers,
                          const std::array<CodeSetField, N>& fields, bool multi) {
    auto* t = new CodeSetGridView(headers, {fields.begin(), fields.end()}, multi, parent);
    t->setObjectName(QLatin1String(name));
    return t;
}

QListWidget* makeList(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setUniformItemSizes(true);
    return l;
}

BrandListView* makeBrandList(QWidget* parent, const char* name) {
    auto* l = new BrandListView(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* makeEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QToolButton* makeTool(QWidget* parent, const char* name, const char* caption, int tag) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(caption));
    b->setProperty("Tag", tag);
    return b;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* caption) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

void showDevices(QListWidget* list, const DeviceCheckList& devices) {
    const QSignalBlocker block(list);
    if (list->count() != devices.size()) {
        list->clear();
        for (int i = 0; i < devices.size(); ++i) {
            auto* item = new QListWidgetItem(toQString(devices.name(i)), list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        }
    }
    for (int i = 0; i < devices.size(); ++i) {
        list->item(i)->setText(toQString(devices.name(i)));
        list->item(i)->setCheckState(devices.ticked(i) ? Qt::Checked : Qt::Unchecked);
    }
}

// A device list, a brand filter and list, a model filter, search buttons and a grid.
struct TabParts {
    QListWidget* devices = nullptr;
    QLabel* brandLabel = nullptr;
    QLineEdit* brandEdit = nullptr;
    BrandListView* brands = nullptr;
    QLabel* modelLabel = nullptr;
    QLineEdit* modelEdit = nullptr;
    QWidget* searchButtons[3] = {nullptr, nullptr, nullptr};
    CodeSetGridView* grid = nullptr;
    QWidget* info = nullptr;
    QWidget* bottom = nullptr;
};

void layoutTab(QWidget* page, const TabParts& p) {
    auto* left = new QVBoxLayout;
    left->addWidget(p.devices, 2);
    if (p.brandEdit != nullptr) {
        left->addWidget(p.brandLabel);
        left->addWidget(p.brandEdit);
    }
    if (p.brands != nullptr) left->addWidget(p.brands, 3);
    auto* filters = new QHBoxLayout;
    if (p.modelEdit != nullptr) {
        filters->addWidget(p.modelLabel);
        filters->addWidget(p.modelEdit, 1);
    } else if (p.brandEdit == nullptr && p.brandLabel != nullptr) {
        filters->addWidget(p.brandLabel);
    }
    for (QWidget* b : p.searchButtons)
        if (b != nullptr) filters->addWidget(b);
    if (p.info != nullptr) filters->addWidget(p.info);
    auto* right = new QVBoxLayout;
    right->addLayout(filters);
    right->addWidget(p.grid, 1);
    if (p.bottom != nullptr) right->addWidget(p.bottom);
    auto* row = new QHBoxLayout(page);
    row->addLayout(left, 1);
    row->addLayout(right, 3);
}

} // namespace

CodeChooserDialog::CodeChooserDialog(app::AppContext& context, core::forms::UserPrompts& prompts,
                                     QWidget* parent)
    : QDialog(parent), ctx_(context), prompts_(prompts),
      actions_(context.core().appFile(core::kMyDatabaseFileName), context.engine().ProtocolLib),
      decide_({model_, actions_, context.core(), context.web(), context.factoryDb(), context.keyNames(),
               context.engine().ProtocolLib}),
      requests_(context.web(), context.engine().ProtocolLib),
      runner_(new WebTaskRunner(context.jobs(), this)) {
    setObjectName(QStringLiteral("frmCodeList"));
    setWindowTitle(QStringLiteral("Remote Database"));
    buildLayout();
    connectInput();
    attachLists();
    tabs->setCurrentIndex(static_cast<int>(ChooserTab::Factory));
    reloadFactoryTab();
    reloadMyTab();
    reloadInternetTab();
    reloadOwnerTab();
    searchTabs->hide();
    core::forms::translateForm(this, ctx_.core());
    translatedLanguage_ = ctx_.core().LangIndex;
    openSearchButton->setText(text(core::msg::kOpenCodeSearch));
    // The language file's caption is the logged-out one.
    updateLoginLabel();
}

bool CodeChooserDialog::logIn() {
    web::forms::WebLoginDialog login(ctx_.web(), ctx_.reporter(), this);
    return prompts_.runDialog(login);
}

// The switches of config.ini, and the tab models over the factory database, the shared lists and
// the user database.
void CodeChooserDialog::attachLists() {
    // Missing keys take the settings dialog's defaults.
    const base::IniFile config = core::LoadConfigIni(ctx_.core());
    options_.autoSearch = config.readBool(core::kConfigSection, "AutoSearch", core::kDefaultAutoSearch);
    options_.brandLeft = config.readBool(core::kConfigSection, "BrandLeft", core::kDefaultBrandLeft);
    options_.typeByPage = config.readBool(core::kConfigSection, "TypeByPage", core::kDefaultTypeByPage);

    core::FactoryDb& db = ctx_.factoryDb();
    if (db.RemoteDb.SearchKeys.size() != db.RemoteDb.Models.size())
        core::BuildModelSearchKeys(db.SearchIgnoreChars, db.RemoteDb);
    loadSharedLists();
    web::WebState& web = ctx_.web();
    factory_.attach({&db.RemoteDb, &web.ShareList, &web.ShareModelKeys, &web.SysDownList, db.CodeCount()});
    public_.attach(&web.ShareIndexList, &web.ShareIndexModelKeys);
    owner_.attach(&web.ShareList, db.SearchIgnoreChars);
    core::LoadMyDatabaseIndex(ctx_.userDatabase(), ctx_.userDatabaseIndex().MyDbIndex);
    my_.attach(&ctx_.userDatabaseIndex().MyDbIndex, db.SearchIgnoreChars);
    ignoreChars_ = db.SearchIgnoreChars;
}

CodeChooserDialog::~CodeChooserDialog() {
    runner_->cancel();
}

void CodeChooserDialog::buildLayout() {
    buildTabs();
    buildSearchArea();
    buildMyDatabasePage();
    buildFactoryPage();
    buildOwnerPage();
    buildPublicPage();
    factoryNewPanel->hide();
    ownerNewPanel->hide();
    publicNewPanel->hide();
    buildBottomPanel();
    buildActions();
    placeAreas();
}

void CodeChooserDialog::buildTabs() {
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    tabs->setToolTip(QStringLiteral("Code Search Result"));
    auto page = [](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        return w;
    };
    myDatabasePage = page("step1");
    factoryPage = page("step2");
    ownerPage = page("TabSheet2");
    publicPage = page("TabSheet1");
    tabs->addTab(myDatabasePage, QStringLiteral("My Database"));
    tabs->addTab(factoryPage, QStringLiteral("Factory Database"));
    tabs->addTab(ownerPage, QStringLiteral("Owner Database"));
    tabs->addTab(publicPage, QStringLiteral("Internet Shared Database"));
}

void CodeChooserDialog::buildSearchArea() {
    // Made without a parent, the layout makes it the chooser's last child: the chooser's own
    // components then come first when the language file names one the docked search also has.
    searchTabs = new QTabWidget;
    searchTabs->setObjectName(QStringLiteral("tcCodeSearch"));
    // One page per search, in SearchKind order; the docked panel fills the current one.
    for (const auto& [name, caption] :
         {std::pair{"tsKeySearch", "Key Code Search"}, std::pair{"tsRushSearch", "Transimitting Search"},
          std::pair{"tsLearSearch", "Learning Search"}}) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(name));
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        searchTabs->addTab(page, QLatin1String(caption));
    }
    openSearchButton = makeButton(this, "btnOpenSearch", "Open Code Search");
}

void CodeChooserDialog::buildMyDatabasePage() {
    QWidget* page = myDatabasePage;
    myDevices = makeList(page, "CheckListBox2");
    myBrands = makeBrandList(page, "ListBox2");
    myBrands->setSelectionMode(QAbstractItemView::ExtendedSelection);
    myBrandFilter = makeEdit(page, "Edit1");
    myModelFilter = makeEdit(page, "Edit4");
    mySearchButton = makeButton(page, "BitBtn1", "Search");
    myResetButton = makeButton(page, "BitBtn2", "Reset");
    myGrid = makeGrid(page, "tsGrid1", {"Device", "Model", "Code NO."}, kMyFields, true);
    myGrid->follow(my_);
    auto* buttons = new QWidget(page);
    myDeleteButton = makeButton(buttons, "BitBtn6", "&Delete");
    myUploadButton = makeButton(buttons, "BitBtn8", "Upload");
    myUploadButton->setToolTip(QStringLiteral("Upload to share database"));
    myRenameButton = makeButton(buttons, "BitBtn10", "Rename Info.");
    myCopyButton = makeButton(buttons, "BitBtn11", "Copy to new");
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(myDeleteButton), static_cast<QWidget*>(myUploadButton),
                       static_cast<QWidget*>(myRenameButton), static_cast<QWidget*>(myCopyButton)})
        row->addWidget(w);
    row->addStretch();
    layoutTab(page, {myDevices,
                     makeLabel(page, "Label1", "Brand Filter"),
                     myBrandFilter,
                     myBrands,
                     makeLabel(page, "Label2", "Model Filter"),
                     myModelFilter,
                     {mySearchButton, myResetButton, nullptr},
                     myGrid,
                     nullptr,
                     buttons});
}

void CodeChooserDialog::buildFactoryPage() {
    QWidget* page = factoryPage;
    factoryDevices = makeList(page, "CheckListBox1");
    factoryBrands = makeBrandList(page, "ListBox1");
    factoryBrandFilter = makeEdit(page, "Edit3");
    factoryModelFilter = makeEdit(page, "Edit2");
    factorySearchButton = makeButton(page, "BitBtn5", "Search");
    factoryResetButton = makeButton(page, "BitBtn4", "Reset");
    factoryUpdateButton = makeTool(page, "SpeedButton1", "Update", 1);
    factoryGrid = makeGrid(page, "tsGrid2", {"id", "Device", "Model", "Code NO.", "Provider", "Downloads"},
                           kFactoryFields, false);
    factoryGrid->setColumnHidden(kFactoryId, true);
    factoryGrid->follow(factory_);
    QWidget* bottom = buildFactoryBottom();
    layoutTab(page, {factoryDevices,
                     makeLabel(page, "Label3", "Brand Filter"),
                     factoryBrandFilter,
                     factoryBrands,
                     makeLabel(page, "Label4", "Model Filter"),
                     factoryModelFilter,
                     {factorySearchButton, factoryResetButton, factoryUpdateButton},
                     factoryGrid,
                     nullptr,
                     bottom});
}

// The code count, the news of newer codes and "Add to the my database".
QWidget* CodeChooserDialog::buildFactoryBottom() {
    factoryCountLabel = makeLabel(factoryPage, "labsysCount", "");
    factoryCountLabel->setWordWrap(true);
    auto* bottom = new QWidget(factoryPage);
    factoryNewPanel = new QWidget(bottom);
    factoryNewPanel->setObjectName(QStringLiteral("pnlNewer"));
    factoryNewIcon = makeLabel(factoryNewPanel, "imgNew", "");
    factoryNewIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    factoryNewLabel = makeLabel(factoryNewPanel, "labNewCount", "");
    auto* newerRow = new QHBoxLayout(factoryNewPanel);
    newerRow->setContentsMargins(0, 0, 0, 0);
    newerRow->addWidget(factoryNewIcon);
    newerRow->addWidget(factoryNewLabel);
    factoryAddButton = makeButton(bottom, "BitBtn3", "Add to the my database");
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(factoryCountLabel);
    row->addWidget(factoryNewPanel);
    row->addStretch();
    row->addWidget(factoryAddButton);
    return bottom;
}

void CodeChooserDialog::buildOwnerPage() {
    QWidget* page = ownerPage;
    ownerDevices = makeList(page, "CheckListBox4");
    ownerModelFilter = makeEdit(page, "Edit7");
    ownerSearchButton = makeTool(page, "SpeedButton2", "Search", 0);
    ownerResetButton = makeTool(page, "SpeedButton4", "Reset", 0);
    ownerUpdateButton = makeTool(page, "SpeedButton3", "Update", 1);
    ownerGrid = makeGrid(page, "tsGrid4", {"id", "Brand", "Dev.", "Model", "CodeNo.", "Downloads"},
                         kOwnerFields, false);
    ownerGrid->setColumnHidden(kOwnerId, true);
    ownerGrid->follow(owner_);
    ownerNewPanel = new QWidget(page);
    ownerNewPanel->setObjectName(QStringLiteral("pnlNewer2"));
    auto* newerRow = new QHBoxLayout(ownerNewPanel);
    newerRow->setContentsMargins(0, 0, 0, 0);
    newerRow->addWidget(makeLabel(ownerNewPanel, "labNewer2", "New codes"));
    layoutTab(page, {ownerDevices,
                     nullptr,
                     nullptr,
                     nullptr,
                     makeLabel(page, "Label7", "Model Filter"),
                     ownerModelFilter,
                     {ownerSearchButton, ownerResetButton, ownerUpdateButton},
                     ownerGrid,
                     nullptr,
                     ownerNewPanel});
}

void CodeChooserDialog::buildPublicPage() {
    QWidget* page = publicPage;
    publicDevices = makeList(page, "CheckListBox3");
    publicBrands = makeBrandList(page, "ListBox3");
    publicBrandFilter = makeEdit(page, "Edit6");
    publicModelFilter = makeEdit(page, "Edit5");
    publicSearchButton = makeButton(page, "BitBtn7", "Search");
    publicResetButton = makeButton(page, "BitBtn9", "Reset");
    publicUpdateButton = makeTool(page, "SpeedButton11", "Update", 2);
    publicGrid = makeGrid(page, "tsGrid3", {"id", "Device", "Model", "Code NO.", "Provider", "Downloads"},
                          kPublicFields, false);
    publicGrid->setColumnHidden(kPublicId, true);
    publicGrid->follow(public_);
    QWidget* bottom = buildPublicBottom();
    layoutTab(page, {publicDevices,
                     makeLabel(page, "Label5", "Brand Filter"),
                     publicBrandFilter,
                     publicBrands,
                     makeLabel(page, "Label6", "Model Filter"),
                     publicModelFilter,
                     {publicSearchButton, publicResetButton, publicUpdateButton},
                     publicGrid,
                     nullptr,
                     bottom});
}

// The list's state, the news of newer codes and "Add to the my database".
QWidget* CodeChooserDialog::buildPublicBottom() {
    auto* bottom = new QWidget(publicPage);
    publicCountLabel = makeLabel(bottom, "labShareInfo", "");
    // A sentence when the list is missing: it wraps rather than widen the chooser past small screens.
    publicCountLabel->setWordWrap(true);
    publicNewPanel = new QWidget(bottom);
    publicNewPanel->setObjectName(QStringLiteral("pnlNewPub"));
    publicNewLabel = makeLabel(publicNewPanel, "labNewCount2", "");
    auto* newRow = new QHBoxLayout(publicNewPanel);
    newRow->setContentsMargins(0, 0, 0, 0);
    newRow->addWidget(publicNewLabel);
    publicAddButton = makeButton(bottom, "BitBtn12", "Add to the my database");
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(publicCountLabel);
    row->addWidget(publicNewPanel);
    row->addStretch();
    row->addWidget(publicAddButton);
    return bottom;
}

void CodeChooserDialog::buildBottomPanel() {
    bottomPanel = new QWidget(this);
    bottomPanel->setObjectName(QStringLiteral("Panel1"));
    loginLabel = makeLabel(bottomPanel, "labLogin", "Login");
    loginLabel->setToolTip(QStringLiteral("For internet share  database"));
    loginLabel->setCursor(Qt::PointingHandCursor);
    loginLabel->installEventFilter(this);
    manageUploadsLabel = makeLabel(bottomPanel, "labTipWeb", "Manage my uploaded files");
    manageUploadsLabel->setCursor(Qt::PointingHandCursor);
    manageUploadsLabel->installEventFilter(this);
    loginLabel->setTextFormat(Qt::PlainText);
    okButton = makeButton(bottomPanel, "Button1", "&Ok");
    cancelButton = makeButton(bottomPanel, "Button2", "&Cancel");
    searchOptionsButton = makeButton(bottomPanel, "Button3", "&Search Option");
    auto* row = new QHBoxLayout(bottomPanel);
    row->addWidget(loginLabel);
    row->addSpacing(16);
    row->addWidget(manageUploadsLabel);
    row->addStretch();
    row->addWidget(searchOptionsButton);
    row->addWidget(okButton);
    row->addWidget(cancelButton);
}

void CodeChooserDialog::buildActions() {
    auto action = [this](const char* name, const char* caption) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    addToMyDatabaseAction = action("actAddToMydata", "Add to the my database");
    deleteMyAction = action("actDelFromMy", "&Delete");
    uploadMyAction = action("actonUpLoad", "Upload");
    uploadMyAction->setToolTip(QStringLiteral("Upload to share database"));
    copyMyAction = action("actCopyNew", "Copy to new");
    renameMyAction = action("actRenameMy", "Rename Info.");
    editMyAction = action("actEditMy", "Edit Code");
    exportRowsAction = action("actnSaveTxt", "Save to  IR File");
    exportBrandsAction = action("Action1", "Save to  IR File");
    ownerDeleteAction = action("MenuItem1", "&Delete");
    ownerEditAction = action("MenuItem4", "Edit Code");
    myGridMenu = new QMenu(this);
    myGridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    myGridMenu->addActions(
        {deleteMyAction, uploadMyAction, copyMyAction, renameMyAction, editMyAction, exportRowsAction});
    myGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    myGrid->addActions(myGridMenu->actions());
    myBrandsMenu = new QMenu(this);
    myBrandsMenu->setObjectName(QStringLiteral("PopupMenu2"));
    myBrandsMenu->addAction(exportBrandsAction);
    myBrands->setContextMenuPolicy(Qt::ActionsContextMenu);
    myBrands->addAction(exportBrandsAction);
    ownerMenu = new QMenu(this);
    ownerMenu->setObjectName(QStringLiteral("popAdmin"));
    ownerMenu->addActions({ownerDeleteAction, ownerEditAction});
}

// The tabs with the search area at their right, the bottom panel below.
void CodeChooserDialog::placeAreas() {
    auto* top = new QHBoxLayout;
    top->addWidget(tabs, 1);
    auto* search = new QVBoxLayout;
    search->addWidget(openSearchButton);
    search->addWidget(searchTabs, 1);
    top->addLayout(search);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addWidget(bottomPanel);
    resize(980, 600);
    // Enter in a filter edit searches; it must not also press a button and close the chooser.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

void CodeChooserDialog::connectTab(BrandTabModel& tab, const TabInputs& in,
                                   void (CodeChooserDialog::*show)()) {
    connect(in.brandFilter, &QLineEdit::textChanged, this, [this, &tab, show](const QString& t) {
        tab.setBrandFilter(toStdString(t));
        (this->*show)();
    });
    auto search = [this, &tab, show, edit = in.modelFilter] {
        tab.setModelFilter(toStdString(edit->text()));
        tab.search();
        (this->*show)();
    };
    connect(in.modelFilter, &QLineEdit::textChanged, this, [this, search] {
        if (options_.autoSearch) search();
    });
    connect(in.modelFilter, &QLineEdit::returnPressed, this, search);
    connect(in.search, &QPushButton::clicked, this, search);
    connect(in.reset, &QPushButton::clicked, this, [this, &tab, show, edit = in.modelFilter] {
        {
            const QSignalBlocker block(edit);
            edit->clear();
        }
        tab.reset();
        (this->*show)();
    });
    connect(in.brands, &BrandListView::currentRowChanged, this, [this, &tab](int row) {
        tab.selectBrand(row);
        updateActions();
    });
    connect(in.devices, &QListWidget::itemChanged, this,
            [this, &tab, show, list = in.devices](QListWidgetItem* item) {
                tab.clickDevice(list->row(item), item->checkState() == Qt::Checked);
                (this->*show)();
            });
}

void CodeChooserDialog::connectInput() {
    connectLists();
    connectOwnerTab();
    connectActions();
}

void CodeChooserDialog::connectLists() {
    connectTab(factory_,
               {factoryBrandFilter, factoryModelFilter, factorySearchButton, factoryResetButton,
                factoryBrands, factoryDevices},
               &CodeChooserDialog::showFactory);
    connectTab(my_, {myBrandFilter, myModelFilter, mySearchButton, myResetButton, myBrands, myDevices},
               &CodeChooserDialog::showMy);
    // My Database takes several brands at once for its actions.
    connect(myBrands, &BrandListView::itemSelectionChanged, this, [this] {
        std::vector<std::int32_t> rows;
        for (const int row : myBrands->selectedRows())
            rows.push_back(row);
        my_.setSelectedBrands(std::move(rows));
        updateActions();
    });
    connectTab(public_,
               {publicBrandFilter, publicModelFilter, publicSearchButton, publicResetButton, publicBrands,
                publicDevices},
               &CodeChooserDialog::showPublic);
    for (CodeSetGridView* grid : {myGrid, factoryGrid, publicGrid, ownerGrid}) {
        connect(grid, &CodeSetGridView::cellDoubleClicked, this, [this] { takeCode(TakenBy::DoubleClick); });
        connect(grid, &CodeSetGridView::itemSelectionChanged, this, &CodeChooserDialog::updateActions);
    }
    connect(tabs, &QTabWidget::currentChanged, this, &CodeChooserDialog::tabChanged);
}

void CodeChooserDialog::connectOwnerTab() {
    auto ownerSearch = [this] {
        owner_.setFilter(toStdString(ownerModelFilter->text()));
        owner_.fillGrid();
        showOwner();
    };
    connect(ownerModelFilter, &QLineEdit::textChanged, this, [this, ownerSearch] {
        if (options_.autoSearch) ownerSearch();
    });
    connect(ownerModelFilter, &QLineEdit::returnPressed, this, ownerSearch);
    connect(ownerSearchButton, &QToolButton::clicked, this, ownerSearch);
    connect(ownerResetButton, &QToolButton::clicked, this, [this, ownerSearch] {
        {
            const QSignalBlocker block(ownerModelFilter);
            ownerModelFilter->clear();
        }
        ownerSearch();
    });
    connect(ownerDevices, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        owner_.clickDevice(ownerDevices->row(item), item->checkState() == Qt::Checked);
        showOwner();
    });
}

void CodeChooserDialog::connectActions() {
    connect(okButton, &QPushButton::clicked, this, [this] { takeCode(TakenBy::OkButton); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(factoryAddButton, &QPushButton::clicked, addToMyDatabaseAction, &QAction::trigger);
    connect(publicAddButton, &QPushButton::clicked, addToMyDatabaseAction, &QAction::trigger);
    connect(myDeleteButton, &QPushButton::clicked, deleteMyAction, &QAction::trigger);
    connect(myUploadButton, &QPushButton::clicked, uploadMyAction, &QAction::trigger);
    connect(myRenameButton, &QPushButton::clicked, renameMyAction, &QAction::trigger);
    connect(myCopyButton, &QPushButton::clicked, copyMyAction, &QAction::trigger);
    connect(addToMyDatabaseAction, &QAction::triggered, this, &CodeChooserDialog::addToMyDatabase);
    connect(deleteMyAction, &QAction::triggered, this, &CodeChooserDialog::deleteFromMy);
    connect(uploadMyAction, &QAction::triggered, this, &CodeChooserDialog::uploadMy);
    connect(copyMyAction, &QAction::triggered, this, &CodeChooserDialog::copyToNew);
    connect(renameMyAction, &QAction::triggered, this, &CodeChooserDialog::renameMy);
    connect(editMyAction, &QAction::triggered, this, [this] {
        const std::int32_t r = decide_.myRecord(currentGridRow(ChooserTab::MyDatabase));
        if (r >= 0) emit editMyCodeRequested(r);
    });
    connect(exportRowsAction, &QAction::triggered, this, &CodeChooserDialog::exportRows);
    connect(exportBrandsAction, &QAction::triggered, this, &CodeChooserDialog::exportBrands);
    connect(ownerDeleteAction, &QAction::triggered, this, &CodeChooserDialog::ownerDelete);
    connect(ownerEditAction, &QAction::triggered, this, &CodeChooserDialog::ownerEdit);
    connect(searchOptionsButton, &QPushButton::clicked, this, &CodeChooserDialog::searchOptions);
    for (QToolButton* b : {factoryUpdateButton, ownerUpdateButton, publicUpdateButton})
        connect(b, &QToolButton::clicked, this, [this, b] { updateLists(b->property("Tag").toInt()); });
    connect(openSearchButton, &QPushButton::clicked, this, &CodeChooserDialog::toggleSearchPanel);
    connect(searchTabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!dock_.choose(tab) || !dock_.open()) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        dockSearch();
        QApplication::restoreOverrideCursor();
    });
    connect(runner_, &WebTaskRunner::busyChanged, this, &CodeChooserDialog::setBusy);
}

bool CodeChooserDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && !runner_->busy()) {
        if (watched == loginLabel) {
            loginClicked();
            return true;
        }
        if (watched == manageUploadsLabel) {
            manageUploads();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString CodeChooserDialog::text(int number) const {
    return toQString(core::GetLangMessage(ctx_.core(), number));
}

void CodeChooserDialog::say(const QString& message, const QString& caption) {
    prompts_.tell(toStdString(message), toStdString(caption), core::forms::MessageKind::Information);
}

void CodeChooserDialog::say(const ChooserMessage& message) {
    say(toQString(message.text), toQString(message.caption));
}

bool CodeChooserDialog::ask(const QString& message) {
    return prompts_.askYesNo(toStdString(message), toStdString(text(core::msg::kInformationCaption)));
}

bool CodeChooserDialog::ask(const std::string& message) {
    return ask(toQString(message));
}

void CodeChooserDialog::setBusy(bool busy) {
    tabs->setEnabled(!busy);
    for (QWidget* w : {static_cast<QWidget*>(okButton), static_cast<QWidget*>(searchOptionsButton)})
        w->setEnabled(!busy);
    if (busy) {
        setWindowTitle(text(core::msg::kPleaseWait));
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        core::forms::translateForm(this, ctx_.core());
        openSearchButton->setText(
            text(dock_.open() ? core::msg::kCloseCodeSearch : core::msg::kOpenCodeSearch));
        updateLoginLabel();
        if (windowTitle() == text(core::msg::kPleaseWait)) setWindowTitle(QStringLiteral("Remote Database"));
    }
}

void CodeChooserDialog::loadSharedLists() {
    const ChooserRequests::ListsRead read = requests_.loadLists(ctx_.factoryDb().SearchIgnoreChars);
    shareListRead_ = read.shareList;
    shareIndexRead_ = read.shareIndex;
}

void CodeChooserDialog::reloadFactoryTab() {
    factory_.reload(toStdString(text(core::msg::kAllEntries)));
    showFactory();
    showListStates();
}

void CodeChooserDialog::reloadMyTab() {
    my_.reload(toStdString(text(core::msg::kAllEntries)));
    showMy();
}

// A list that could not be read says so; an empty list alone would read as "no codes".
void CodeChooserDialog::reloadInternetTab() {
    public_.reload(toStdString(text(core::msg::kAllEntries)));
    showPublic();
    showListStates();
}

void CodeChooserDialog::reloadOwnerTab() {
    owner_.showAll = ownerListShowsAll();
    owner_.setFilter(toStdString(ownerModelFilter->text()));
    owner_.reload(toStdString(text(core::msg::kAllEntries)));
    showOwner();
    showListStates();
}

bool CodeChooserDialog::ownerListShowsAll() const {
    return ctx_.core().ShowAllShares || isOwner(ctx_.web().UserInfo, ctx_.web().CustomerNumber);
}

void CodeChooserDialog::showListStates() {
    const ChooserListStates states = decide_.listStates(shareListRead_, shareIndexRead_);
    publicCountLabel->setText(toQString(states.publicCount));
    ownerGrid->setToolTip(core::forms::plainToolTip(toQString(states.ownerTip)));
    factoryCountLabel->setText(toQString(states.factoryCount));
}

void CodeChooserDialog::retranslate() {
    translatedLanguage_ = ctx_.core().LangIndex;
    core::forms::translateForm(this, ctx_.core());
    // The docked search's own captions win over the chooser's of the same name.
    if (docked_ != nullptr) core::forms::translateForm(docked_, ctx_.core());
    openSearchButton->setText(text(dock_.open() ? core::msg::kCloseCodeSearch : core::msg::kOpenCodeSearch));
    ownerSearchButton->setText(factorySearchButton->text());
    ownerResetButton->setText(factoryResetButton->text());
    const std::string all = toStdString(text(core::msg::kAllEntries));
    factory_.setAllText(all);
    my_.setAllText(all);
    public_.setAllText(all);
    owner_.setAllText(all);
    showDevices(factoryDevices, factory_.devices());
    showDevices(myDevices, my_.devices());
    showDevices(publicDevices, public_.devices());
    showDevices(ownerDevices, owner_.devices());
    showListStates();
    showFilterMark(factoryGrid, factory_.filter.on);
    showFilterMark(myGrid, my_.filter.on);
    if (newsCounters_) showNewsCounters(newsCounters_->up, newsCounters_->sys, newsCounters_->raw);
    updateLoginLabel();
}

void CodeChooserDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void CodeChooserDialog::showSearchableLists(ChooserTab tab) {
    if (tab == ChooserTab::Factory) {
        showDevices(factoryDevices, factory_.devices());
        factoryBrands->show(factory_.brands(), factory_.selectedBrand());
        showFilterMark(factoryGrid, factory_.filter.on);
    } else {
        showDevices(myDevices, my_.devices());
        myBrands->show(my_.brands(), my_.selectedBrand());
        showFilterMark(myGrid, my_.filter.on);
    }
}

void CodeChooserDialog::showFactory() {
    showSearchableLists(ChooserTab::Factory);
    updateActions();
    candidatesChanged(ChooserTab::Factory);
}

void CodeChooserDialog::showMy() {
    showSearchableLists(ChooserTab::MyDatabase);
    updateActions();
    candidatesChanged(ChooserTab::MyDatabase);
}

void CodeChooserDialog::showPublic() {
    showDevices(publicDevices, public_.devices());
    publicBrands->show(public_.brands(), public_.selectedBrand());
    updateActions();
}

void CodeChooserDialog::showOwner() {
    showDevices(ownerDevices, owner_.devices());
    updateActions();
}

void CodeChooserDialog::updateActions() {
    ChooserSelection selection;
    selection.tab = tabs->currentIndex();
    selection.currentRow = selection.tab >= 0 && selection.tab < 4 &&
                           currentGridRow(static_cast<ChooserTab>(selection.tab)) >= 0;
    selection.myCurrentRow = myGrid->currentRow() >= 0;
    selection.myRowsSelected = myGrid->rowCount() > 0 && !myGrid->selectedRows().empty();
    selection.myBrandsSelected = myBrands->selectionModel()->hasSelection();
    const ChooserActionState state = decide_.state(selection);
    openSearchButton->setEnabled(state.openSearch);
    addToMyDatabaseAction->setEnabled(state.addToMyDatabase);
    factoryAddButton->setEnabled(state.addToMyDatabase);
    publicAddButton->setEnabled(state.addToMyDatabase);
    for (QAction* a : {deleteMyAction, uploadMyAction, copyMyAction, renameMyAction, editMyAction})
        a->setEnabled(state.myRow);
    for (QPushButton* b : {myDeleteButton, myUploadButton, myRenameButton, myCopyButton})
        b->setEnabled(state.myRow);
    exportRowsAction->setEnabled(state.exportRows);
    exportBrandsAction->setEnabled(state.exportBrands);
}

CodeSetGridView* CodeChooserDialog::gridOf(ChooserTab tab) const {
    switch (tab) {
    case ChooserTab::MyDatabase:
        return myGrid;
    case ChooserTab::Factory:
        return factoryGrid;
    case ChooserTab::Owner:
        return ownerGrid;
    case ChooserTab::Public:
        break;
    }
    return publicGrid;
}

ChooserTab CodeChooserDialog::currentTab() const {
    return static_cast<ChooserTab>(tabs->currentIndex());
}

std::int32_t CodeChooserDialog::currentGridRow(ChooserTab tab) const {
    return gridOf(tab)->currentRow();
}

void CodeChooserDialog::selectDevicesByPageName(const QString& pageName) {
    if (!options_.typeByPage) return;
    // The same ticks as before leave the lists, and a docked search's progress, as they are.
    if (factory_.tickDevicesOfPage(toStdString(pageName))) showFactory();
    if (my_.tickDevicesOfPage(toStdString(pageName))) showMy();
}

void CodeChooserDialog::reloadMyDatabase() {
    const QString brand = myBrands->text(myBrands->currentRow());
    const core::MyDatabaseResult loaded =
        core::LoadMyDatabaseIndex(ctx_.userDatabase(), ctx_.userDatabaseIndex().MyDbIndex);
    reloadMyTab();
    // The user stays with the brand being worked on.
    const int same = brand.isEmpty() ? -1 : myBrands->rowOf(brand);
    if (same >= 0) myBrands->setCurrentRow(same);
    if (loaded != core::MyDatabaseResult::Ok && isVisible()) offerSetAside();
}

void CodeChooserDialog::updateLoginLabel() {
    const web::WebUser& user = ctx_.web().UserInfo;
    loginLabel->setText(toQString(LoginCaption(user, ctx_.web().CustomerNumber, ctx_.core())));
    for (QAction* a : ownerGrid->actions())
        ownerGrid->removeAction(a);
    ownerGrid->setContextMenuPolicy(Qt::NoContextMenu);
    if (isOwner(user, ctx_.web().CustomerNumber)) {
        ownerGrid->addActions(ownerMenu->actions());
        ownerGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    const bool showAll = ownerListShowsAll();
    if (showAll != owner_.showAll) {
        owner_.showAll = showAll;
        owner_.fillGrid();
        showOwner();
    }
}

void CodeChooserDialog::showNewsCounters(int upCount, int sys, int rawCount) {
    newsCounters_ = NewsCounters{upCount, sys, rawCount};
    const ChooserNews news = decide_.news(upCount, sys, rawCount);
    factoryNewPanel->setVisible(news.factoryPanel);
    ownerNewPanel->setVisible(news.ownerPanel);
    factoryNewLabel->setText(toQString(news.factoryText));
    publicNewPanel->setVisible(news.publicPanel);
    publicNewLabel->setText(toQString(news.publicText));
}

void CodeChooserDialog::setSharedHidden(bool hidden) {
    if (factory_.hideShared == hidden) return;
    factory_.hideShared = hidden;
    reloadFactoryTab();
}

void CodeChooserDialog::setResultFilter(bool on, const std::vector<std::int32_t>& codes) {
    if (!model_.setResultFilter(on, codes, toStdString(factoryModelFilter->text()),
                                toStdString(myModelFilter->text())))
        return;
    showFactory();
    showMy();
}

void CodeChooserDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed over its owner the first time; later it opens where it was left, not centred anew
    // for a size that changed in between (and the dialogs it owns with it).
    setAttribute(Qt::WA_Moved);
    // The language may have changed while the chooser was hidden.
    if (translatedLanguage_ != ctx_.core().LangIndex) retranslate();
    updateLoginLabel();
    ownerSearchButton->setText(factorySearchButton->text());
    ownerResetButton->setText(factoryResetButton->text());
    if (!damagedOffered_) {
        damagedOffered_ = true;
        if (decide_.databaseDamaged()) offerSetAside();
    }
}

void CodeChooserDialog::done(int result) {
    runner_->cancel();
    // A transmitting search stops here, before the chooser goes; learning ends and the link's
    // handlers go back to their owners.
    if (docked_ != nullptr) docked_->codeListClosed();
    QDialog::done(result);
}

void CodeChooserDialog::acceptWith(ChooserResult result) {
    result_ = std::move(result);
    done(QDialog::Accepted);
}

// A damaged user database refuses every store; offer a way out that loses nothing.
void CodeChooserDialog::offerSetAside() {
    const QString name = QStringLiteral("MyDatabase.damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                         QStringLiteral(".dat");
    if (!ask(core::GetLangMessage(ctx_.core(), core::msg::kMyDatabaseDamaged, {toStdString(name)}))) return;
    const auto aside = actions_.setAsideDamaged(std::chrono::system_clock::now());
    if (!aside) {
        say(toQString(std::string(core::kMyDatabaseDamagedText)), QStringLiteral("Error"));
        return;
    }
    reloadMyDatabase();
}

bool CodeChooserDialog::failedAction(const ActionOutcome& outcome) {
    const std::optional<ChooserMessage> failed = decide_.failure(outcome);
    if (!failed) return false;
    say(*failed);
    if (decide_.databaseDamaged()) offerSetAside();
    return true;
}

void CodeChooserDialog::request(ChooserRequests::Work work,
                                std::function<void(const ChooserRequests::Reply&)> reply) {
    runner_->run(
        [work = std::move(work), reply = std::move(reply)](const std::stop_token&) -> std::function<void()> {
            return [reply, answer = work()] { reply(answer); };
        });
}

void CodeChooserDialog::reloadWebTabs() {
    reloadFactoryTab();
    reloadOwnerTab();
    reloadInternetTab();
}

void CodeChooserDialog::takeCode(TakenBy how) {
    if (runner_->busy()) return;
    const ChooserTab tab = currentTab();
    const TakeStep step = decide_.take(tab, currentGridRow(tab), how);
    if (step.what != TakeStep::Kind::Download) return followTake(step);
    request(requests_.download(step.path),
            [this, pending = step.result](const ChooserRequests::Reply& reply) {
                TakeStep done = decide_.downloaded(pending, reply);
                if (done.message) say(*done.message);
                emit webActionFinished(reply.ok, done.message ? toQString(done.message->text) : QString());
                done.message.reset();
                followTake(done);
            });
}

void CodeChooserDialog::followTake(const TakeStep& step) {
    if (step.reloadWebTabs) reloadWebTabs();
    if (step.message) say(*step.message);
    switch (step.what) {
    case TakeStep::Kind::Accept:
        result_ = step.result;
        if (step.logFactoryTake) requests_.logFactoryTake(result_);
        return accept();
    case TakeStep::Kind::Close:
        return reject();
    case TakeStep::Kind::Stay:
    case TakeStep::Kind::Download:
        return;
    }
}

void CodeChooserDialog::addToMyDatabase() {
    const ChooserTab tab = currentTab();
    const AddStep step = decide_.add(tab, currentGridRow(tab));
    if (step.reloadWebTabs) reloadWebTabs();
    if (step.message) say(*step.message);
    if (step.what == AddStep::Kind::Nothing || (step.question && !ask(*step.question))) return;
    if (step.what == AddStep::Kind::Store) return storeAdded(step, step.taken.keys);
    request(requests_.download(step.path), [this, step](const ChooserRequests::Reply& reply) {
        if (!reply.ok) {
            const ChooserMessage failed = decide_.replyText(reply);
            say(failed);
            emit webActionFinished(false, toQString(failed.text));
            return;
        }
        const ActionOutcome stored = decide_.store(step, reply.keys);
        if (!failedAction(stored)) {
            reloadMyDatabase();
            say(decide_.saved());
        }
        emit webActionFinished(stored.ok, toQString(stored.error));
    });
}

void CodeChooserDialog::storeAdded(const AddStep& step, const core::CodeKeys& keys) {
    if (failedAction(decide_.store(step, keys))) return;
    reloadMyDatabase();
    if (step.logFactoryTake) requests_.logFactoryTake(step.taken);
    say(decide_.saved());
}

void CodeChooserDialog::deleteFromMy() {
    const RecordStep step = decide_.remove(currentGridRow(ChooserTab::MyDatabase));
    if (step.record < 0 || (step.question && !ask(*step.question))) return;
    if (failedAction(actions_.remove(step.record))) return;
    reloadMyDatabase();
}

bool CodeChooserDialog::editNames(RecordStep& record) {
    if (record.message) say(*record.message);
    if (record.damaged) offerSetAside();
    return record.record >= 0 &&
           core::forms::editRemoteInfo(ctx_.core(), record.device, record.brand, record.model, prompts_);
}

void CodeChooserDialog::copyToNew() {
    RecordStep record = decide_.edit(currentGridRow(ChooserTab::MyDatabase));
    if (!editNames(record)) return;
    const NamesStep names = decide_.copyNames(record.record, record.device, record.brand, record.model);
    if (names.message) say(*names.message);
    if (!names.go || (names.question && !ask(*names.question))) return;
    if (failedAction(
            actions_.copyToNew(record.record, names.replace, record.device, record.brand, record.model)))
        return;
    reloadMyDatabase();
    say(decide_.saved());
}

void CodeChooserDialog::renameMy() {
    RecordStep record = decide_.edit(currentGridRow(ChooserTab::MyDatabase));
    if (!editNames(record)) return;
    const NamesStep names = decide_.renameNames(record.device, record.brand, record.model);
    if (names.message) say(*names.message);
    if (!names.go) return;
    if (failedAction(actions_.rename(record.record, record.device, record.brand, record.model))) return;
    reloadMyDatabase();
}

void CodeChooserDialog::exportRecords(const std::vector<std::int32_t>& records) {
    if (records.empty()) return;
    core::forms::FileRequest request;
    request.folder = true;
    const std::optional<std::filesystem::path> folder = prompts_.chooseFile(request);
    if (!folder || folder->empty()) return;
    const ExportOutcome out = actions_.exportRecords(records, *folder);
    if (const std::optional<ChooserMessage> refused = decide_.exportRefusal(out)) say(*refused);
}

void CodeChooserDialog::exportRows() {
    exportRecords(decide_.recordsOfRows(myGrid->selectedRows()));
}

void CodeChooserDialog::exportBrands() {
    exportRecords(decide_.recordsOfSelectedBrands());
}

void CodeChooserDialog::searchOptions() {
    core::forms::SettingsDialog dialog(ctx_.core(), this);
    dialog.showSearchPageOnly();
    ChooserOptions options = options_;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const core::ConfigureSettings chosen = dialog.settingsFromControls();
    if (accepted) {
        options.autoSearch = chosen.AutoSearch;
        core::FactoryDb& db = ctx_.factoryDb();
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
    const bool brandLeftChanged = options.brandLeft != options_.brandLeft;
    options_ = options;
    const std::string& ignore = ctx_.factoryDb().SearchIgnoreChars;
    const bool ignoreChanged = ignore != ignoreChars_;
    if (ignoreChanged) {
        ignoreChars_ = ignore;
        requests_.buildKeys(ignore);
        my_.attach(&ctx_.userDatabaseIndex().MyDbIndex, ignore);
        owner_.attach(&ctx_.web().ShareList, ignore);
    }
    if (!brandLeftChanged && !ignoreChanged) return;
    reloadFactoryTab();
    reloadMyTab();
    reloadInternetTab();
    reloadOwnerTab();
}

void CodeChooserDialog::updateLists(int tag) {
    web::forms::ShareDownloadDialog dialog(ctx_.web(), this);
    dialog.listMode = tag == 1 ? 0 : 1;
    if (dialog.exec() == web::forms::ShareDownloadDialog::kResultOk) {
        const ChooserRequests::ListsRead read =
            requests_.loadListsAfterRun(ctx_.factoryDb().SearchIgnoreChars, tag == 1);
        shareListRead_ = read.shareList;
        shareIndexRead_ = read.shareIndex;
        if (tag == 1) {
            reloadFactoryTab();
            reloadOwnerTab();
        } else {
            reloadInternetTab();
            publicNewPanel->hide();
        }
    }
    factoryNewPanel->hide();
    ownerNewPanel->hide();
}

void CodeChooserDialog::loginClicked() {
    web::WebUser& user = ctx_.web().UserInfo;
    if (user.Logged) {
        user.Logged = false;
        user.guestno = 0;
        user.Cookie.clear();
        updateLoginLabel();
        return;
    }
    if (logIn()) {
        updateLoginLabel();
        if (ctx_.web().ShowTipsPage) emit tipsRequested();
    }
}

// The browser logs in through a one-time link; the password never goes into an address.
void CodeChooserDialog::manageUploads() {
    request(requests_.manageAddress(), [this](const ChooserRequests::Reply& reply) {
        if (reply.ok) prompts_.openAddress(reply.text);
        if (!reply.ok) say(decide_.replyText(reply));
        emit webActionFinished(reply.ok, reply.ok ? QString() : toQString(reply.text));
    });
}

void CodeChooserDialog::uploadMy() {
    const std::int32_t row = currentGridRow(ChooserTab::MyDatabase);
    if (decide_.myRecord(row) < 0) return;
    if (!ctx_.web().UserInfo.Logged && logIn()) updateLoginLabel();
    if (!ctx_.web().UserInfo.Logged) return;
    std::vector<std::uint8_t> deviceText;
    const RecordStep step = decide_.upload(row, deviceText);
    if (step.message) say(*step.message);
    if (step.record < 0) return;
    request(requests_.upload(std::move(deviceText)), [this](const ChooserRequests::Reply& reply) {
        const ChooserMessage answer = decide_.replyText(reply, true);
        say(answer);
        emit webActionFinished(reply.ok, toQString(answer.text));
    });
}

void CodeChooserDialog::ownerDelete() {
    const OwnerStep step = decide_.ownerDelete(currentGridRow(ChooserTab::Owner));
    if (!step.go || (step.question && !ask(*step.question))) return;
    request(requests_.deleteUpload(step.id), [this, step](const ChooserRequests::Reply& reply) {
        if (reply.ok) {
            // The list may have changed while the request ran: the entry goes by its ID.
            requests_.forgetUpload(step.index, step.id);
            // The factory tab lists the same entries by index: it is shown again too.
            reloadWebTabs();
            emit webActionFinished(true, {});
            return;
        }
        const ChooserMessage refused = decide_.refused(reply);
        say(refused);
        emit webActionFinished(false, toQString(refused.text));
    });
}

void CodeChooserDialog::ownerEdit() {
    const OwnerStep step = decide_.ownerEdit(currentGridRow(ChooserTab::Owner));
    if (!step.go) return;
    request(requests_.uploadInfo(step.id), [this, id = step.id](const ChooserRequests::Reply& reply) {
        if (reply.ok) {
            emit webActionFinished(true, {});
            emit editUploadRequested(id, toQString(reply.text));
            return;
        }
        const ChooserMessage failed = decide_.replyText(reply);
        say(failed);
        emit webActionFinished(false, toQString(failed.text));
    });
}

void CodeChooserDialog::setDeviceBridge(device::DeviceLinkBridge* bridge) {
    if (bridge == nullptr) {
        searchContext_ = nullptr;
        return;
    }
    searchContext_ = [this, bridge] { return appSearchContext(ctx_, *bridge, prompts_); };
}

void CodeChooserDialog::toggleSearchPanel() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SearchDock::Toggled toggled = dock_.toggle();
    candidates_.clear();
    if (toggled.open) {
        closedWidth_ = width();
        searchTabs->show();
        dockSearch();
    } else {
        delete docked_;
        docked_ = nullptr;
        searchTabs->hide();
    }
    const QString glyph = toQString(ctx_.core().appFile("data\\" + toggled.glyph).string());
    std::error_code ec;
    if (std::filesystem::exists(glyph.toStdString(), ec)) openSearchButton->setIcon(QIcon(glyph));
    openSearchButton->setText(text(toggled.captionText));
    // The owner database and the shared list have no candidates to offer a search.
    for (ChooserTab tab : {ChooserTab::Owner, ChooserTab::Public})
        tabs->setTabEnabled(static_cast<int>(tab), !toggled.open);
    setSharedHidden(toggled.hideShared);
    candidatesChanged(static_cast<ChooserTab>(tabs->currentIndex()));
    fitSearchArea(true);
    QApplication::restoreOverrideCursor();
}

void CodeChooserDialog::dockSearch() {
    delete docked_;
    docked_ = nullptr;
    if (!searchContext_) return;
    QWidget* page = searchTabs->widget(static_cast<int>(dock_.kind()));
    switch (dock_.kind()) {
    case SearchKind::KeyCode: {
        auto* keys = new KeyCodeSearchPanel(searchContext_(), page);
        keys->setReferenceSource([this]() -> std::optional<SearchReference> {
            const bool factory = currentTab() == ChooserTab::Factory;
            const BrandListView* brands = factory ? factoryBrands : myBrands;
            const CodeSetGridView* grid = factory ? factoryGrid : myGrid;
            return model_.searchReference(tabs->currentIndex(), brands->currentRow() >= 0,
                                          grid->currentRow());
        });
        docked_ = keys;
        break;
    }
    case SearchKind::Transmit:
        docked_ = new TransmitSearchPanel(searchContext_(), page);
        break;
    case SearchKind::Learn:
        docked_ = new LearnSearchPanel(searchContext_(), page);
        break;
    }
    page->layout()->addWidget(docked_);
    docked_->setApplyScope([this](const std::vector<std::int32_t>& indexes) { applySearchScope(indexes); });
    if (const auto source = SearchDock::sourceOf(tabs->currentIndex())) {
        candidates_ = model_.candidates(*source);
        docked_->setCandidates(*source, candidates_);
    }
    docked_->show();
    fitSearchArea(false);
}

// The panels are wider than the chooser's slot in some languages: the area grows to fit them and
// the window with it, as far as its screen allows. Opening or closing the panel centres the window
// on its screen; otherwise it moves only to stay on the screen.
void CodeChooserDialog::fitSearchArea(bool centre) {
    int area = 0;
    if (dock_.open()) {
        // The new panel's size reaches the tab control through posted layout requests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        area = SearchDock::areaWidth(searchTabs->minimumSizeHint().width());
        searchTabs->setFixedWidth(area);
    }
    // The window's minimum follows the layout only once it is worked out again.
    layout()->activate();
    const QScreen* s = screen();
    const QRect room = s != nullptr ? s->availableGeometry() : QRect();
    const int frame = frameGeometry().width() - width();
    const int target = SearchDock::windowWidth(closedWidth_, area, minimumSizeHint().width(),
                                               room.isValid() ? room.width() - frame : 0);
    if (target > 0) resize(target, height());
    if (!room.isValid()) return;
    if (centre)
        move(std::max(room.left(), room.left() + (room.width() - frameGeometry().width()) / 2), y());
    else if (isVisible() && frameGeometry().right() > room.right())
        move(std::max(room.left(), room.right() + 1 - frameGeometry().width()), y());
}

void CodeChooserDialog::tabChanged(int tab) {
    const ChooserModel::TabChange change =
        model_.chooseTab(tab, toStdString(factoryModelFilter->text()), toStdString(myModelFilter->text()));
    if (change.listsChanged) {
        showFactory();
        showMy();
    }
    if (change.switchTo) {
        tabs->setCurrentIndex(*change.switchTo);
        return;
    }
    if (change.candidatesChanged) candidatesChanged(static_cast<ChooserTab>(tab));
    updateActions();
}

void CodeChooserDialog::candidatesChanged(ChooserTab changed) {
    if (docked_ == nullptr) return;
    const std::optional<SearchSource> source = model_.candidateSource(changed, tabs->currentIndex());
    if (!source) return;
    candidates_ = model_.candidates(*source);
    docked_->setCandidates(*source, candidates_);
    docked_->refreshCandidates();
}

void CodeChooserDialog::applySearchScope(const std::vector<std::int32_t>& candidateIndexes) {
    if (docked_ == nullptr) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (const std::optional<ChooserTab> narrowed =
            model_.applySearchScope(tabs->currentIndex(), candidates_, candidateIndexes))
        showScope(*narrowed);
    QApplication::restoreOverrideCursor();
}

// The tab the search's result narrowed, its model filter emptied, marked as filtered. The docked
// search keeps the candidates its result indexes.
void CodeChooserDialog::showScope(ChooserTab tab) {
    QLineEdit* modelFilter = tab == ChooserTab::Factory ? factoryModelFilter : myModelFilter;
    {
        const QSignalBlocker block(modelFilter);
        modelFilter->clear();
    }
    showSearchableLists(tab);
    updateActions();
}

void CodeChooserDialog::showFilterMark(CodeSetGridView* grid, bool on) {
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base,
                     on ? QColor(Qt::yellow) : QApplication::palette(grid).color(QPalette::Base));
    grid->setPalette(palette);
    grid->setToolTip(on ? text(core::msg::kFilteredBySearch) : QString());
}

} // namespace ir::library::forms

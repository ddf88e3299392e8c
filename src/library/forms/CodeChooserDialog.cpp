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
#include "web/NewsCheckThread.h"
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
    tabs_->setCurrentIndex(static_cast<int>(ChooserTab::Factory));
    reloadFactoryTab();
    reloadMyTab();
    reloadInternetTab();
    reloadOwnerTab();
    searchTabs_->hide();
    core::forms::translateForm(this, ctx_.core());
    translatedLanguage_ = ctx_.core().LangIndex;
    openSearchButton_->setText(text(core::msg::kOpenCodeSearch));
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
    factoryNewPanel_->hide();
    ownerNewPanel_->hide();
    publicNewPanel_->hide();
    buildBottomPanel();
    buildActions();
    placeAreas();
}

void CodeChooserDialog::buildTabs() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    tabs_->setToolTip(QStringLiteral("Code Search Result"));
    auto page = [](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        return w;
    };
    myDatabasePage_ = page("step1");
    factoryPage_ = page("step2");
    ownerPage_ = page("TabSheet2");
    publicPage_ = page("TabSheet1");
    tabs_->addTab(myDatabasePage_, QStringLiteral("My Database"));
    tabs_->addTab(factoryPage_, QStringLiteral("Factory Database"));
    tabs_->addTab(ownerPage_, QStringLiteral("Owner Database"));
    tabs_->addTab(publicPage_, QStringLiteral("Internet Shared Database"));
}

void CodeChooserDialog::buildSearchArea() {
    // Made without a parent, the layout makes it the chooser's last child: the chooser's own
    // components then come first when the language file names one the docked search also has.
    searchTabs_ = new QTabWidget;
    searchTabs_->setObjectName(QStringLiteral("tcCodeSearch"));
    // One page per search, in SearchKind order; the docked panel fills the current one.
    for (const auto& [name, caption] :
         {std::pair{"tsKeySearch", "Key Code Search"}, std::pair{"tsRushSearch", "Transimitting Search"},
          std::pair{"tsLearSearch", "Learning Search"}}) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(name));
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        searchTabs_->addTab(page, QLatin1String(caption));
    }
    openSearchButton_ = makeButton(this, "btnOpenSearch", "Open Code Search");
}

void CodeChooserDialog::buildMyDatabasePage() {
    QWidget* page = myDatabasePage_;
    myDevices_ = makeList(page, "CheckListBox2");
    myBrands_ = makeBrandList(page, "ListBox2");
    myBrands_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    myBrandFilter_ = makeEdit(page, "Edit1");
    myModelFilter_ = makeEdit(page, "Edit4");
    mySearchButton_ = makeButton(page, "BitBtn1", "Search");
    myResetButton_ = makeButton(page, "BitBtn2", "Reset");
    myGrid_ = makeGrid(page, "tsGrid1", {"Device", "Model", "Code NO."}, kMyFields, true);
    myGrid_->follow(my_);
    auto* buttons = new QWidget(page);
    myDeleteButton_ = makeButton(buttons, "BitBtn6", "&Delete");
    myUploadButton_ = makeButton(buttons, "BitBtn8", "Upload");
    myUploadButton_->setToolTip(QStringLiteral("Upload to share database"));
    myRenameButton_ = makeButton(buttons, "BitBtn10", "Rename Info.");
    myCopyButton_ = makeButton(buttons, "BitBtn11", "Copy to new");
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(myDeleteButton_), static_cast<QWidget*>(myUploadButton_),
                       static_cast<QWidget*>(myRenameButton_), static_cast<QWidget*>(myCopyButton_)})
        row->addWidget(w);
    row->addStretch();
    layoutTab(page, {myDevices_,
                     makeLabel(page, "Label1", "Brand Filter"),
                     myBrandFilter_,
                     myBrands_,
                     makeLabel(page, "Label2", "Model Filter"),
                     myModelFilter_,
                     {mySearchButton_, myResetButton_, nullptr},
                     myGrid_,
                     nullptr,
                     buttons});
}

void CodeChooserDialog::buildFactoryPage() {
    QWidget* page = factoryPage_;
    factoryDevices_ = makeList(page, "CheckListBox1");
    factoryBrands_ = makeBrandList(page, "ListBox1");
    factoryBrandFilter_ = makeEdit(page, "Edit3");
    factoryModelFilter_ = makeEdit(page, "Edit2");
    factorySearchButton_ = makeButton(page, "BitBtn5", "Search");
    factoryResetButton_ = makeButton(page, "BitBtn4", "Reset");
    factoryUpdateButton_ = makeTool(page, "SpeedButton1", "Update", 1);
    factoryGrid_ = makeGrid(page, "tsGrid2", {"id", "Device", "Model", "Code NO.", "Provider", "Downloads"},
                           kFactoryFields, false);
    factoryGrid_->setColumnHidden(kFactoryId, true);
    factoryGrid_->follow(factory_);
    QWidget* bottom = buildFactoryBottom();
    layoutTab(page, {factoryDevices_,
                     makeLabel(page, "Label3", "Brand Filter"),
                     factoryBrandFilter_,
                     factoryBrands_,
                     makeLabel(page, "Label4", "Model Filter"),
                     factoryModelFilter_,
                     {factorySearchButton_, factoryResetButton_, factoryUpdateButton_},
                     factoryGrid_,
                     nullptr,
                     bottom});
}

// The code count, the news of newer codes and "Add to the my database".
QWidget* CodeChooserDialog::buildFactoryBottom() {
    factoryCountLabel_ = makeLabel(factoryPage_, "labsysCount", "");
    factoryCountLabel_->setWordWrap(true);
    auto* bottom = new QWidget(factoryPage_);
    factoryNewPanel_ = new QWidget(bottom);
    factoryNewPanel_->setObjectName(QStringLiteral("pnlNewer"));
    factoryNewIcon_ = makeLabel(factoryNewPanel_, "imgNew", "");
    factoryNewIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    factoryNewLabel_ = makeLabel(factoryNewPanel_, "labNewCount", "");
    auto* newerRow = new QHBoxLayout(factoryNewPanel_);
    newerRow->setContentsMargins(0, 0, 0, 0);
    newerRow->addWidget(factoryNewIcon_);
    newerRow->addWidget(factoryNewLabel_);
    factoryAddButton_ = makeButton(bottom, "BitBtn3", "Add to the my database");
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(factoryCountLabel_);
    row->addWidget(factoryNewPanel_);
    row->addStretch();
    row->addWidget(factoryAddButton_);
    return bottom;
}

void CodeChooserDialog::buildOwnerPage() {
    QWidget* page = ownerPage_;
    ownerDevices_ = makeList(page, "CheckListBox4");
    ownerModelFilter_ = makeEdit(page, "Edit7");
    ownerSearchButton_ = makeTool(page, "SpeedButton2", "Search", 0);
    ownerResetButton_ = makeTool(page, "SpeedButton4", "Reset", 0);
    ownerUpdateButton_ = makeTool(page, "SpeedButton3", "Update", 1);
    ownerGrid_ = makeGrid(page, "tsGrid4", {"id", "Brand", "Dev.", "Model", "CodeNo.", "Downloads"},
                         kOwnerFields, false);
    ownerGrid_->setColumnHidden(kOwnerId, true);
    ownerGrid_->follow(owner_);
    ownerNewPanel_ = new QWidget(page);
    ownerNewPanel_->setObjectName(QStringLiteral("pnlNewer2"));
    auto* newerRow = new QHBoxLayout(ownerNewPanel_);
    newerRow->setContentsMargins(0, 0, 0, 0);
    newerRow->addWidget(makeLabel(ownerNewPanel_, "labNewer2", "New codes"));
    layoutTab(page, {ownerDevices_,
                     nullptr,
                     nullptr,
                     nullptr,
                     makeLabel(page, "Label7", "Model Filter"),
                     ownerModelFilter_,
                     {ownerSearchButton_, ownerResetButton_, ownerUpdateButton_},
                     ownerGrid_,
                     nullptr,
                     ownerNewPanel_});
}

void CodeChooserDialog::buildPublicPage() {
    QWidget* page = publicPage_;
    publicDevices_ = makeList(page, "CheckListBox3");
    publicBrands_ = makeBrandList(page, "ListBox3");
    publicBrandFilter_ = makeEdit(page, "Edit6");
    publicModelFilter_ = makeEdit(page, "Edit5");
    publicSearchButton_ = makeButton(page, "BitBtn7", "Search");
    publicResetButton_ = makeButton(page, "BitBtn9", "Reset");
    publicUpdateButton_ = makeTool(page, "SpeedButton11", "Update", 2);
    publicGrid_ = makeGrid(page, "tsGrid3", {"id", "Device", "Model", "Code NO.", "Provider", "Downloads"},
                          kPublicFields, false);
    publicGrid_->setColumnHidden(kPublicId, true);
    publicGrid_->follow(public_);
    QWidget* bottom = buildPublicBottom();
    layoutTab(page, {publicDevices_,
                     makeLabel(page, "Label5", "Brand Filter"),
                     publicBrandFilter_,
                     publicBrands_,
                     makeLabel(page, "Label6", "Model Filter"),
                     publicModelFilter_,
                     {publicSearchButton_, publicResetButton_, publicUpdateButton_},
                     publicGrid_,
                     nullptr,
                     bottom});
}

// The list's state, the news of newer codes and "Add to the my database".
QWidget* CodeChooserDialog::buildPublicBottom() {
    auto* bottom = new QWidget(publicPage_);
    publicCountLabel_ = makeLabel(bottom, "labShareInfo", "");
    // A sentence when the list is missing: it wraps rather than widen the chooser past small screens.
    publicCountLabel_->setWordWrap(true);
    publicNewPanel_ = new QWidget(bottom);
    publicNewPanel_->setObjectName(QStringLiteral("pnlNewPub"));
    publicNewLabel_ = makeLabel(publicNewPanel_, "labNewCount2", "");
    auto* newRow = new QHBoxLayout(publicNewPanel_);
    newRow->setContentsMargins(0, 0, 0, 0);
    newRow->addWidget(publicNewLabel_);
    publicAddButton_ = makeButton(bottom, "BitBtn12", "Add to the my database");
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(publicCountLabel_);
    row->addWidget(publicNewPanel_);
    row->addStretch();
    row->addWidget(publicAddButton_);
    return bottom;
}

void CodeChooserDialog::buildBottomPanel() {
    bottomPanel_ = new QWidget(this);
    bottomPanel_->setObjectName(QStringLiteral("Panel1"));
    loginLabel_ = makeLabel(bottomPanel_, "labLogin", "Login");
    loginLabel_->setToolTip(QStringLiteral("For internet share  database"));
    loginLabel_->setCursor(Qt::PointingHandCursor);
    loginLabel_->installEventFilter(this);
    manageUploadsLabel_ = makeLabel(bottomPanel_, "labTipWeb", "Manage my uploaded files");
    manageUploadsLabel_->setCursor(Qt::PointingHandCursor);
    manageUploadsLabel_->installEventFilter(this);
    loginLabel_->setTextFormat(Qt::PlainText);
    okButton_ = makeButton(bottomPanel_, "Button1", "&Ok");
    cancelButton_ = makeButton(bottomPanel_, "Button2", "&Cancel");
    searchOptionsButton_ = makeButton(bottomPanel_, "Button3", "&Search Option");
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
    myGridMenu_->addActions(
        {deleteMyAction_, uploadMyAction_, copyMyAction_, renameMyAction_, editMyAction_, exportRowsAction_});
    myGrid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    myGrid_->addActions(myGridMenu_->actions());
    myBrandsMenu_ = new QMenu(this);
    myBrandsMenu_->setObjectName(QStringLiteral("PopupMenu2"));
    myBrandsMenu_->addAction(exportBrandsAction_);
    myBrands_->setContextMenuPolicy(Qt::ActionsContextMenu);
    myBrands_->addAction(exportBrandsAction_);
    ownerMenu_ = new QMenu(this);
    ownerMenu_->setObjectName(QStringLiteral("popAdmin"));
    ownerMenu_->addActions({ownerDeleteAction_, ownerEditAction_});
}

// The tabs with the search area at their right, the bottom panel below.
void CodeChooserDialog::placeAreas() {
    auto* top = new QHBoxLayout;
    top->addWidget(tabs_, 1);
    auto* search = new QVBoxLayout;
    search->addWidget(openSearchButton_);
    search->addWidget(searchTabs_, 1);
    top->addLayout(search);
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
               {factoryBrandFilter_, factoryModelFilter_, factorySearchButton_, factoryResetButton_,
                factoryBrands_, factoryDevices_},
               &CodeChooserDialog::showFactory);
    connectTab(my_, {myBrandFilter_, myModelFilter_, mySearchButton_, myResetButton_, myBrands_, myDevices_},
               &CodeChooserDialog::showMy);
    // My Database takes several brands at once for its actions.
    connect(myBrands_, &BrandListView::itemSelectionChanged, this, [this] {
        std::vector<std::int32_t> rows;
        for (const int row : myBrands_->selectedRows())
            rows.push_back(row);
        my_.setSelectedBrands(std::move(rows));
        updateActions();
    });
    connectTab(public_,
               {publicBrandFilter_, publicModelFilter_, publicSearchButton_, publicResetButton_, publicBrands_,
                publicDevices_},
               &CodeChooserDialog::showPublic);
    for (CodeSetGridView* grid : {myGrid_, factoryGrid_, publicGrid_, ownerGrid_}) {
        connect(grid, &CodeSetGridView::cellDoubleClicked, this, [this] { takeCode(TakenBy::DoubleClick); });
        connect(grid, &CodeSetGridView::itemSelectionChanged, this, &CodeChooserDialog::updateActions);
    }
    connect(tabs_, &QTabWidget::currentChanged, this, &CodeChooserDialog::tabChanged);
}

void CodeChooserDialog::connectOwnerTab() {
    auto ownerSearch = [this] {
        owner_.setFilter(toStdString(ownerModelFilter_->text()));
        owner_.fillGrid();
        showOwner();
    };
    connect(ownerModelFilter_, &QLineEdit::textChanged, this, [this, ownerSearch] {
        if (options_.autoSearch) ownerSearch();
    });
    connect(ownerModelFilter_, &QLineEdit::returnPressed, this, ownerSearch);
    connect(ownerSearchButton_, &QToolButton::clicked, this, ownerSearch);
    connect(ownerResetButton_, &QToolButton::clicked, this, [this, ownerSearch] {
        {
            const QSignalBlocker block(ownerModelFilter_);
            ownerModelFilter_->clear();
        }
        ownerSearch();
    });
    connect(ownerDevices_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        owner_.clickDevice(ownerDevices_->row(item), item->checkState() == Qt::Checked);
        showOwner();
    });
}

void CodeChooserDialog::connectActions() {
    connect(okButton_, &QPushButton::clicked, this, [this] { takeCode(TakenBy::OkButton); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(factoryAddButton_, &QPushButton::clicked, addToMyDatabaseAction_, &QAction::trigger);
    connect(publicAddButton_, &QPushButton::clicked, addToMyDatabaseAction_, &QAction::trigger);
    connect(myDeleteButton_, &QPushButton::clicked, deleteMyAction_, &QAction::trigger);
    connect(myUploadButton_, &QPushButton::clicked, uploadMyAction_, &QAction::trigger);
    connect(myRenameButton_, &QPushButton::clicked, renameMyAction_, &QAction::trigger);
    connect(myCopyButton_, &QPushButton::clicked, copyMyAction_, &QAction::trigger);
    connect(addToMyDatabaseAction_, &QAction::triggered, this, &CodeChooserDialog::addToMyDatabase);
    connect(deleteMyAction_, &QAction::triggered, this, &CodeChooserDialog::deleteFromMy);
    connect(uploadMyAction_, &QAction::triggered, this, &CodeChooserDialog::uploadMy);
    connect(copyMyAction_, &QAction::triggered, this, &CodeChooserDialog::copyToNew);
    connect(renameMyAction_, &QAction::triggered, this, &CodeChooserDialog::renameMy);
    connect(editMyAction_, &QAction::triggered, this, [this] {
        const std::int32_t r = decide_.myRecord(currentGridRow(ChooserTab::MyDatabase));
        if (r >= 0) emit editMyCodeRequested(r);
    });
    connect(exportRowsAction_, &QAction::triggered, this, &CodeChooserDialog::exportRows);
    connect(exportBrandsAction_, &QAction::triggered, this, &CodeChooserDialog::exportBrands);
    connect(ownerDeleteAction_, &QAction::triggered, this, &CodeChooserDialog::ownerDelete);
    connect(ownerEditAction_, &QAction::triggered, this, &CodeChooserDialog::ownerEdit);
    connect(searchOptionsButton_, &QPushButton::clicked, this, &CodeChooserDialog::searchOptions);
    for (QToolButton* b : {factoryUpdateButton_, ownerUpdateButton_, publicUpdateButton_})
        connect(b, &QToolButton::clicked, this, [this, b] { updateLists(b->property("Tag").toInt()); });
    connect(openSearchButton_, &QPushButton::clicked, this, &CodeChooserDialog::toggleSearchPanel);
    connect(searchTabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!dock_.choose(tab) || !dock_.open()) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        dockSearch();
        QApplication::restoreOverrideCursor();
    });
    connect(runner_, &WebTaskRunner::busyChanged, this, &CodeChooserDialog::setBusy);
}

bool CodeChooserDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && !runner_->busy()) {
        if (watched == loginLabel_) {
            loginClicked();
            return true;
        }
        if (watched == manageUploadsLabel_) {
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
    tabs_->setEnabled(!busy);
    for (QWidget* w : {static_cast<QWidget*>(okButton_), static_cast<QWidget*>(searchOptionsButton_)})
        w->setEnabled(!busy);
    if (busy) {
        setWindowTitle(text(core::msg::kPleaseWait));
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        core::forms::translateForm(this, ctx_.core());
        openSearchButton_->setText(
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
    owner_.setFilter(toStdString(ownerModelFilter_->text()));
    owner_.reload(toStdString(text(core::msg::kAllEntries)));
    showOwner();
    showListStates();
}

bool CodeChooserDialog::ownerListShowsAll() const {
    return ctx_.core().ShowAllShares || isOwner(ctx_.web().UserInfo, ctx_.web().CustomerNumber);
}

void CodeChooserDialog::showListStates() {
    const ChooserListStates states = decide_.listStates(shareListRead_, shareIndexRead_);
    publicCountLabel_->setText(toQString(states.publicCount));
    ownerGrid_->setToolTip(core::forms::plainToolTip(toQString(states.ownerTip)));
    factoryCountLabel_->setText(toQString(states.factoryCount));
}

void CodeChooserDialog::retranslate() {
    translatedLanguage_ = ctx_.core().LangIndex;
    core::forms::translateForm(this, ctx_.core());
    // The docked search's own captions win over the chooser's of the same name.
    if (docked_ != nullptr) core::forms::translateForm(docked_, ctx_.core());
    openSearchButton_->setText(text(dock_.open() ? core::msg::kCloseCodeSearch : core::msg::kOpenCodeSearch));
    ownerSearchButton_->setText(factorySearchButton_->text());
    ownerResetButton_->setText(factoryResetButton_->text());
    const std::string all = toStdString(text(core::msg::kAllEntries));
    factory_.setAllText(all);
    my_.setAllText(all);
    public_.setAllText(all);
    owner_.setAllText(all);
    showDevices(factoryDevices_, factory_.devices());
    showDevices(myDevices_, my_.devices());
    showDevices(publicDevices_, public_.devices());
    showDevices(ownerDevices_, owner_.devices());
    showListStates();
    showFilterMark(factoryGrid_, factory_.filter.on);
    showFilterMark(myGrid_, my_.filter.on);
    if (newsCounters_) showNewsCounters(newsCounters_->up, newsCounters_->sys, newsCounters_->raw);
    updateLoginLabel();
}

void CodeChooserDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void CodeChooserDialog::showSearchableLists(ChooserTab tab) {
    if (tab == ChooserTab::Factory) {
        showDevices(factoryDevices_, factory_.devices());
        factoryBrands_->show(factory_.brands(), factory_.selectedBrand());
        showFilterMark(factoryGrid_, factory_.filter.on);
    } else {
        showDevices(myDevices_, my_.devices());
        myBrands_->show(my_.brands(), my_.selectedBrand());
        showFilterMark(myGrid_, my_.filter.on);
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
    showDevices(publicDevices_, public_.devices());
    publicBrands_->show(public_.brands(), public_.selectedBrand());
    updateActions();
}

void CodeChooserDialog::showOwner() {
    showDevices(ownerDevices_, owner_.devices());
    updateActions();
}

void CodeChooserDialog::updateActions() {
    ChooserSelection selection;
    selection.tab = tabs_->currentIndex();
    selection.currentRow = selection.tab >= 0 && selection.tab < 4 &&
                           currentGridRow(static_cast<ChooserTab>(selection.tab)) >= 0;
    selection.myCurrentRow = myGrid_->currentRow() >= 0;
    selection.myRowsSelected = myGrid_->rowCount() > 0 && !myGrid_->selectedRows().empty();
    selection.myBrandsSelected = myBrands_->selectionModel()->hasSelection();
    const ChooserActionState state = decide_.state(selection);
    openSearchButton_->setEnabled(state.openSearch);
    addToMyDatabaseAction_->setEnabled(state.addToMyDatabase);
    factoryAddButton_->setEnabled(state.addToMyDatabase);
    publicAddButton_->setEnabled(state.addToMyDatabase);
    for (QAction* a : {deleteMyAction_, uploadMyAction_, copyMyAction_, renameMyAction_, editMyAction_})
        a->setEnabled(state.myRow);
    for (QPushButton* b : {myDeleteButton_, myUploadButton_, myRenameButton_, myCopyButton_})
        b->setEnabled(state.myRow);
    exportRowsAction_->setEnabled(state.exportRows);
    exportBrandsAction_->setEnabled(state.exportBrands);
}

CodeSetGridView* CodeChooserDialog::gridOf(ChooserTab tab) const {
    switch (tab) {
    case ChooserTab::MyDatabase:
        return myGrid_;
    case ChooserTab::Factory:
        return factoryGrid_;
    case ChooserTab::Owner:
        return ownerGrid_;
    case ChooserTab::Public:
        break;
    }
    return publicGrid_;
}

ChooserTab CodeChooserDialog::currentTab() const {
    return static_cast<ChooserTab>(tabs_->currentIndex());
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
    const QString brand = myBrands_->text(myBrands_->currentRow());
    const core::MyDatabaseResult loaded =
        core::LoadMyDatabaseIndex(ctx_.userDatabase(), ctx_.userDatabaseIndex().MyDbIndex);
    reloadMyTab();
    // The user stays with the brand being worked on.
    const int same = brand.isEmpty() ? -1 : myBrands_->rowOf(brand);
    if (same >= 0) myBrands_->setCurrentRow(same);
    if (loaded != core::MyDatabaseResult::Ok && isVisible()) offerSetAside();
}

void CodeChooserDialog::updateLoginLabel() {
    const web::WebUser& user = ctx_.web().UserInfo;
    loginLabel_->setText(toQString(LoginCaption(user, ctx_.web().CustomerNumber, ctx_.core())));
    for (QAction* a : ownerGrid_->actions())
        ownerGrid_->removeAction(a);
    ownerGrid_->setContextMenuPolicy(Qt::NoContextMenu);
    if (isOwner(user, ctx_.web().CustomerNumber)) {
        ownerGrid_->addActions(ownerMenu_->actions());
        ownerGrid_->setContextMenuPolicy(Qt::ActionsContextMenu);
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
    factoryNewPanel_->setVisible(news.factoryPanel);
    ownerNewPanel_->setVisible(news.ownerPanel);
    factoryNewLabel_->setText(toQString(news.factoryText));
    publicNewPanel_->setVisible(news.publicPanel);
    publicNewLabel_->setText(toQString(news.publicText));
}

void CodeChooserDialog::setSharedHidden(bool hidden) {
    if (factory_.hideShared == hidden) return;
    factory_.hideShared = hidden;
    reloadFactoryTab();
}

void CodeChooserDialog::setResultFilter(bool on, const std::vector<std::int32_t>& codes) {
    if (!model_.setResultFilter(on, codes, toStdString(factoryModelFilter_->text()),
                                toStdString(myModelFilter_->text())))
        return;
    showFactory();
    showMy();
}

void CodeChooserDialog::startNewsCheck() {
    if (news_ != nullptr) return;
    news_ = new web::NewsCheckThread(ctx_.web(), this);
    connect(news_, &web::NewsCheckThread::newsCounters, this, &CodeChooserDialog::showNewsCounters);
}

void CodeChooserDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placed over its owner the first time; later it opens where it was left, not centred anew
    // for a size that changed in between (and the dialogs it owns with it).
    setAttribute(Qt::WA_Moved);
    // The language may have changed while the chooser was hidden.
    if (translatedLanguage_ != ctx_.core().LangIndex) retranslate();
    updateLoginLabel();
    ownerSearchButton_->setText(factorySearchButton_->text());
    ownerResetButton_->setText(factoryResetButton_->text());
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
    exportRecords(decide_.recordsOfRows(myGrid_->selectedRows()));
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
            publicNewPanel_->hide();
        }
    }
    factoryNewPanel_->hide();
    ownerNewPanel_->hide();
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
        searchTabs_->show();
        dockSearch();
    } else {
        delete docked_;
        docked_ = nullptr;
        searchTabs_->hide();
    }
    const QString glyph = toQString(ctx_.core().appFile("data\\" + toggled.glyph).string());
    std::error_code ec;
    if (std::filesystem::exists(glyph.toStdString(), ec)) openSearchButton_->setIcon(QIcon(glyph));
    openSearchButton_->setText(text(toggled.captionText));
    // The owner database and the shared list have no candidates to offer a search.
    for (ChooserTab tab : {ChooserTab::Owner, ChooserTab::Public})
        tabs_->setTabEnabled(static_cast<int>(tab), !toggled.open);
    setSharedHidden(toggled.hideShared);
    candidatesChanged(static_cast<ChooserTab>(tabs_->currentIndex()));
    fitSearchArea(true);
    QApplication::restoreOverrideCursor();
}

void CodeChooserDialog::dockSearch() {
    delete docked_;
    docked_ = nullptr;
    if (!searchContext_) return;
    QWidget* page = searchTabs_->widget(static_cast<int>(dock_.kind()));
    switch (dock_.kind()) {
    case SearchKind::KeyCode: {
        auto* keys = new KeyCodeSearchPanel(searchContext_(), page);
        keys->setReferenceSource([this]() -> std::optional<SearchReference> {
            const bool factory = currentTab() == ChooserTab::Factory;
            const BrandListView* brands = factory ? factoryBrands_ : myBrands_;
            const CodeSetGridView* grid = factory ? factoryGrid_ : myGrid_;
            return model_.searchReference(tabs_->currentIndex(), brands->currentRow() >= 0,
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
    if (const auto source = SearchDock::sourceOf(tabs_->currentIndex())) {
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
        area = SearchDock::areaWidth(searchTabs_->minimumSizeHint().width());
        searchTabs_->setFixedWidth(area);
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
        model_.chooseTab(tab, toStdString(factoryModelFilter_->text()), toStdString(myModelFilter_->text()));
    if (change.listsChanged) {
        showFactory();
        showMy();
    }
    if (change.switchTo) {
        tabs_->setCurrentIndex(*change.switchTo);
        return;
    }
    if (change.candidatesChanged) candidatesChanged(static_cast<ChooserTab>(tab));
    updateActions();
}

void CodeChooserDialog::candidatesChanged(ChooserTab changed) {
    if (docked_ == nullptr) return;
    const std::optional<SearchSource> source = model_.candidateSource(changed, tabs_->currentIndex());
    if (!source) return;
    candidates_ = model_.candidates(*source);
    docked_->setCandidates(*source, candidates_);
    docked_->refreshCandidates();
}

void CodeChooserDialog::applySearchScope(const std::vector<std::int32_t>& candidateIndexes) {
    if (docked_ == nullptr) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (const std::optional<ChooserTab> narrowed =
            model_.applySearchScope(tabs_->currentIndex(), candidates_, candidateIndexes))
        showScope(*narrowed);
    QApplication::restoreOverrideCursor();
}

// The tab the search's result narrowed, its model filter emptied, marked as filtered. The docked
// search keeps the candidates its result indexes.
void CodeChooserDialog::showScope(ChooserTab tab) {
    QLineEdit* modelFilter = tab == ChooserTab::Factory ? factoryModelFilter_ : myModelFilter_;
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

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
#include "core/forms/QtText.h"
#include "core/forms/SettingsDialog.h"
#include "library/forms/BrandListView.h"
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
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>

namespace ir::library::forms {

using core::forms::ToQString;
using core::forms::ToStdString;

namespace {

constexpr const char* kUnknownError = "err:unknow err";

QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headers, bool multi) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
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
            auto* item = new QListWidgetItem(ToQString(devices.name(i)), list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        }
    }
    for (int i = 0; i < devices.size(); ++i) {
        list->item(i)->setText(ToQString(devices.name(i)));
        list->item(i)->setCheckState(devices.ticked(i) ? Qt::Checked : Qt::Unchecked);
    }
}

void showBrands(BrandListView* list, const BrandItems& brands, std::int32_t selected) {
    list->show(brands, selected);
}

void showRows(QTableWidget* grid, const GridRows& rows) {
    const QSignalBlocker block(grid);
    grid->setUpdatesEnabled(false);
    grid->clearContents();
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const GridRow& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < grid->columnCount() && static_cast<std::size_t>(c) < row.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(ToQString(row[static_cast<std::size_t>(c)])));
    }
    if (!rows.empty()) grid->setCurrentCell(0, 0);
    grid->setUpdatesEnabled(true);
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
    QTableWidget* grid = nullptr;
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

CodeChooserDialog::CodeChooserDialog(app::AppContext& context, QWidget* parent)
    : QDialog(parent), ctx_(context),
      actions_(context.core().appFile(core::kMyDatabaseFileName), context.engine().ProtocolLib),
      requests_(context.web(), context.engine().ProtocolLib),
      runner_(new WebTaskRunner(context.jobs(), this)) {
    setObjectName(QStringLiteral("frmCodeList"));
    setWindowTitle(QStringLiteral("Remote Database"));
    buildLayout();
    connectInput();

    showMessage = [this](const QString& message, const QString& caption) {
        QMessageBox::information(this, caption, message);
    };
    askQuestion = [this](const QString& message, const QString& caption) {
        return QMessageBox::question(this, caption, message, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    editRemoteInfo = [this](std::string& device, std::string& brand, std::string& model) {
        return core::forms::editRemoteInfo(ctx_.core(), device, brand, model);
    };
    chooseFolder = [this] { return QFileDialog::getExistingDirectory(this); };
    showLogin = [this] {
        web::forms::WebLoginDialog login(ctx_.web(), ctx_.reporter(), this);
        return login.exec() == QDialog::Accepted;
    };
    openAddress = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };

    // Missing keys take the settings dialog's defaults.
    const base::IniFile config = core::LoadConfigIni(ctx_.core());
    options_.AutoSearch = config.readBool(core::kConfigSection, "AutoSearch", core::kDefaultAutoSearch);
    options_.BrandLeft = config.readBool(core::kConfigSection, "BrandLeft", core::kDefaultBrandLeft);
    options_.TypeByPage = config.readBool(core::kConfigSection, "TypeByPage", core::kDefaultTypeByPage);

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

    PageControl1->setCurrentIndex(static_cast<int>(ChooserTab::Factory));
    reloadFactoryTab();
    reloadMyTab();
    reloadInternetTab();
    reloadOwnerTab();
    tcCodeSearch->hide();
    core::forms::translateForm(this, ctx_.core());
    translatedLanguage_ = ctx_.core().LangIndex;
    btnOpenSearch->setText(text(core::msg::kOpenCodeSearch));
    // The language file's caption is the logged-out one.
    updateLoginLabel();
}

CodeChooserDialog::~CodeChooserDialog() {
    runner_->cancel();
}

void CodeChooserDialog::buildLayout() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setToolTip(QStringLiteral("Code Search Result"));
    step1 = new QWidget;
    step1->setObjectName(QStringLiteral("step1"));
    step2 = new QWidget;
    step2->setObjectName(QStringLiteral("step2"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(step1, QStringLiteral("My Database"));
    PageControl1->addTab(step2, QStringLiteral("Factory Database"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Owner Database"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Internet Shared Database"));

    // Made without a parent, the layout makes it the chooser's last child: the chooser's own
    // components then come first when the language file names one the docked search also has.
    tcCodeSearch = new QTabWidget;
    tcCodeSearch->setObjectName(QStringLiteral("tcCodeSearch"));
    // One page per search, in SearchKind order; the docked panel fills the current one.
    for (const auto& [name, caption] :
         {std::pair{"tsKeySearch", "Key Code Search"}, std::pair{"tsRushSearch", "Transimitting Search"},
          std::pair{"tsLearSearch", "Learning Search"}}) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(name));
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        tcCodeSearch->addTab(page, QLatin1String(caption));
    }
    btnOpenSearch = makeButton(this, "btnOpenSearch", "Open Code Search");

    // My Database.
    CheckListBox2 = makeList(step1, "CheckListBox2");
    ListBox2 = makeBrandList(step1, "ListBox2");
    ListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Edit1 = makeEdit(step1, "Edit1");
    Edit4 = makeEdit(step1, "Edit4");
    BitBtn1 = makeButton(step1, "BitBtn1", "Search");
    BitBtn2 = makeButton(step1, "BitBtn2", "Reset");
    tsGrid1 = makeGrid(step1, "tsGrid1", {"Device", "Model", "Code NO.", "id"}, true);
    tsGrid1->setColumnHidden(kMyRecord, true);
    auto* myButtons = new QWidget(step1);
    BitBtn6 = makeButton(myButtons, "BitBtn6", "&Delete");
    BitBtn8 = makeButton(myButtons, "BitBtn8", "Upload");
    BitBtn8->setToolTip(QStringLiteral("Upload to share database"));
    BitBtn10 = makeButton(myButtons, "BitBtn10", "Rename Info.");
    BitBtn11 = makeButton(myButtons, "BitBtn11", "Copy to new");
    auto* myRow = new QHBoxLayout(myButtons);
    myRow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(BitBtn6), static_cast<QWidget*>(BitBtn8),
                       static_cast<QWidget*>(BitBtn10), static_cast<QWidget*>(BitBtn11)})
        myRow->addWidget(w);
    myRow->addStretch();
    layoutTab(step1, {CheckListBox2,
                      makeLabel(step1, "Label1", "Brand Filter"),
                      Edit1,
                      ListBox2,
                      makeLabel(step1, "Label2", "Model Filter"),
                      Edit4,
                      {BitBtn1, BitBtn2, nullptr},
                      tsGrid1,
                      nullptr,
                      myButtons});

    // Factory Database.
    CheckListBox1 = makeList(step2, "CheckListBox1");
    ListBox1 = makeBrandList(step2, "ListBox1");
    Edit3 = makeEdit(step2, "Edit3");
    Edit2 = makeEdit(step2, "Edit2");
    BitBtn5 = makeButton(step2, "BitBtn5", "Search");
    BitBtn4 = makeButton(step2, "BitBtn4", "Reset");
    SpeedButton1 = makeTool(step2, "SpeedButton1", "Update", 1);
    tsGrid2 = makeGrid(step2, "tsGrid2",
                       {"id", "Device", "Model", "Code NO.", "Provider", "Downloads", "Column 7"}, false);
    tsGrid2->setColumnHidden(kFactoryId, true);
    tsGrid2->setColumnHidden(kFactoryShared, true);
    labsysCount = makeLabel(step2, "labsysCount", "");
    labsysCount->setWordWrap(true);
    auto* factoryBottom = new QWidget(step2);
    pnlNewer = new QWidget(factoryBottom);
    pnlNewer->setObjectName(QStringLiteral("pnlNewer"));
    imgNew = makeLabel(pnlNewer, "imgNew", "");
    imgNew->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    labNewCount = makeLabel(pnlNewer, "labNewCount", "");
    auto* newerRow = new QHBoxLayout(pnlNewer);
    newerRow->setContentsMargins(0, 0, 0, 0);
    newerRow->addWidget(imgNew);
    newerRow->addWidget(labNewCount);
    BitBtn3 = makeButton(factoryBottom, "BitBtn3", "Add to the my database");
    auto* factoryRow = new QHBoxLayout(factoryBottom);
    factoryRow->setContentsMargins(0, 0, 0, 0);
    factoryRow->addWidget(labsysCount);
    factoryRow->addWidget(pnlNewer);
    factoryRow->addStretch();
    factoryRow->addWidget(BitBtn3);
    layoutTab(step2, {CheckListBox1,
                      makeLabel(step2, "Label3", "Brand Filter"),
                      Edit3,
                      ListBox1,
                      makeLabel(step2, "Label4", "Model Filter"),
                      Edit2,
                      {BitBtn5, BitBtn4, SpeedButton1},
                      tsGrid2,
                      nullptr,
                      factoryBottom});

    // Owner Database.
    CheckListBox4 = makeList(TabSheet2, "CheckListBox4");
    Edit7 = makeEdit(TabSheet2, "Edit7");
    SpeedButton2 = makeTool(TabSheet2, "SpeedButton2", "Search", 0);
    SpeedButton4 = makeTool(TabSheet2, "SpeedButton4", "Reset", 0);
    SpeedButton3 = makeTool(TabSheet2, "SpeedButton3", "Update", 1);
    tsGrid4 = makeGrid(TabSheet2, "tsGrid4", {"id", "Brand", "Dev.", "Model", "CodeNo.", "Downloads"}, false);
    tsGrid4->setColumnHidden(kOwnerId, true);
    pnlNewer2 = new QWidget(TabSheet2);
    pnlNewer2->setObjectName(QStringLiteral("pnlNewer2"));
    auto* newer2Row = new QHBoxLayout(pnlNewer2);
    newer2Row->setContentsMargins(0, 0, 0, 0);
    newer2Row->addWidget(makeLabel(pnlNewer2, "labNewer2", "New codes"));
    layoutTab(TabSheet2, {CheckListBox4,
                          nullptr,
                          nullptr,
                          nullptr,
                          makeLabel(TabSheet2, "Label7", "Model Filter"),
                          Edit7,
                          {SpeedButton2, SpeedButton4, SpeedButton3},
                          tsGrid4,
                          nullptr,
                          pnlNewer2});

    // Internet Shared Database.
    CheckListBox3 = makeList(TabSheet1, "CheckListBox3");
    ListBox3 = makeBrandList(TabSheet1, "ListBox3");
    Edit6 = makeEdit(TabSheet1, "Edit6");
    Edit5 = makeEdit(TabSheet1, "Edit5");
    BitBtn7 = makeButton(TabSheet1, "BitBtn7", "Search");
    BitBtn9 = makeButton(TabSheet1, "BitBtn9", "Reset");
    SpeedButton11 = makeTool(TabSheet1, "SpeedButton11", "Update", 2);
    tsGrid3 =
        makeGrid(TabSheet1, "tsGrid3", {"id", "Device", "Model", "Code NO.", "Provider", "Downloads"}, false);
    tsGrid3->setColumnHidden(kPublicId, true);
    auto* publicBottom = new QWidget(TabSheet1);
    labShareInfo = makeLabel(publicBottom, "labShareInfo", "");
    // A sentence when the list is missing: it wraps rather than widen the chooser past small screens.
    labShareInfo->setWordWrap(true);
    pnlNewPub = new QWidget(publicBottom);
    pnlNewPub->setObjectName(QStringLiteral("pnlNewPub"));
    labNewCount2 = makeLabel(pnlNewPub, "labNewCount2", "");
    auto* pubNewRow = new QHBoxLayout(pnlNewPub);
    pubNewRow->setContentsMargins(0, 0, 0, 0);
    pubNewRow->addWidget(labNewCount2);
    BitBtn12 = makeButton(publicBottom, "BitBtn12", "Add to the my database");
    auto* publicRow = new QHBoxLayout(publicBottom);
    publicRow->setContentsMargins(0, 0, 0, 0);
    publicRow->addWidget(labShareInfo);
    publicRow->addWidget(pnlNewPub);
    publicRow->addStretch();
    publicRow->addWidget(BitBtn12);
    layoutTab(TabSheet1, {CheckListBox3,
                          makeLabel(TabSheet1, "Label5", "Brand Filter"),
                          Edit6,
                          ListBox3,
                          makeLabel(TabSheet1, "Label6", "Model Filter"),
                          Edit5,
                          {BitBtn7, BitBtn9, SpeedButton11},
                          tsGrid3,
                          nullptr,
                          publicBottom});
    pnlNewer->hide();
    pnlNewer2->hide();
    pnlNewPub->hide();

    // Bottom panel.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    labLogin = makeLabel(Panel1, "labLogin", "Login");
    labLogin->setToolTip(QStringLiteral("For internet share  database"));
    labLogin->setCursor(Qt::PointingHandCursor);
    labLogin->installEventFilter(this);
    labTipWeb = makeLabel(Panel1, "labTipWeb", "Manage my uploaded files");
    labTipWeb->setCursor(Qt::PointingHandCursor);
    labTipWeb->installEventFilter(this);
    labLogin->setTextFormat(Qt::PlainText);
    Button1 = makeButton(Panel1, "Button1", "&Ok");
    Button2 = makeButton(Panel1, "Button2", "&Cancel");
    Button3 = makeButton(Panel1, "Button3", "&Search Option");
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->addWidget(labLogin);
    bottom->addSpacing(16);
    bottom->addWidget(labTipWeb);
    bottom->addStretch();
    bottom->addWidget(Button3);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);

    // Actions and menus.
    auto action = [this](const char* name, const char* caption) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    actAddToMydata = action("actAddToMydata", "Add to the my database");
    actDelFromMy = action("actDelFromMy", "&Delete");
    actonUpLoad = action("actonUpLoad", "Upload");
    actonUpLoad->setToolTip(QStringLiteral("Upload to share database"));
    actCopyNew = action("actCopyNew", "Copy to new");
    actRenameMy = action("actRenameMy", "Rename Info.");
    actEditMy = action("actEditMy", "Edit Code");
    actnSaveTxt = action("actnSaveTxt", "Save to  IR File");
    Action1 = action("Action1", "Save to  IR File");
    MenuItem1 = action("MenuItem1", "&Delete");
    MenuItem4 = action("MenuItem4", "Edit Code");
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({actDelFromMy, actonUpLoad, actCopyNew, actRenameMy, actEditMy, actnSaveTxt});
    tsGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    tsGrid1->addActions(PopupMenu1->actions());
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(Action1);
    ListBox2->setContextMenuPolicy(Qt::ActionsContextMenu);
    ListBox2->addAction(Action1);
    popAdmin = new QMenu(this);
    popAdmin->setObjectName(QStringLiteral("popAdmin"));
    popAdmin->addActions({MenuItem1, MenuItem4});

    auto* top = new QHBoxLayout;
    top->addWidget(PageControl1, 1);
    auto* search = new QVBoxLayout;
    search->addWidget(btnOpenSearch);
    search->addWidget(tcCodeSearch, 1);
    top->addLayout(search);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addWidget(Panel1);
    resize(980, 600);
    // Enter in a filter edit searches; it must not also press a button and close the chooser.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

template <typename Tab>
void CodeChooserDialog::connectTab(Tab& tab, const TabInputs& in, void (CodeChooserDialog::*show)()) {
    connect(in.brandFilter, &QLineEdit::textChanged, this, [this, &tab, show](const QString& t) {
        tab.setBrandFilter(ToStdString(t));
        (this->*show)();
    });
    auto search = [this, &tab, show, edit = in.modelFilter] {
        tab.setModelFilter(ToStdString(edit->text()));
        tab.search();
        (this->*show)();
    };
    connect(in.modelFilter, &QLineEdit::textChanged, this, [this, search] {
        if (options_.AutoSearch) search();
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
    connect(in.brands, &BrandListView::currentRowChanged, this, [this, &tab, grid = in.grid](int row) {
        tab.selectBrand(row);
        showRows(grid, tab.rows());
        updateActions();
    });
    connect(in.devices, &QListWidget::itemChanged, this,
            [this, &tab, show, list = in.devices](QListWidgetItem* item) {
                tab.clickDevice(list->row(item), item->checkState() == Qt::Checked);
                (this->*show)();
            });
}

void CodeChooserDialog::connectInput() {
    connectTab(factory_, {Edit3, Edit2, BitBtn5, BitBtn4, ListBox1, CheckListBox1, tsGrid2},
               &CodeChooserDialog::showFactory);
    connectTab(my_, {Edit1, Edit4, BitBtn1, BitBtn2, ListBox2, CheckListBox2, tsGrid1},
               &CodeChooserDialog::showMy);
    // My Database takes several brands at once for its actions.
    connect(ListBox2, &BrandListView::itemSelectionChanged, this, [this] {
        std::vector<std::int32_t> rows;
        for (const int row : ListBox2->selectedRows())
            rows.push_back(row);
        my_.setSelectedBrands(std::move(rows));
        updateActions();
    });
    connectTab(public_, {Edit6, Edit5, BitBtn7, BitBtn9, ListBox3, CheckListBox3, tsGrid3},
               &CodeChooserDialog::showPublic);

    // Owner tab.
    auto ownerSearch = [this] {
        owner_.setFilter(ToStdString(Edit7->text()));
        owner_.fillGrid();
        showOwner();
    };
    connect(Edit7, &QLineEdit::textChanged, this, [this, ownerSearch] {
        if (options_.AutoSearch) ownerSearch();
    });
    connect(Edit7, &QLineEdit::returnPressed, this, ownerSearch);
    connect(SpeedButton2, &QToolButton::clicked, this, ownerSearch);
    connect(SpeedButton4, &QToolButton::clicked, this, [this, ownerSearch] {
        {
            const QSignalBlocker block(Edit7);
            Edit7->clear();
        }
        ownerSearch();
    });
    connect(CheckListBox4, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        owner_.clickDevice(CheckListBox4->row(item), item->checkState() == Qt::Checked);
        showOwner();
    });

    // Taking a code.
    connect(Button1, &QPushButton::clicked, this, [this] { takeCode(TakenBy::OkButton); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    for (QTableWidget* grid : {tsGrid1, tsGrid2, tsGrid3, tsGrid4}) {
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { takeCode(TakenBy::DoubleClick); });
        connect(grid, &QTableWidget::itemSelectionChanged, this, &CodeChooserDialog::updateActions);
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, &CodeChooserDialog::tabChanged);

    // Actions.
    connect(BitBtn3, &QPushButton::clicked, actAddToMydata, &QAction::trigger);
    connect(BitBtn12, &QPushButton::clicked, actAddToMydata, &QAction::trigger);
    connect(BitBtn6, &QPushButton::clicked, actDelFromMy, &QAction::trigger);
    connect(BitBtn8, &QPushButton::clicked, actonUpLoad, &QAction::trigger);
    connect(BitBtn10, &QPushButton::clicked, actRenameMy, &QAction::trigger);
    connect(BitBtn11, &QPushButton::clicked, actCopyNew, &QAction::trigger);
    connect(actAddToMydata, &QAction::triggered, this, &CodeChooserDialog::addToMyDatabase);
    connect(actDelFromMy, &QAction::triggered, this, &CodeChooserDialog::deleteFromMy);
    connect(actonUpLoad, &QAction::triggered, this, &CodeChooserDialog::uploadMy);
    connect(actCopyNew, &QAction::triggered, this, &CodeChooserDialog::copyToNew);
    connect(actRenameMy, &QAction::triggered, this, &CodeChooserDialog::renameMy);
    connect(actEditMy, &QAction::triggered, this, [this] {
        const std::int32_t r = currentRow(ChooserTab::MyDatabase).Index;
        if (r >= 0) emit editMyCodeRequested(r);
    });
    connect(actnSaveTxt, &QAction::triggered, this, &CodeChooserDialog::exportRows);
    connect(Action1, &QAction::triggered, this, &CodeChooserDialog::exportBrands);
    connect(MenuItem1, &QAction::triggered, this, &CodeChooserDialog::ownerDelete);
    connect(MenuItem4, &QAction::triggered, this, &CodeChooserDialog::ownerEdit);
    connect(Button3, &QPushButton::clicked, this, &CodeChooserDialog::searchOptions);
    for (QToolButton* b : {SpeedButton1, SpeedButton3, SpeedButton11})
        connect(b, &QToolButton::clicked, this, [this, b] { updateLists(b->property("Tag").toInt()); });
    connect(btnOpenSearch, &QPushButton::clicked, this, &CodeChooserDialog::toggleSearchPanel);
    connect(tcCodeSearch, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!dock_.choose(tab) || !dock_.open()) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        dockSearch();
        QApplication::restoreOverrideCursor();
    });
    connect(runner_, &WebTaskRunner::busyChanged, this, &CodeChooserDialog::setBusy);
}

bool CodeChooserDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && !runner_->busy()) {
        if (watched == labLogin) {
            loginClicked();
            return true;
        }
        if (watched == labTipWeb) {
            manageUploads();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString CodeChooserDialog::text(int number) const {
    return ToQString(core::GetLangMessage(ctx_.core(), number));
}

void CodeChooserDialog::say(const QString& message, const QString& caption) {
    if (showMessage) showMessage(message, caption);
}

bool CodeChooserDialog::ask(const QString& message) {
    return askQuestion && askQuestion(message, text(core::msg::kInformationCaption));
}

void CodeChooserDialog::setBusy(bool busy) {
    PageControl1->setEnabled(!busy);
    for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button3)})
        w->setEnabled(!busy);
    if (busy) {
        setWindowTitle(text(core::msg::kPleaseWait));
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
        core::forms::translateForm(this, ctx_.core());
        btnOpenSearch->setText(text(dock_.open() ? core::msg::kCloseCodeSearch : core::msg::kOpenCodeSearch));
        updateLoginLabel();
        if (windowTitle() == text(core::msg::kPleaseWait)) setWindowTitle(QStringLiteral("Remote Database"));
    }
}

void CodeChooserDialog::loadSharedLists() {
    const ChooserRequests::ListsRead read = requests_.loadLists(ctx_.factoryDb().SearchIgnoreChars);
    shareListRead_ = read.ShareList;
    shareIndexRead_ = read.ShareIndex;
}

void CodeChooserDialog::reloadFactoryTab() {
    factory_.reload(ToStdString(text(core::msg::kAllEntries)));
    showFactory();
    showListStates();
}

void CodeChooserDialog::reloadMyTab() {
    my_.reload(ToStdString(text(core::msg::kAllEntries)));
    showMy();
}

// A list that could not be read says so; an empty list alone would read as "no codes".
void CodeChooserDialog::reloadInternetTab() {
    public_.reload(ToStdString(text(core::msg::kAllEntries)));
    showPublic();
    showListStates();
}

void CodeChooserDialog::reloadOwnerTab() {
    owner_.ShowAll = ctx_.core().ShowAllShares || isOwner(ctx_.web().UserInfo, ctx_.web().CustomerNumber);
    owner_.setFilter(ToStdString(Edit7->text()));
    owner_.reload(ToStdString(text(core::msg::kAllEntries)));
    showOwner();
    showListStates();
}

void CodeChooserDialog::showListStates() {
    std::error_code ec;
    const bool indexCached = std::filesystem::exists(ctx_.core().appFile(web::kShareIndexCache), ec);
    labShareInfo->setText(shareIndexRead_ ? ToQString(public_.countText(ctx_.core()))
                                          : text(indexCached ? core::msg::kSharedListUnreadable
                                                             : core::msg::kSharedListNotFetched));
    if (!shareListRead_) {
        const bool cached = std::filesystem::exists(ctx_.core().appFile(web::kShareListCache), ec);
        tsGrid4->setToolTip(
            text(cached ? core::msg::kSharedListUnreadable : core::msg::kSharedListNotFetched));
        labsysCount->setText(
            ToQString(factory_.countText(ctx_.core())) + QStringLiteral("  ") +
            text(cached ? core::msg::kSharedListUnreadable : core::msg::kSharedListNotFetched));
    } else {
        tsGrid4->setToolTip({});
        labsysCount->setText(ToQString(factory_.countText(ctx_.core())));
    }
}

void CodeChooserDialog::retranslate() {
    translatedLanguage_ = ctx_.core().LangIndex;
    core::forms::translateForm(this, ctx_.core());
    // The docked search's own captions win over the chooser's of the same name.
    if (docked_ != nullptr) core::forms::translateForm(docked_, ctx_.core());
    btnOpenSearch->setText(text(dock_.open() ? core::msg::kCloseCodeSearch : core::msg::kOpenCodeSearch));
    SpeedButton2->setText(BitBtn5->text());
    SpeedButton4->setText(BitBtn4->text());
    const std::string all = ToStdString(text(core::msg::kAllEntries));
    factory_.setAllText(all);
    my_.setAllText(all);
    public_.setAllText(all);
    owner_.setAllText(all);
    showDevices(CheckListBox1, factory_.devices());
    showDevices(CheckListBox2, my_.devices());
    showDevices(CheckListBox3, public_.devices());
    showDevices(CheckListBox4, owner_.devices());
    showListStates();
    showFilterMark(tsGrid2, factory_.Filter.On);
    showFilterMark(tsGrid1, my_.Filter.On);
    if (newsCounters_) showNewsCounters(newsCounters_->up, newsCounters_->sys, newsCounters_->raw);
    updateLoginLabel();
}

void CodeChooserDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void CodeChooserDialog::showFactory() {
    showDevices(CheckListBox1, factory_.devices());
    showBrands(ListBox1, factory_.brands(), factory_.selectedBrand());
    showRows(tsGrid2, factory_.rows());
    showFilterMark(tsGrid2, factory_.Filter.On);
    updateActions();
    candidatesChanged(ChooserTab::Factory);
}

void CodeChooserDialog::showMy() {
    showDevices(CheckListBox2, my_.devices());
    showBrands(ListBox2, my_.brands(), my_.selectedBrand());
    showRows(tsGrid1, my_.rows());
    showFilterMark(tsGrid1, my_.Filter.On);
    updateActions();
    candidatesChanged(ChooserTab::MyDatabase);
}

void CodeChooserDialog::showPublic() {
    showDevices(CheckListBox3, public_.devices());
    showBrands(ListBox3, public_.brands(), public_.selectedBrand());
    showRows(tsGrid3, public_.rows());
    updateActions();
}

void CodeChooserDialog::showOwner() {
    showDevices(CheckListBox4, owner_.devices());
    showRows(tsGrid4, owner_.rows());
    updateActions();
}

void CodeChooserDialog::updateActions() {
    const int tab = PageControl1->currentIndex();
    btnOpenSearch->setEnabled(SearchDock::canOpen(tab));
    QTableWidget* grids[] = {tsGrid1, tsGrid2, tsGrid4, tsGrid3};
    const bool current = tab >= 0 && tab < 4 && grids[tab]->currentRow() >= 0;
    actAddToMydata->setEnabled(tab >= 1 && current);
    BitBtn3->setEnabled(actAddToMydata->isEnabled());
    BitBtn12->setEnabled(actAddToMydata->isEnabled());
    const bool myRow = tsGrid1->currentRow() >= 0;
    for (QAction* a : {actDelFromMy, actonUpLoad, actCopyNew, actRenameMy, actEditMy})
        a->setEnabled(myRow);
    for (QPushButton* b : {BitBtn6, BitBtn8, BitBtn10, BitBtn11})
        b->setEnabled(myRow);
    const bool brandsSelected = ListBox2->selectionModel()->hasSelection();
    actnSaveTxt->setEnabled(
        (tsGrid1->rowCount() > 0 && !tsGrid1->selectionModel()->selectedRows().isEmpty()) || brandsSelected);
    Action1->setEnabled(brandsSelected);
}

QTableWidget* CodeChooserDialog::gridOf(ChooserTab tab) const {
    switch (tab) {
    case ChooserTab::MyDatabase:
        return tsGrid1;
    case ChooserTab::Factory:
        return tsGrid2;
    case ChooserTab::Owner:
        return tsGrid4;
    case ChooserTab::Public:
        break;
    }
    return tsGrid3;
}

ChooserRow CodeChooserDialog::currentRow(ChooserTab tab) const {
    return model_.row(tab, gridOf(tab)->currentRow());
}

void CodeChooserDialog::listChanged() {
    reloadWebTabs();
    say(text(core::msg::kCodeSetGone), text(core::msg::kNoticeCaption));
}

void CodeChooserDialog::selectDevicesByPageName(const QString& pageName) {
    if (!options_.TypeByPage) return;
    factory_.tickDevicesOfPage(ToStdString(pageName));
    showFactory();
    my_.tickDevicesOfPage(ToStdString(pageName));
    showMy();
}

void CodeChooserDialog::reloadMyDatabase() {
    const QString brand = ListBox2->text(ListBox2->currentRow());
    const core::MyDatabaseResult loaded =
        core::LoadMyDatabaseIndex(ctx_.userDatabase(), ctx_.userDatabaseIndex().MyDbIndex);
    reloadMyTab();
    // The user stays with the brand being worked on.
    const int same = brand.isEmpty() ? -1 : ListBox2->rowOf(brand);
    if (same >= 0) ListBox2->setCurrentRow(same);
    if (loaded != core::MyDatabaseResult::Ok && isVisible()) offerSetAside();
}

void CodeChooserDialog::updateLoginLabel() {
    const web::WebUser& user = ctx_.web().UserInfo;
    labLogin->setText(ToQString(LoginCaption(user, ctx_.web().CustomerNumber, ctx_.core())));
    for (QAction* a : tsGrid4->actions())
        tsGrid4->removeAction(a);
    tsGrid4->setContextMenuPolicy(Qt::NoContextMenu);
    if (isOwner(user, ctx_.web().CustomerNumber)) {
        tsGrid4->addActions(popAdmin->actions());
        tsGrid4->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    const bool showAll = ctx_.core().ShowAllShares || isOwner(user, ctx_.web().CustomerNumber);
    if (showAll != owner_.ShowAll) {
        owner_.ShowAll = showAll;
        owner_.fillGrid();
        showOwner();
    }
}

void CodeChooserDialog::showNewsCounters(int upCount, int sys, int rawCount) {
    newsCounters_ = NewsCounters{upCount, sys, rawCount};
    base::IniFile config;
    config.load(ctx_.core().appFile("config.ini"));
    const int s = config.readInteger("databse", "s", 2147483647);
    const int owned = static_cast<int>(ctx_.web().ShareList.size());
    const int shared = static_cast<int>(ctx_.web().ShareIndexList.size());
    pnlNewer->setVisible(owned < upCount || s < sys);
    pnlNewer2->setVisible(owned < upCount);
    labNewCount->setText(owned < upCount ? QString::number(upCount - owned) + QLatin1Char(' ') +
                                               text(core::msg::kNewEntry)
                                         : QString());
    pnlNewPub->setVisible(shared < rawCount);
    labNewCount2->setText(shared < rawCount ? QString::number(rawCount - shared) + QLatin1Char(' ') +
                                                  text(core::msg::kNewEntry)
                                            : QString());
}

void CodeChooserDialog::setSharedHidden(bool hidden) {
    if (factory_.HideShared == hidden) return;
    factory_.HideShared = hidden;
    reloadFactoryTab();
}

void CodeChooserDialog::setResultFilter(bool on, const std::vector<std::int32_t>& codes) {
    if (!model_.setResultFilter(on, codes, ToStdString(Edit2->text()), ToStdString(Edit4->text()))) return;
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
    // The language may have changed while the chooser was hidden.
    if (translatedLanguage_ != ctx_.core().LangIndex) retranslate();
    updateLoginLabel();
    SpeedButton2->setText(BitBtn5->text());
    SpeedButton4->setText(BitBtn4->text());
    if (!damagedOffered_) {
        damagedOffered_ = true;
        core::UserCodeSets items;
        if (!actions_.load(items).Ok) offerSetAside();
    }
}

void CodeChooserDialog::done(int result) {
    runner_->cancel();
    // A transmitting search stops here, before the chooser goes; learning ends and the link's
    // handlers go back to their owners.
    if (docked_ != nullptr) docked_->codeListClosed();
    QDialog::done(result);
}

// A damaged user database refuses every store; offer a way out that loses nothing.
void CodeChooserDialog::offerSetAside() {
    const QString name = QStringLiteral("MyDatabase.damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                         QStringLiteral(".dat");
    if (!askQuestion || !askQuestion(ToQString(core::GetLangMessage(
                                         ctx_.core(), core::msg::kMyDatabaseDamaged, {ToStdString(name)})),
                                     text(core::msg::kInformationCaption)))
        return;
    const auto aside = actions_.setAsideDamaged(std::chrono::system_clock::now());
    if (!aside) {
        say(ToQString(std::string(core::kMyDatabaseDamagedText)), QStringLiteral("Error"));
        return;
    }
    reloadMyDatabase();
}

bool CodeChooserDialog::failedAction(const ActionOutcome& outcome) {
    if (outcome.Ok) return false;
    say(ToQString(outcome.Error), QStringLiteral("Error"));
    core::UserCodeSets items;
    if (!actions_.load(items).Ok) offerSetAside();
    return true;
}

bool CodeChooserDialog::ownerEntry(std::int32_t row, web::SharedCodeItem& entry) const {
    const web::SharedCodeItems& list = ctx_.web().ShareList;
    if (row < 0 || static_cast<std::size_t>(row) >= list.size()) return false;
    entry = list[static_cast<std::size_t>(row)];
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
    const auto tab = static_cast<ChooserTab>(PageControl1->currentIndex());
    auto nothingTaken = [this, how] {
        if (how == TakenBy::OkButton) reject();
    };
    const ChooserTake take = model_.take(tab, gridOf(tab)->currentRow(), ctx_.web());
    switch (take.What) {
    case ChooserTake::Kind::Nothing:
        return nothingTaken();
    case ChooserTake::Kind::ListChanged:
        listChanged();
        return nothingTaken();
    case ChooserTake::Kind::MyRecord: {
        core::UserCodeSets items;
        if (!actions_.load(items).Ok || static_cast<std::size_t>(take.Index) >= items.size()) {
            say(QString::fromLatin1(kRecordGoneText.data()), text(core::msg::kNoticeCaption));
            return nothingTaken();
        }
        result_ = ResultFromMyRecord(items[static_cast<std::size_t>(take.Index)], take.Index,
                                     ctx_.engine().ProtocolLib);
        result_.How = how;
        return accept();
    }
    case ChooserTake::Kind::FactoryModel: {
        auto taken =
            ResultFromFactoryModel(ctx_.factoryDb(), ctx_.keyNames(), ctx_.engine().ProtocolLib, take.Index);
        if (!taken) {
            // The model names a code set the factory database lacks: say so rather than
            // close as if nothing had been asked.
            say(text(core::msg::kFactoryCodeSetMissing), QStringLiteral("Error"));
            return nothingTaken();
        }
        result_ = std::move(*taken);
        result_.How = how;
        requests_.logFactoryTake(result_);
        return accept();
    }
    case ChooserTake::Kind::WebEntry:
        break;
    }
    const std::int32_t row = take.Index;
    const web::SharedCodeItem& entry = take.Entry;
    const std::string& path = take.Path;
    ChooserResult pending = ResultForWebEntry(entry, tab);
    pending.How = how;
    pending.RowId = row;
    request(requests_.download(path), [this, pending](const ChooserRequests::Reply& reply) {
        if (reply.Ok) {
            result_ = pending;
            result_.Keys = reply.Keys;
            emit webActionFinished(true, {});
            accept();
            return;
        }
        const QString message =
            reply.Text.empty() ? QString::fromLatin1(kUnknownError) : ToQString(reply.Text);
        say(message, QStringLiteral("Error"));
        emit webActionFinished(false, message);
        if (pending.How == TakenBy::OkButton) reject();
    });
}

void CodeChooserDialog::addToMyDatabase() {
    const auto tab = static_cast<ChooserTab>(PageControl1->currentIndex());
    if (tab == ChooserTab::MyDatabase) return;
    const ChooserTake take = model_.take(tab, gridOf(tab)->currentRow(), ctx_.web());
    if (take.What == ChooserTake::Kind::ListChanged) return listChanged();
    if (take.What == ChooserTake::Kind::FactoryModel) {
        auto taken =
            ResultFromFactoryModel(ctx_.factoryDb(), ctx_.keyNames(), ctx_.engine().ProtocolLib, take.Index);
        if (!taken) {
            say(text(core::msg::kFactoryCodeSetMissing), QStringLiteral("Error"));
            return;
        }
        const std::int32_t j = actions_.findExisting(taken->Brand, taken->Device, taken->Model);
        if (j >= 0 && !ask(ToQString(core::GetLangMessage(ctx_.core(), core::msg::kReplaceInMyDatabase,
                                                          {taken->Model}))))
            return;
        if (failedAction(actions_.addKeys(j, taken->Keys, taken->Brand, taken->Device, taken->Model))) return;
        reloadMyDatabase();
        requests_.logFactoryTake(*taken);
        say(text(core::msg::kSavedInMyDatabase), text(core::msg::kNoticeCaption));
        return;
    }
    if (take.What != ChooserTake::Kind::WebEntry) return;
    const web::SharedCodeItem& entry = take.Entry;
    const std::string& path = take.Path;
    const std::int32_t j = actions_.findExisting(entry.pp, entry.dev, entry.xh);
    if (j >= 0 && !ask(ToQString(core::GetLangMessage(ctx_.core(), core::msg::kReplaceInMyDatabase,
                                                      {entry.pp + "/" + entry.xh}))))
        return;
    request(requests_.download(path), [this, entry, j](const ChooserRequests::Reply& reply) {
        if (!reply.Ok) {
            const QString message =
                reply.Text.empty() ? QString::fromLatin1(kUnknownError) : ToQString(reply.Text);
            say(message, QStringLiteral("Error"));
            emit webActionFinished(false, message);
            return;
        }
        const ActionOutcome stored = actions_.addKeys(j, reply.Keys, entry.pp, entry.dev, entry.xh);
        if (!failedAction(stored)) {
            reloadMyDatabase();
            say(text(core::msg::kSavedInMyDatabase), text(core::msg::kNoticeCaption));
        }
        emit webActionFinished(stored.Ok, ToQString(stored.Error));
    });
}

void CodeChooserDialog::deleteFromMy() {
    const std::int32_t r = currentRow(ChooserTab::MyDatabase).Index;
    if (r < 0 || !ask(text(core::msg::kDeleteCodeSet))) return;
    if (failedAction(actions_.remove(r))) return;
    reloadMyDatabase();
}

bool CodeChooserDialog::namesRefused(const std::string& device, const std::string& brand,
                                     const std::string& model) {
    const auto refusal = core::CheckMyDatabaseNames(device, brand, model);
    if (!refusal) return false;
    say(ToQString(core::GetLangMessage(ctx_.core(), refusal->text, {std::to_string(refusal->capacity)})),
        text(core::msg::kNoticeCaption));
    return true;
}

void CodeChooserDialog::copyToNew() {
    const std::int32_t r = currentRow(ChooserTab::MyDatabase).Index;
    if (r < 0) return;
    core::UserCodeSets items;
    if (failedAction(actions_.load(items))) return;
    if (static_cast<std::size_t>(r) >= items.size()) {
        say(QString::fromLatin1(kRecordGoneText.data()), text(core::msg::kNoticeCaption));
        return;
    }
    const core::UserCodeSet& record = items[static_cast<std::size_t>(r)];
    std::string device = record.Device;
    std::string brand = record.Brand;
    std::string model = record.Model;
    if (!editRemoteInfo || !editRemoteInfo(device, brand, model) || namesRefused(device, brand, model))
        return;
    std::int32_t existing = -1;
    switch (actions_.checkCopy(r, device, brand, model, existing)) {
    case CopyCheck::RecordGone:
        say(QString::fromLatin1(kRecordGoneText.data()), text(core::msg::kNoticeCaption));
        return;
    case CopyCheck::Unchanged:
        say(text(core::msg::kCopyUnchanged), text(core::msg::kNoticeCaption));
        return;
    case CopyCheck::ReplaceAsk:
        if (!ask(ToQString(core::GetLangMessage(ctx_.core(), core::msg::kReplaceInMyDatabase, {model}))))
            return;
        break;
    case CopyCheck::NewRecord:
        break;
    }
    if (failedAction(actions_.copyToNew(r, existing, device, brand, model))) return;
    reloadMyDatabase();
    say(text(core::msg::kSavedInMyDatabase), text(core::msg::kNoticeCaption));
}

void CodeChooserDialog::renameMy() {
    const std::int32_t r = currentRow(ChooserTab::MyDatabase).Index;
    if (r < 0) return;
    core::UserCodeSets items;
    if (failedAction(actions_.load(items))) return;
    if (static_cast<std::size_t>(r) >= items.size()) {
        say(QString::fromLatin1(kRecordGoneText.data()), text(core::msg::kNoticeCaption));
        return;
    }
    std::string device = items[static_cast<std::size_t>(r)].Device;
    std::string brand = items[static_cast<std::size_t>(r)].Brand;
    std::string model = items[static_cast<std::size_t>(r)].Model;
    if (!editRemoteInfo || !editRemoteInfo(device, brand, model) || namesRefused(device, brand, model))
        return;
    if (failedAction(actions_.rename(r, device, brand, model))) return;
    reloadMyDatabase();
}

void CodeChooserDialog::exportRecords(const std::vector<std::int32_t>& records) {
    if (records.empty() || !chooseFolder) return;
    const QString folder = chooseFolder();
    if (folder.isEmpty()) return;
    const ExportOutcome out = actions_.exportRecords(records, std::filesystem::path(ToStdString(folder)));
    if (out.Refused.empty()) return;
    QString names;
    for (const std::string& n : out.Refused)
        names += QLatin1Char('\n') + ToQString(n);
    say(text(core::msg::kFilesNotExported) + names, QStringLiteral("Error"));
}

void CodeChooserDialog::exportRows() {
    std::vector<std::int32_t> records;
    for (const QModelIndex& index : tsGrid1->selectionModel()->selectedRows()) {
        const ChooserRow row = model_.row(ChooserTab::MyDatabase, index.row());
        if (row.What == ChooserRow::Kind::MyRecord) records.push_back(row.Index);
    }
    exportRecords(records);
}

void CodeChooserDialog::exportBrands() {
    std::vector<std::int32_t> records;
    for (const std::int32_t row : my_.selectedBrands())
        for (const std::int32_t r : my_.recordsOfBrand(row))
            records.push_back(r);
    exportRecords(records);
}

void CodeChooserDialog::searchOptions() {
    core::forms::SettingsDialog dialog(ctx_.core(), this);
    dialog.pages->setTabVisible(dialog.pages->indexOf(dialog.connectionPage), false);
    dialog.pages->setTabVisible(dialog.pages->indexOf(dialog.presetPage), false);
    dialog.pages->setCurrentWidget(dialog.searchPage);
    ChooserOptions options = options_;
    if (dialog.exec() == QDialog::Accepted) {
        options.AutoSearch = dialog.autoSearch->isChecked();
        core::FactoryDb& db = ctx_.factoryDb();
        const std::string ignore = ToStdString(dialog.ignoredChars->text());
        if (ignore != db.SearchIgnoreChars) {
            db.SearchIgnoreChars = ignore;
            core::BuildModelSearchKeys(ignore, db.RemoteDb);
        }
    }
    options.BrandLeft = dialog.brandLeftMatch->isChecked();
    options.TypeByPage = dialog.typeByPage->isChecked();
    applySettings(options);
}

void CodeChooserDialog::applySettings(const ChooserOptions& options) {
    const bool brandLeftChanged = options.BrandLeft != options_.BrandLeft;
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
    dialog.ListMode = tag == 1 ? 0 : 1;
    if (dialog.exec() == web::forms::ShareDownloadDialog::kResultOk) {
        loadSharedLists();
        if (tag == 1) {
            reloadFactoryTab();
            reloadOwnerTab();
        } else {
            reloadInternetTab();
            pnlNewPub->hide();
        }
    }
    pnlNewer->hide();
    pnlNewer2->hide();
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
    if (showLogin && showLogin()) {
        updateLoginLabel();
        if (ctx_.web().ShowTipsPage) emit tipsRequested();
    }
}

// The browser logs in through a one-time link; the password never goes into an address.
void CodeChooserDialog::manageUploads() {
    request(requests_.manageAddress(), [this](const ChooserRequests::Reply& reply) {
        if (reply.Ok && openAddress) openAddress(ToQString(reply.Text));
        if (!reply.Ok)
            say(reply.Text.empty() ? QString::fromLatin1(kUnknownError) : ToQString(reply.Text),
                QStringLiteral("Error"));
        emit webActionFinished(reply.Ok, reply.Ok ? QString() : ToQString(reply.Text));
    });
}

void CodeChooserDialog::uploadMy() {
    const std::int32_t r = currentRow(ChooserTab::MyDatabase).Index;
    if (r < 0) return;
    if (!ctx_.web().UserInfo.Logged && showLogin && showLogin()) updateLoginLabel();
    if (!ctx_.web().UserInfo.Logged) return;
    std::vector<std::uint8_t> deviceText = actions_.deviceText(r);
    if (deviceText.empty()) {
        say(QString::fromLatin1(kRecordGoneText.data()), text(core::msg::kNoticeCaption));
        return;
    }
    request(requests_.upload(std::move(deviceText)), [this](const ChooserRequests::Reply& reply) {
        const QString message =
            reply.Text.empty() ? QString::fromLatin1(kUnknownError) : ToQString(reply.Text);
        say(message, text(core::msg::kNoticeCaption));
        emit webActionFinished(reply.Ok, message);
    });
}

void CodeChooserDialog::ownerDelete() {
    if (!isOwner(ctx_.web().UserInfo, ctx_.web().CustomerNumber)) return;
    const std::int32_t i = currentRow(ChooserTab::Owner).Index;
    web::SharedCodeItem entry;
    if (!ownerEntry(i, entry) || !ask(text(core::msg::kDeleteCodeSet))) return;
    request(requests_.deleteUpload(entry.ID), [this, i, id = entry.ID](const ChooserRequests::Reply& reply) {
        if (reply.Ok) {
            // The list may have changed while the request ran: the entry goes by its ID.
            requests_.forgetUpload(i, id);
            // The factory tab lists the same entries by index: it is shown again too.
            reloadWebTabs();
            emit webActionFinished(true, {});
            return;
        }
        // The service gives no text for a refusal; say it refused rather than nothing.
        const QString message = reply.Text.empty() ? text(core::msg::kRequestRefused) : ToQString(reply.Text);
        say(message, text(core::msg::kNoticeCaption));
        emit webActionFinished(false, message);
    });
}

void CodeChooserDialog::ownerEdit() {
    if (!isOwner(ctx_.web().UserInfo, ctx_.web().CustomerNumber)) return;
    const std::int32_t i = currentRow(ChooserTab::Owner).Index;
    web::SharedCodeItem entry;
    if (!ownerEntry(i, entry)) return;
    request(requests_.uploadInfo(entry.ID), [this, id = entry.ID](const ChooserRequests::Reply& reply) {
        if (reply.Ok) {
            emit webActionFinished(true, {});
            emit editUploadRequested(id, ToQString(reply.Text));
            return;
        }
        const QString message =
            reply.Text.empty() ? QString::fromLatin1(kUnknownError) : ToQString(reply.Text);
        say(message, QStringLiteral("Error"));
        emit webActionFinished(false, message);
    });
}

void CodeChooserDialog::setDeviceBridge(device::DeviceLinkBridge* bridge) {
    if (bridge == nullptr) {
        searchContext = nullptr;
        return;
    }
    searchContext = [this, bridge] {
        SearchPanelContext context = appSearchContext(ctx_, *bridge);
        context.showMessage = [this](const std::string& message, const std::string& caption) {
            say(ToQString(message), ToQString(caption));
        };
        return context;
    };
}

void CodeChooserDialog::toggleSearchPanel() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SearchDock::Toggled toggled = dock_.toggle();
    candidates_.clear();
    if (toggled.open) {
        closedWidth_ = width();
        tcCodeSearch->show();
        dockSearch();
    } else {
        delete docked_;
        docked_ = nullptr;
        tcCodeSearch->hide();
    }
    const QString glyph = ToQString(ctx_.core().appFile("data\\" + toggled.glyph).string());
    std::error_code ec;
    if (std::filesystem::exists(glyph.toStdString(), ec)) btnOpenSearch->setIcon(QIcon(glyph));
    btnOpenSearch->setText(text(toggled.captionText));
    // The owner database and the shared list have no candidates to offer a search.
    for (ChooserTab tab : {ChooserTab::Owner, ChooserTab::Public})
        PageControl1->setTabEnabled(static_cast<int>(tab), !toggled.open);
    setSharedHidden(toggled.hideShared);
    candidatesChanged(static_cast<ChooserTab>(PageControl1->currentIndex()));
    fitSearchArea(true);
    QApplication::restoreOverrideCursor();
    emit searchPanelRequested();
}

void CodeChooserDialog::dockSearch() {
    delete docked_;
    docked_ = nullptr;
    if (!searchContext) return;
    QWidget* page = tcCodeSearch->widget(static_cast<int>(dock_.kind()));
    switch (dock_.kind()) {
    case SearchKind::KeyCode: {
        auto* keys = new KeyCodeSearchPanel(searchContext(), page);
        keys->setReferenceSource([this]() -> std::optional<SearchReference> {
            const int tab = PageControl1->currentIndex();
            const GridRows& rows =
                tab == static_cast<int>(ChooserTab::Factory) ? factory_.rows() : my_.rows();
            QTableWidget* grid = tab == static_cast<int>(ChooserTab::Factory) ? tsGrid2 : tsGrid1;
            BrandListView* brands = tab == static_cast<int>(ChooserTab::Factory) ? ListBox1 : ListBox2;
            // An empty grid has no code to take as the reference: "Assign Code" is disabled.
            if (rows.empty()) return std::nullopt;
            const int row = grid->currentRow();
            const GridRow* current = row >= 0 && static_cast<std::size_t>(row) < rows.size()
                                         ? &rows[static_cast<std::size_t>(row)]
                                         : nullptr;
            return SearchDock::reference(tab, brands->currentRow() >= 0, current);
        });
        docked_ = keys;
        break;
    }
    case SearchKind::Transmit:
        docked_ = new TransmitSearchPanel(searchContext(), page);
        break;
    case SearchKind::Learn:
        docked_ = new LearnSearchPanel(searchContext(), page);
        break;
    }
    page->layout()->addWidget(docked_);
    docked_->setApplyScope([this](const std::vector<std::int32_t>& indexes) { applySearchScope(indexes); });
    if (const auto source = SearchDock::sourceOf(PageControl1->currentIndex())) {
        candidates_ = *source == SearchSource::Factory ? factory_.candidates() : my_.candidates();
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
        area = SearchDock::areaWidth(tcCodeSearch->minimumSizeHint().width());
        tcCodeSearch->setFixedWidth(area);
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
        model_.chooseTab(tab, ToStdString(Edit2->text()), ToStdString(Edit4->text()));
    if (change.listsChanged) {
        showFactory();
        showMy();
    }
    if (change.switchTo) {
        PageControl1->setCurrentIndex(*change.switchTo);
        return;
    }
    if (change.candidatesChanged) candidatesChanged(static_cast<ChooserTab>(tab));
    updateActions();
}

void CodeChooserDialog::candidatesChanged(ChooserTab changed) {
    if (docked_ == nullptr || static_cast<int>(changed) != PageControl1->currentIndex()) return;
    const auto source = SearchDock::sourceOf(static_cast<int>(changed));
    if (!source) return;
    candidates_ = *source == SearchSource::Factory ? factory_.candidates() : my_.candidates();
    docked_->setCandidates(*source, candidates_);
    docked_->refreshCandidates();
}

void CodeChooserDialog::applySearchScope(const std::vector<std::int32_t>& candidateIndexes) {
    const auto codes = dock_.scopeCodes(candidates_, candidateIndexes);
    if (!codes || docked_ == nullptr) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (PageControl1->currentIndex() == static_cast<int>(ChooserTab::Factory)) {
        {
            const QSignalBlocker block(Edit2);
            Edit2->clear();
        }
        factory_.setModelFilter("");
        factory_.Filter = {true, *codes};
        factory_.search();
        showDevices(CheckListBox1, factory_.devices());
        showBrands(ListBox1, factory_.brands(), factory_.selectedBrand());
        showRows(tsGrid2, factory_.rows());
        showFilterMark(tsGrid2, true);
    } else {
        {
            const QSignalBlocker block(Edit4);
            Edit4->clear();
        }
        my_.setModelFilter("");
        my_.Filter = {true, *codes};
        my_.search();
        showDevices(CheckListBox2, my_.devices());
        showBrands(ListBox2, my_.brands(), my_.selectedBrand());
        showRows(tsGrid1, my_.rows());
        showFilterMark(tsGrid1, true);
    }
    updateActions();
    QApplication::restoreOverrideCursor();
}

void CodeChooserDialog::showFilterMark(QTableWidget* grid, bool on) {
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base,
                     on ? QColor(Qt::yellow) : QApplication::palette(grid).color(QPalette::Base));
    grid->setPalette(palette);
    grid->setToolTip(on ? text(core::msg::kFilteredBySearch) : QString());
}

} // namespace ir::library::forms

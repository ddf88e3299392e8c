/*
 * Builds the chooser's tab widget and its four pages, wires each page's filters, buttons, device
 * ticks and brand picks to its tab model, and paints the models' state back into the widgets. The
 * constructor's order matters: every page exists before its widgets are made, and every widget
 * exists before connectTab, connectOwnerTab and connectGrids attach to it. Input flows from a
 * widget into its model, then show() copies the model's lists back with signals blocked, so the
 * repaint is not read again as fresh input. Widgets are reached through byTab_, indexed by the
 * ChooserTab value.
 */
#include "library/forms/ChooserTabPages.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/QtText.h"
#include "library/forms/BrandListView.h"
#include "library/forms/CodeSetGridView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <span>

namespace ir::library::forms {

using core::forms::toQString;
using core::forms::toStdString;

namespace {

// Every factory here gives the widget its parent up front, so Qt deletes it with its page even
// before a layout takes it.
CodeSetGridView* makeGrid(QWidget* parent, const char* name, std::span<const CodeSetColumn> columns,
                          bool multi) {
    auto* t = new CodeSetGridView(columns, multi, parent);
    t->setObjectName(QLatin1String(name));
    return t;
}

QListWidget* makeList(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    // Each row is taken to be as tall as the first, which spares the list a measuring pass over
    // every device row.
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
    // The Tag is read back as an int when an update button is clicked
    // (ChooserWebActions::updateLists); the owner tab's search and reset tool buttons carry 0.
    b->setProperty("Tag", tag);
    return b;
}

QLabel* makeLabel(QWidget* parent, const char* name, const char* caption) {
    auto* l = new QLabel(QString::fromUtf8(caption), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

void showDevices(QListWidget* list, const DeviceCheckList& devices) {
    // Signals stay blocked for the whole repaint: setting a text or a check state raises
    // itemChanged, which the tab's connection would turn into a clickDevice call on the model.
    const QSignalBlocker block(list);
    // Items are rebuilt only when the sizes differ: 3 rows against 5 devices clears the list and
    // makes 5 items, while equal counts keep the items, which the loop below renames and re-ticks
    // in place.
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
    // Filled by positional brace initialisation in layoutBrandTab and buildOwnerPage, so the field
    // order is part of those calls; reordering the two QLabel or the two QLineEdit fields would
    // swap widgets silently.
    QListWidget* devices = nullptr;
    QLabel* brandLabel = nullptr;
    QLineEdit* brandEdit = nullptr;
    BrandListView* brands = nullptr;
    QLabel* modelLabel = nullptr;
    QLineEdit* modelEdit = nullptr;
    // A null slot is skipped by layoutTab, so the My Database tab's missing update button leaves
    // no gap.
    QWidget* searchButtons[3] = {nullptr, nullptr, nullptr};
    CodeSetGridView* grid = nullptr;
    QWidget* info = nullptr;
    QWidget* bottom = nullptr;
};

// Makes a left column of devices over the brand filter and list, and a right column of the filter
// row over the grid with an optional strip under it. The page is split 1:3 between the columns,
// and in the left column devices and brands share the spare height 2:3.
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
    // Given the page, the row becomes the page's layout, so layoutTab is called once per page.
    auto* row = new QHBoxLayout(page);
    row->addLayout(left, 1);
    row->addLayout(right, 3);
}

// The object names of a tab that lists brands (My, Factory and Shared databases): the language
// files and the layout files know the widgets by them.
struct BrandTabNames {
    const char* devices;
    const char* brands;
    const char* brandFilter;
    const char* modelFilter;
    const char* search;
    const char* reset;
    const char* update; // null: the tab fetches nothing
    // Stored in the update button's Tag property; unused when update is null.
    int updateTag;
    const char* grid;
    const char* brandLabel;
    const char* modelLabel;
};

// My Database has no update button, so its tag of 0 is never stored.
constexpr BrandTabNames kMyTabNames{.devices = "CheckListBox2",
                                    .brands = "ListBox2",
                                    .brandFilter = "Edit1",
                                    .modelFilter = "Edit4",
                                    .search = "BitBtn1",
                                    .reset = "BitBtn2",
                                    .update = nullptr,
                                    .updateTag = 0,
                                    .grid = "tsGrid1",
                                    .brandLabel = "Label1",
                                    .modelLabel = "Label2"};
// Tag 1 makes ChooserWebActions::updateLists open the download dialog in list mode 0 and report
// the fetch as the factory's.
constexpr BrandTabNames kFactoryTabNames{.devices = "CheckListBox1",
                                         .brands = "ListBox1",
                                         .brandFilter = "Edit3",
                                         .modelFilter = "Edit2",
                                         .search = "BitBtn5",
                                         .reset = "BitBtn4",
                                         .update = "SpeedButton1",
                                         .updateTag = 1,
                                         .grid = "tsGrid2",
                                         .brandLabel = "Label3",
                                         .modelLabel = "Label4"};
// Tag 2, like any tag other than 1, takes list mode 1 and hides the shared tab's news panel after
// an accepted download.
constexpr BrandTabNames kPublicTabNames{.devices = "CheckListBox3",
                                        .brands = "ListBox3",
                                        .brandFilter = "Edit6",
                                        .modelFilter = "Edit5",
                                        .search = "BitBtn7",
                                        .reset = "BitBtn9",
                                        .update = "SpeedButton11",
                                        .updateTag = 2,
                                        .grid = "tsGrid3",
                                        .brandLabel = "Label5",
                                        .modelLabel = "Label6"};

// Made in this order, which is the order the focus moves in.
void makeBrandTabWidgets(ListTabWidgets& tab, const BrandTabNames& names,
                         std::span<const CodeSetColumn> columns, bool multiSelect) {
    // tab.page must already be set by buildTabs, since every widget is parented to it. The two
    // labels are made later, in layoutBrandTab, as nothing outside the layout needs them.
    QWidget* page = tab.page;
    tab.devices = makeList(page, names.devices);
    tab.brands = makeBrandList(page, names.brands);
    tab.brandFilter = makeEdit(page, names.brandFilter);
    tab.modelFilter = makeEdit(page, names.modelFilter);
    tab.search = makeButton(page, names.search, "Search");
    tab.reset = makeButton(page, names.reset, "Reset");
    // My Database leaves tab.update null; ChooserWebActions connects update buttons only on the
    // other three tabs.
    if (names.update != nullptr) tab.update = makeTool(page, names.update, "Update", names.updateTag);
    tab.grid = makeGrid(page, names.grid, columns, multiSelect);
}

void layoutBrandTab(const ListTabWidgets& tab, const BrandTabNames& names, QWidget* bottom) {
    QWidget* page = tab.page;
    // The braces follow TabParts' field order; the labels made here live only in the layout and
    // are not kept in ListTabWidgets.
    layoutTab(page, {tab.devices,
                     makeLabel(page, names.brandLabel, "Brand Filter"),
                     tab.brandFilter,
                     tab.brands,
                     makeLabel(page, names.modelLabel, "Model Filter"),
                     tab.modelFilter,
                     {tab.search, tab.reset, tab.update},
                     tab.grid,
                     nullptr,
                     bottom});
}

} // namespace

// Parented to the dialog, so it is deleted with it; model_ and core_ are references and must
// outlive it.
ChooserTabPages::ChooserTabPages(ChooserModel& model, const core::CoreState& core, QWidget* dialog)
    : QObject(dialog), model_(model), core_(core) {
    buildTabs(dialog);
    buildMyDatabasePage();
    buildFactoryPage();
    buildOwnerPage();
    buildPublicPage();
    // The news panels start hidden; showNews decides later which ones to show.
    for (const ChooserTab tab : {ChooserTab::Factory, ChooserTab::Owner, ChooserTab::Public})
        at(tab).newPanel->hide();
    // Owner is wired apart, in connectOwnerTab, as its page has no brand filter or brand list for
    // connectTab to reach.
    connectTab(ChooserTab::Factory, model_.factory());
    connectTab(ChooserTab::MyDatabase, model_.my());
    // My Database takes several brands at once for its actions.
    BrandListView* myBrands = at(ChooserTab::MyDatabase).brands;
    // Runs alongside connectTab's currentRowChanged handler: the current row goes to selectBrand
    // and the whole selection to setSelectedBrands, and each emits selectionChanged.
    connect(myBrands, &BrandListView::itemSelectionChanged, this, [this, myBrands] {
        std::vector<std::int32_t> rows;
        for (const int row : myBrands->selectedRows())
            rows.push_back(row);
        model_.my().setSelectedBrands(std::move(rows));
        emit selectionChanged();
    });
    connectTab(ChooserTab::Public, model_.shared());
    // connectGrids walks all four entries of byTab_, so it comes after every page has made its
    // grid.
    connectGrids();
    connectOwnerTab();
}

void ChooserTabPages::buildTabs(QWidget* dialog) {
    // The tab widget is the dialog's child; the pages are made without a parent, and addTab
    // reparents them into the tab widget.
    tabs_ = new QTabWidget(dialog);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    tabs_->setToolTip(QStringLiteral("Code Search Result"));
    auto page = [](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        return w;
    };
    // Each page is stored at its ChooserTab slot before any build step runs, as those steps use
    // tab.page as the parent.
    at(ChooserTab::MyDatabase).page = page("step1");
    at(ChooserTab::Factory).page = page("step2");
    at(ChooserTab::Owner).page = page("TabSheet2");
    at(ChooserTab::Public).page = page("TabSheet1");
    // current() casts a tab's index straight to ChooserTab, so the order of these addTab calls
    // must match the enum's numbering.
    tabs_->addTab(at(ChooserTab::MyDatabase).page, QStringLiteral("My Database"));
    tabs_->addTab(at(ChooserTab::Factory).page, QStringLiteral("Factory Database"));
    tabs_->addTab(at(ChooserTab::Owner).page, QStringLiteral("Owner Database"));
    tabs_->addTab(at(ChooserTab::Public).page, QStringLiteral("Internet Shared Database"));
}

void ChooserTabPages::buildMyDatabasePage() {
    ListTabWidgets& my = at(ChooserTab::MyDatabase);
    QWidget* page = my.page;
    makeBrandTabWidgets(my, kMyTabNames, kMyColumns, true);
    // Extended selection, with shift and ctrl clicks, lets several brands be picked at once for
    // the record actions.
    my.brands->setSelectionMode(QAbstractItemView::ExtendedSelection);
    my.grid->follow(model_.my());
    // The record buttons share a zero-margin row ending in a stretch, which keeps them at the left
    // under the grid.
    auto* buttons = new QWidget(page);
    myButtons_.remove = makeButton(buttons, "BitBtn6", "&Delete");
    myButtons_.upload = makeButton(buttons, "BitBtn8", "Upload");
    myButtons_.upload->setToolTip(QStringLiteral("Upload to share database"));
    myButtons_.rename = makeButton(buttons, "BitBtn10", "Rename Info.");
    myButtons_.copy = makeButton(buttons, "BitBtn11", "Copy to new");
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {myButtons_.remove, myButtons_.upload, myButtons_.rename, myButtons_.copy})
        row->addWidget(w);
    row->addStretch();
    layoutBrandTab(my, kMyTabNames, buttons);
}

void ChooserTabPages::buildFactoryPage() {
    ListTabWidgets& factory = at(ChooserTab::Factory);
    makeBrandTabWidgets(factory, kFactoryTabNames, kFactoryColumns, false);
    factory.grid->follow(model_.factory());
    layoutBrandTab(factory, kFactoryTabNames, buildFactoryBottom());
}

// The code count, the news of newer codes and "Add to the my database".
QWidget* ChooserTabPages::buildFactoryBottom() {
    ListTabWidgets& factory = at(ChooserTab::Factory);
    // Made on the page, the count label is reparented into the bottom strip when its row layout
    // takes it.
    factory.count = makeLabel(factory.page, "labsysCount", "");
    factory.count->setWordWrap(true);
    auto* bottom = new QWidget(factory.page);
    factory.newPanel = new QWidget(bottom);
    factory.newPanel->setObjectName(QStringLiteral("pnlNewer"));
    QLabel* newIcon = makeLabel(factory.newPanel, "imgNew", "");
    // A 16 by 16 information icon from the style marks the news; the label beside it gets its text
    // from showNews.
    newIcon->setPixmap(tabs_->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    factory.newLabel = makeLabel(factory.newPanel, "labNewCount", "");
    auto* newerRow = new QHBoxLayout(factory.newPanel);
    newerRow->setContentsMargins(0, 0, 0, 0);
    newerRow->addWidget(newIcon);
    newerRow->addWidget(factory.newLabel);
    // The stretch before this button keeps it at the right edge of the strip.
    factory.add = makeButton(bottom, "BitBtn3", "Add to the my database");
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(factory.count);
    row->addWidget(factory.newPanel);
    row->addStretch();
    row->addWidget(factory.add);
    return bottom;
}

void ChooserTabPages::buildOwnerPage() {
    ListTabWidgets& owner = at(ChooserTab::Owner);
    QWidget* page = owner.page;
    // Built by hand: the owner page has no brand filter or list, and its search and reset are tool
    // buttons whose captions copyOwnerCaptions takes from the factory tab.
    owner.devices = makeList(page, "CheckListBox4");
    owner.modelFilter = makeEdit(page, "Edit7");
    owner.search = makeTool(page, "SpeedButton2", "Search", 0);
    owner.reset = makeTool(page, "SpeedButton4", "Reset", 0);
    // Tag 1, the same as the factory tab's update button, so both open the download dialog in the
    // same list mode.
    owner.update = makeTool(page, "SpeedButton3", "Update", 1);
    owner.grid = makeGrid(page, "tsGrid4", kOwnerColumns, false);
    owner.grid->follow(model_.owner());
    // The owner's news panel holds a fixed label and no newLabel, so showNews only shows or hides
    // it.
    owner.newPanel = new QWidget(page);
    owner.newPanel->setObjectName(QStringLiteral("pnlNewer2"));
    auto* newerRow = new QHBoxLayout(owner.newPanel);
    newerRow->setContentsMargins(0, 0, 0, 0);
    newerRow->addWidget(makeLabel(owner.newPanel, "labNewer2", "New codes"));
    // The brand label, edit and list are null, so the left column holds the device list alone.
    layoutTab(page, {owner.devices,
                     nullptr,
                     nullptr,
                     nullptr,
                     makeLabel(page, "Label7", "Model Filter"),
                     owner.modelFilter,
                     {owner.search, owner.reset, owner.update},
                     owner.grid,
                     nullptr,
                     owner.newPanel});
}

void ChooserTabPages::buildPublicPage() {
    ListTabWidgets& shared = at(ChooserTab::Public);
    makeBrandTabWidgets(shared, kPublicTabNames, kPublicColumns, false);
    shared.grid->follow(model_.shared());
    layoutBrandTab(shared, kPublicTabNames, buildPublicBottom());
}

// The list's state, the news of newer codes and "Add to the my database".
QWidget* ChooserTabPages::buildPublicBottom() {
    ListTabWidgets& shared = at(ChooserTab::Public);
    auto* bottom = new QWidget(shared.page);
    shared.count = makeLabel(bottom, "labShareInfo", "");
    // A sentence when the list is missing: it wraps rather than widen the chooser past small screens.
    shared.count->setWordWrap(true);
    shared.newPanel = new QWidget(bottom);
    shared.newPanel->setObjectName(QStringLiteral("pnlNewPub"));
    shared.newLabel = makeLabel(shared.newPanel, "labNewCount2", "");
    auto* newRow = new QHBoxLayout(shared.newPanel);
    newRow->setContentsMargins(0, 0, 0, 0);
    newRow->addWidget(shared.newLabel);
    shared.add = makeButton(bottom, "BitBtn12", "Add to the my database");
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(shared.count);
    row->addWidget(shared.newPanel);
    row->addStretch();
    row->addWidget(shared.add);
    return bottom;
}

// changed repaints the tab from its model before it emits listsChanged, so listeners find the
// widgets already current. The handlers hold model by reference, so the tab model must outlive
// these connections.
void ChooserTabPages::connectTab(ChooserTab tab, BrandTabModel& model) {
    const ListTabWidgets& in = at(tab);
    auto changed = [this, tab] {
        show(tab);
        emit listsChanged(tab);
    };
    // Typing in the brand filter narrows the brand list at once, without running a search.
    connect(in.brandFilter, &QLineEdit::textChanged, this, [&model, changed](const QString& t) {
        model.setBrandFilter(toStdString(t));
        changed();
    });
    auto search = [&model, changed, edit = in.modelFilter] {
        model.setModelFilter(toStdString(edit->text()));
        model.search();
        changed();
    };
    // Typing in the model filter searches only while the autoSearch option is on; Return and the
    // Search button always search.
    connect(in.modelFilter, &QLineEdit::textChanged, this, [this, search] {
        if (model_.options().autoSearch) search();
    });
    connect(in.modelFilter, &QLineEdit::returnPressed, this, search);
    connect(in.search, &QAbstractButton::clicked, this, search);
    connect(in.reset, &QAbstractButton::clicked, this, [&model, changed, edit = in.modelFilter] {
        {
            // Blocked while the edit is cleared, or textChanged would run an autoSearch search on
            // the empty text just before the reset.
            const QSignalBlocker block(edit);
            edit->clear();
        }
        model.reset();
        changed();
    });
    connect(in.brands, &BrandListView::currentRowChanged, this, [this, &model](int row) {
        model.selectBrand(row);
        emit selectionChanged();
    });
    // The item's row is the device's index in the model; this holds because showDevices keeps one
    // item per device, in the model's order.
    connect(in.devices, &QListWidget::itemChanged, this,
            [&model, changed, list = in.devices](QListWidgetItem* item) {
                model.clickDevice(list->row(item), item->checkState() == Qt::Checked);
                changed();
            });
}

void ChooserTabPages::connectOwnerTab() {
    const ListTabWidgets& in = at(ChooserTab::Owner);
    OwnerTabModel& owner = model_.owner();
    auto changed = [this] {
        show(ChooserTab::Owner);
        emit listsChanged(ChooserTab::Owner);
    };
    // Unlike the brand tabs, the owner tab's search sets a filter and refills the grid itself.
    auto ownerSearch = [&owner, changed, edit = in.modelFilter] {
        owner.setFilter(toStdString(edit->text()));
        owner.fillGrid();
        changed();
    };
    connect(in.modelFilter, &QLineEdit::textChanged, this, [this, ownerSearch] {
        if (model_.options().autoSearch) ownerSearch();
    });
    connect(in.modelFilter, &QLineEdit::returnPressed, this, ownerSearch);
    connect(in.search, &QAbstractButton::clicked, this, ownerSearch);
    // Reset clears the edit without setting off autoSearch, then searches on the empty filter; the
    // owner model has no separate reset here.
    connect(in.reset, &QAbstractButton::clicked, this, [ownerSearch, edit = in.modelFilter] {
        {
            const QSignalBlocker block(edit);
            edit->clear();
        }
        ownerSearch();
    });
    connect(in.devices, &QListWidget::itemChanged, this,
            [&owner, changed, list = in.devices](QListWidgetItem* item) {
                owner.clickDevice(list->row(item), item->checkState() == Qt::Checked);
                changed();
            });
}

void ChooserTabPages::connectGrids() {
    // All four grids feed the same two signals, which carry no tab of their own.
    for (const ListTabWidgets& tab : byTab_) {
        connect(tab.grid, &CodeSetGridView::cellDoubleClicked, this, &ChooserTabPages::codeDoubleClicked);
        connect(tab.grid, &CodeSetGridView::itemSelectionChanged, this, &ChooserTabPages::selectionChanged);
    }
}

ChooserTab ChooserTabPages::current() const {
    // Holds only while the tabs stay in the order buildTabs added them.
    return static_cast<ChooserTab>(tabs_->currentIndex());
}

std::int32_t ChooserTabPages::currentRow(ChooserTab tab) const {
    // ChooserWebActions passes this row to the action model as an index into the tab model's rows.
    return widgets(tab).grid->currentRow();
}

void ChooserTabPages::show(ChooserTab tab) {
    const ListTabWidgets& w = widgets(tab);
    // Only Factory and My Database show a filter mark; Public repaints its devices and brands, and
    // Owner, which has no brand list, only its devices.
    switch (tab) {
    case ChooserTab::Factory:
        showDevices(w.devices, model_.factory().devices());
        w.brands->show(model_.factory().brands(), model_.factory().selectedBrand());
        showFilterMark(tab, model_.factory().filter.on);
        return;
    case ChooserTab::MyDatabase:
        showDevices(w.devices, model_.my().devices());
        w.brands->show(model_.my().brands(), model_.my().selectedBrand());
        showFilterMark(tab, model_.my().filter.on);
        return;
    case ChooserTab::Public:
        showDevices(w.devices, model_.shared().devices());
        w.brands->show(model_.shared().brands(), model_.shared().selectedBrand());
        return;
    case ChooserTab::Owner:
        showDevices(w.devices, model_.owner().devices());
        return;
    }
}

// Brand lists are not repainted here, only the device names and ticks, and the two filter marks
// with their tooltip in the new language.
void ChooserTabPages::showAgain() {
    showDevices(widgets(ChooserTab::Factory).devices, model_.factory().devices());
    showDevices(widgets(ChooserTab::MyDatabase).devices, model_.my().devices());
    showDevices(widgets(ChooserTab::Public).devices, model_.shared().devices());
    showDevices(widgets(ChooserTab::Owner).devices, model_.owner().devices());
    showFilterMark(ChooserTab::Factory, model_.factory().filter.on);
    showFilterMark(ChooserTab::MyDatabase, model_.my().filter.on);
}

void ChooserTabPages::showFilterMark(ChooserTab tab, bool on) {
    CodeSetGridView* grid = widgets(tab).grid;
    QPalette palette = grid->palette();
    // On, the background turns yellow; off, it takes the application palette's base colour for
    // this grid rather than whatever colour it had before.
    palette.setColor(QPalette::Base,
                     on ? QColor(Qt::yellow) : QApplication::palette(grid).color(QPalette::Base));
    grid->setPalette(palette);
    // The tooltip text is fetched in the current language on each call, which is why showAgain
    // repaints the marks.
    grid->setToolTip(on ? toQString(core::GetLangMessage(core_, core::msg::kFilteredBySearch)) : QString());
}

void ChooserTabPages::showListStates(const ChooserListStates& states) {
    // The owner tab has no count label; its state goes into its grid's tooltip instead.
    widgets(ChooserTab::Public).count->setText(toQString(states.publicCount));
    widgets(ChooserTab::Owner).grid->setToolTip(core::forms::plainToolTip(toQString(states.ownerTip)));
    widgets(ChooserTab::Factory).count->setText(toQString(states.factoryCount));
}

void ChooserTabPages::showNews(const ChooserNews& news) {
    // The owner panel is only shown or hidden, as it has no label for news text.
    widgets(ChooserTab::Factory).newPanel->setVisible(news.factoryPanel);
    widgets(ChooserTab::Owner).newPanel->setVisible(news.ownerPanel);
    widgets(ChooserTab::Factory).newLabel->setText(toQString(news.factoryText));
    widgets(ChooserTab::Public).newPanel->setVisible(news.publicPanel);
    widgets(ChooserTab::Public).newLabel->setText(toQString(news.publicText));
}

// Call this after the language file has set the factory tab's captions, since the owner buttons
// copy them as they stand.
void ChooserTabPages::copyOwnerCaptions() {
    const ListTabWidgets& owner = widgets(ChooserTab::Owner);
    owner.search->setText(widgets(ChooserTab::Factory).search->text());
    owner.reset->setText(widgets(ChooserTab::Factory).reset->text());
}

} // namespace ir::library::forms

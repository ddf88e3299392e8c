/*
 * Builds the window's central widget: a fixed-width left column with the remote picture in a
 * vertically scrolling area, and beside it a tab bar over a page whose vertical splitter holds the
 * upper and lower grid areas. Every widget is named for the language files and parented under the
 * central widget, which the window takes over. The returned MainWindowPages keeps plain pointers
 * so the grids can be docked into each area's empty vertical layout afterwards.
 */
#include "main/forms/MainWindowPages.h"

#include "main/forms/RemotePictureWidget.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

namespace ir::main::forms {

namespace {

// The width given to the picture itself; the column adds the scroll bar's width to this.
constexpr int kPicturePanelWidth = 185;

// Creates W from args with parent as the last constructor argument, then sets its object name. For
// the splitter this gives QSplitter(Qt::Vertical, parent).
template <typename W, typename... Args> W* make(QWidget* parent, const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

MainWindowPages buildMainWindowPages(QMainWindow& window) {
    MainWindowPages pages;
    auto* central = make<QWidget>(&window, "pnlClient");
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);

    pages.picturePanel = make<QWidget>(central, "Panel2");
    auto* pictureColumn = new QVBoxLayout(pages.picturePanel);
    pictureColumn->setContentsMargins(0, 0, 0, 0);
    auto* scroll = make<QScrollArea>(pages.picturePanel, "Panel2Scroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pages.picture = make<RemotePictureWidget>(scroll, "Image1");
    scroll->setWidget(pages.picture);
    // Not resizable, so the picture keeps its own size; a taller picture scrolls vertically, and
    // the horizontal bar is always off.
    scroll->setWidgetResizable(false);
    pictureColumn->addWidget(scroll);
    // If the style's scroll bar hint is 17 pixels wide, the column is 185 + 17 = 202 wide, so the
    // full picture width stays visible whether the bar shows or not.
    pages.picturePanel->setFixedWidth(kPicturePanelWidth + scroll->verticalScrollBar()->sizeHint().width());

    auto* tabs = make<QWidget>(central, "TabControl1Frame");
    auto* tabColumn = new QVBoxLayout(tabs);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->setSpacing(0);
    pages.slotTabs = make<QTabBar>(tabs, "TabControl1");
    pages.slotTabs->setExpanding(false);
    pages.pagePanel = make<QWidget>(tabs, "Panel3");
    auto* pageColumn = new QVBoxLayout(pages.pagePanel);
    pageColumn->setContentsMargins(2, 2, 2, 2);
    pages.splitter = make<QSplitter>(pages.pagePanel, "Splitter1", Qt::Vertical);
    // No area can be dragged down to zero; together with the minimum height below, each keeps at
    // least kGridToolbarHeight.
    pages.splitter->setChildrenCollapsible(false);
    pages.upperPanel = make<QWidget>(pages.splitter, "pnlPage1");
    pages.lowerPanel = make<QWidget>(pages.splitter, "pnlPage2");
    // The key grids dock here; until they do, the areas keep their place and minimum height.
    for (QWidget* page : {pages.upperPanel, pages.lowerPanel}) {
        page->setMinimumHeight(kGridToolbarHeight);
        // An empty area is painted in the palette's Base colour instead of the Window colour.
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::Base));
        page->setPalette(pal);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    pages.splitter->addWidget(pages.upperPanel);
    pages.splitter->addWidget(pages.lowerPanel);
    // Both grids share what a larger window gives.
    pages.splitter->setStretchFactor(0, 1);
    pages.splitter->setStretchFactor(1, 1);
    pageColumn->addWidget(pages.splitter);
    tabColumn->addWidget(pages.slotTabs);
    // Stretch 1 gives the page all extra height; the tab bar keeps its own height.
    tabColumn->addWidget(pages.pagePanel, 1);

    row->addWidget(pages.picturePanel);
    // The picture column keeps its fixed width, and the tab side takes all extra width.
    row->addWidget(tabs, 1);
    window.setCentralWidget(central);
    return pages;
}

} // namespace ir::main::forms

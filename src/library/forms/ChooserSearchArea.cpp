/*
 * Hosts the chooser's docked code search: a hidden tab control with one empty page per search
 * kind, and a button that opens and closes it. SearchDock decides whether the search is open and
 * which kind is chosen. dock builds that kind's panel on its page and gives it the current list
 * tab's candidates. fit then widens the area and the window to the panel. The panel's scope
 * requests leave as scopeAsked and return through applyScope, which reads the candidates kept from
 * the last fill.
 */
#include "library/forms/ChooserSearchArea.h"

#include "core/CoreState.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/QtText.h"
#include "library/forms/BrandListView.h"
#include "library/forms/ChooserTabPages.h"
#include "library/forms/CodeSetGridView.h"
#include "library/forms/KeyCodeSearchPanel.h"
#include "library/forms/LearnSearchPanel.h"
#include "library/forms/SearchPanelContext.h"
#include "library/forms/TransmitSearchPanel.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <utility>

namespace ir::library::forms {

using core::forms::toQString;

ChooserSearchArea::ChooserSearchArea(ChooserModel& model, const core::CoreState& core, ChooserTabPages& pages,
                                     QDialog& dialog)
    : QObject(&dialog), model_(model), dock_(model.dock()), core_(core), pages_(pages), dialog_(dialog) {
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
        // A layout without margins lets the panel that dock adds fill the whole page.
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
        searchTabs_->addTab(page, QLatin1String(caption));
    }
    openSearchButton_ = new QPushButton(QStringLiteral("Open Code Search"), &dialog);
    openSearchButton_->setObjectName(QStringLiteral("btnOpenSearch"));
    // Hidden until toggle opens the search.
    searchTabs_->hide();
    connect(openSearchButton_, &QPushButton::clicked, this, &ChooserSearchArea::toggleAsked);
    connect(searchTabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        // A panel is rebuilt only when dock_.choose accepts the tab and the search is open.
        if (!dock_.choose(tab) || !dock_.open()) return;
        // The wait cursor covers the building of the new panel.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        dock();
        QApplication::restoreOverrideCursor();
    });
}

QLayout* ChooserSearchArea::makeColumn() {
    auto* column = new QVBoxLayout;
    column->addWidget(openSearchButton_);
    column->addWidget(searchTabs_, 1);
    return column;
}

QString ChooserSearchArea::text(int number) const {
    return toQString(core::GetLangMessage(core_, number));
}

SearchDock::Toggled ChooserSearchArea::toggle() {
    SearchDock::Toggled toggled = dock_.toggle();
    // The old panel's candidates are dropped on both open and close; dock fills them again on
    // open.
    candidates_.clear();
    if (toggled.open) {
        // Kept so fit can work out the window width from the width with the search closed.
        closedWidth_ = dialog_.width();
        searchTabs_->show();
        dock();
    } else {
        // Deleting the panel and nulling docked_ makes candidatesChanged, applyScope and
        // chooserClosed do nothing.
        delete docked_;
        docked_ = nullptr;
        searchTabs_->hide();
    }
    const QString glyph = toQString(core_.appFile("data\\" + toggled.glyph).string());
    std::error_code ec;
    // The icon is set only when the glyph file exists; otherwise the button keeps its current
    // icon. The error_code overload keeps a failed check from throwing.
    if (std::filesystem::exists(glyph.toStdString(), ec)) openSearchButton_->setIcon(QIcon(glyph));
    openSearchButton_->setText(text(toggled.captionText));
    // The owner database and the shared list have no candidates to offer a search.
    for (ChooserTab tab : {ChooserTab::Owner, ChooserTab::Public})
        pages_.tabWidget()->setTabEnabled(static_cast<int>(tab), !toggled.open);
    return toggled;
}

void ChooserSearchArea::setOpenEnabled(bool on) {
    openSearchButton_->setEnabled(on);
}

void ChooserSearchArea::showCaption() {
    openSearchButton_->setText(text(dock_.open() ? core::msg::kCloseCodeSearch : core::msg::kOpenCodeSearch));
}

void ChooserSearchArea::dock() {
    delete docked_;
    docked_ = nullptr;
    // Without a context function no panel is built, and docked_ stays null.
    if (!context_) return;
    // The page index is the SearchKind value, matching the page order made in the constructor.
    QWidget* page = searchTabs_->widget(static_cast<int>(dock_.kind()));
    switch (dock_.kind()) {
    case SearchKind::KeyCode: {
        auto* keys = new KeyCodeSearchPanel(context_(), page);
        // Read each time the panel asks. It uses the Factory tab when that tab is current, else My
        // Database, and passes whether a brand is current and the grid's current row.
        keys->setReferenceSource([this]() -> std::optional<SearchReference> {
            const ListTabWidgets& tab = pages_.widgets(
                pages_.current() == ChooserTab::Factory ? ChooserTab::Factory : ChooserTab::MyDatabase);
            return model_.searchReference(pages_.tabWidget()->currentIndex(), tab.brands->currentRow() >= 0,
                                          tab.grid->currentRow());
        });
        docked_ = keys;
        break;
    }
    case SearchKind::Transmit:
        docked_ = new TransmitSearchPanel(context_(), page);
        break;
    case SearchKind::Learn:
        docked_ = new LearnSearchPanel(context_(), page);
        break;
    }
    page->layout()->addWidget(docked_);
    // Scope requests from the panel are passed on unchanged as scopeAsked.
    docked_->setApplyScope([this](const std::vector<std::int32_t>& indexes) { emit scopeAsked(indexes); });
    // candidates_ keeps the list given to the panel, so that applyScope can resolve the panel's
    // indexes against it.
    if (const auto source = SearchDock::sourceOf(pages_.tabWidget()->currentIndex())) {
        candidates_ = model_.candidates(*source);
        docked_->setCandidates(*source, candidates_);
    }
    docked_->show();
    // Without centring, the window moves only if it runs past the screen's right edge.
    fit(false);
}

// The panels are wider than the chooser's slot in some languages: the area grows to fit them and
// the window with it.
void ChooserSearchArea::fit(bool centre) {
    int area = 0;
    if (dock_.open()) {
        // The new panel's size reaches the tab control through posted layout requests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // SearchDock turns the tabs' minimum width into the area's fixed width.
        area = SearchDock::areaWidth(searchTabs_->minimumSizeHint().width());
        searchTabs_->setFixedWidth(area);
    }
    // The window's minimum follows the layout only once it is worked out again.
    dialog_.layout()->activate();
    const QScreen* s = dialog_.screen();
    const QRect room = s != nullptr ? s->availableGeometry() : QRect();
    // frame is the width the window frame adds; it is taken off the screen room so the framed
    // window fits.
    const int frame = dialog_.frameGeometry().width() - dialog_.width();
    // A room of 0 is passed when no screen is known, and a non-positive target leaves the width
    // unchanged.
    const int target = SearchDock::windowWidth(closedWidth_, area, dialog_.minimumSizeHint().width(),
                                               room.isValid() ? room.width() - frame : 0);
    if (target > 0) dialog_.resize(target, dialog_.height());
    if (!room.isValid()) return;
    const QRect frameRect = dialog_.frameGeometry();
    // Centring places the framed window in the middle of the room, never left of its left edge.
    // Otherwise a visible window past the right edge is pulled back inside, again not past the
    // left edge. The vertical position is kept either way.
    if (centre)
        dialog_.move(std::max(room.left(), room.left() + (room.width() - frameRect.width()) / 2),
                     dialog_.y());
    else if (dialog_.isVisible() && frameRect.right() > room.right())
        dialog_.move(std::max(room.left(), room.right() + 1 - frameRect.width()), dialog_.y());
}

void ChooserSearchArea::candidatesChanged(ChooserTab changed) {
    if (docked_ == nullptr) return;
    // The model decides whether the changed tab feeds the current tab's search; if not, the panel
    // keeps its candidates.
    const std::optional<SearchSource> source =
        model_.candidateSource(changed, pages_.tabWidget()->currentIndex());
    if (!source) return;
    candidates_ = model_.candidates(*source);
    docked_->setCandidates(*source, candidates_);
    // Unlike dock, an update also asks the panel that already exists to refresh.
    docked_->refreshCandidates();
}

std::optional<ChooserTab> ChooserSearchArea::applyScope(const std::vector<std::int32_t>& candidateIndexes) {
    if (docked_ == nullptr) return std::nullopt;
    // The indexes refer to candidates_, the list the panel was last given.
    return model_.applySearchScope(pages_.tabWidget()->currentIndex(), candidates_, candidateIndexes);
}

void ChooserSearchArea::chooserClosed() {
    // Only a docked panel is told that the code list closed.
    if (docked_ != nullptr) docked_->codeListClosed();
}

} // namespace ir::library::forms

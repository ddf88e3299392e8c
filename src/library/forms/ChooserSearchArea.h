#pragma once
// The code chooser's search area at the right of its tabs: the hidden searchTabs_ (tcCodeSearch)
// where a code-search panel docks, and openSearchButton_ that opens and closes it. Its tabs choose
// the search; the search's result narrows the factory or My Database tab until the next filter or
// tab change. The chooser grows to fit the panel, as far as its screen allows.

#include "library/models/ChooserModel.h"
#include "library/models/SearchCandidate.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QLayout;
class QPushButton;
class QTabWidget;

namespace ir::core {
class CoreState;
}

namespace ir::library::forms {

class ChooserTabPages;
class CodeSearchPanel;
struct SearchPanelContext;

class ChooserSearchArea : public QObject {
    Q_OBJECT
  public:
    using ContextSource = std::function<SearchPanelContext()>;

    // The button is made as the dialog's child; the tabs join it when the layout takes them.
    ChooserSearchArea(ChooserModel& model, const core::CoreState& core, ChooserTabPages& pages,
                      QDialog& dialog);

    // The button above the search tabs, for the dialog's layout.
    QLayout* makeColumn();
    // What a docked search is made with; without one the panel opens empty.
    void setContext(ContextSource source) { context_ = std::move(source); }
    CodeSearchPanel* docked() const { return docked_; }
    const SearchCandidates& candidates() const { return candidates_; }

    // openSearchButton_: the panel opens or closes, the tabs without candidates with it.
    SearchDock::Toggled toggle();
    void setOpenEnabled(bool on);
    // The button's caption in the current language (after a translation of the dialog).
    void showCaption();
    // The docked search takes the candidates of the tab that changed, when it is the active one.
    void candidatesChanged(ChooserTab changed);
    // The search's result list as candidate indexes: the active tab keeps only their codes; the
    // tab it narrowed, if any.
    std::optional<ChooserTab> applyScope(const std::vector<std::int32_t>& candidateIndexes);
    // Opening or closing the panel centres the window on its screen; otherwise it moves only to
    // stay on the screen.
    void fit(bool centre);
    // The chooser closes: a transmitting search stops, learning ends and the link's handlers go
    // back to their owners.
    void chooserClosed();

  signals:
    // openSearchButton_ was clicked.
    void toggleAsked();
    // The docked search's result asks for a narrower tab.
    void scopeAsked(const std::vector<std::int32_t>& candidateIndexes);

  private:
    void dock();
    QString text(int number) const;

    ChooserModel& model_;
    SearchDock& dock_;
    const core::CoreState& core_;
    ChooserTabPages& pages_;
    QDialog& dialog_;
    QTabWidget* searchTabs_ = nullptr;
    QPushButton* openSearchButton_ = nullptr;
    ContextSource context_;
    CodeSearchPanel* docked_ = nullptr;
    SearchCandidates candidates_;
    int closedWidth_ = 0;
};

} // namespace ir::library::forms

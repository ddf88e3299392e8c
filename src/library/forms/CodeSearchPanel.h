#pragma once
// What the three code-search panels share, and how the code chooser docks one: it hands over its
// candidates as plain values (setCandidates, then refreshCandidates), tells the panel when it is
// shown and closed, and takes the narrowed list back through the apply-scope call.

#include "library/forms/KeyPictureWidget.h"
#include "library/forms/SearchPanelContext.h"
#include "library/models/CodeSearchModel.h"
#include "library/models/SearchCandidate.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace ir::library::forms {

class CodeSearchPanel : public QWidget {
    Q_OBJECT
  public:
    // Called with the candidate indexes of the result list, in list order.
    using ApplyScope = std::function<void(const std::vector<std::int32_t>& candidateIndexes)>;

    CodeSearchPanel(SearchPanelContext context, QWidget* parent = nullptr);

    virtual CodeSearchModel& model() = 0;
    KeyPictureWidget* picture() const { return picture_; }
    QListWidget* resultList() const { return list_; }

    // The chooser's candidates; refreshCandidates filters them and refills the list. A showing
    // refreshes only when candidates came since the last refresh: closing and opening the chooser
    // again keeps a search's progress.
    void setCandidates(SearchSource source, SearchCandidates candidates);
    void refreshCandidates();
    virtual void codeListShown() {}
    virtual void codeListClosed() {}
    void setApplyScope(ApplyScope apply) { applyScope_ = std::move(apply); }
    // "Apply scope".
    void applyScope();

  protected:
    // Filters the candidates the model holds and refills the list.
    virtual void refreshList() = 0;
    // The key picture, the result list with its count, and "Apply scope", made once the
    // subclass's model exists.
    void buildCommon(const char* objectName);
    // The panel's own controls above the result list, its count and "Apply scope"; the key
    // picture on the right.
    void layOut(QVBoxLayout* controls);
    // Two widgets side by side with their stretch factors.
    static QHBoxLayout* row(QWidget* left, QWidget* right, int leftStretch = 0, int rightStretch = 0);
    // The list refilled from the model, its selected line shown.
    void showResults();
    // The panel's buttons enabled as the model allows.
    virtual void updateActions() = 0;
    // The list, the key picture and the buttons shown anew after the model changed.
    void showModel();
    // The box ticked as the model already has it, without its signals answering back to the model.
    static void tickQuietly(QAbstractButton* box, bool ticked);
    // Only the model's selected line shown (the lines are the same).
    void showSelection();
    void message(const std::string& text, const std::string& caption);
    std::string text(std::int32_t n) const;
    void showEvent(QShowEvent* event) override;

    SearchPanelContext context_;
    bool candidatesPending_ = false; // set since the last refresh
    KeyPictureWidget* picture_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* listLabel_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* apply_ = nullptr;
    bool filling_ = false;
    bool shownOnce_ = false;

  private:
    ApplyScope applyScope_;
};

} // namespace ir::library::forms

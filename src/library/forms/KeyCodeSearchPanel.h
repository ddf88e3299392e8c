#pragma once
// The key-code search: the code the chooser's list stands on becomes the reference; keys the user
// marks narrow the candidates to the codes that carry the same code on every marked key.

#include "library/forms/CodeSearchPanel.h"
#include "library/models/KeyCodeSearchModel.h"

#include <functional>
#include <optional>

class QCheckBox;

namespace ir::library::forms {

class KeyCodeSearchPanel : public CodeSearchPanel {
    Q_OBJECT
  public:
    // The chooser's current row as plain values; none while the chooser has no list to offer.
    using ReferenceSource = std::function<std::optional<SearchReference>()>;

    explicit KeyCodeSearchPanel(SearchPanelContext context, QWidget* parent = nullptr);

    KeyCodeSearchModel& model() override { return model_; }
    void refreshList() override;
    void setReferenceSource(ReferenceSource source);
    // "Assign Code".
    void assignCode();
    // "Find same key code".
    void markClicked(bool checked);

  private:
    void pressKey(int index);
    void doubleClicked();
    void updateActions() override;

    KeyCodeSearchModel model_;
    ReferenceSource reference_;
    QLabel* codeCaption_ = nullptr;
    QLabel* brandCaption_ = nullptr;
    QLabel* modelCaption_ = nullptr;
    QLabel* code_ = nullptr;
    QLabel* brand_ = nullptr;
    QLabel* modelName_ = nullptr;
    QCheckBox* mark_ = nullptr;
    QPushButton* assign_ = nullptr;
};

} // namespace ir::library::forms

#pragma once
// "Similar key names management": the main name and aliases of each key of the loaded model, with
// the key-name library for quick entry. Saving writes the model's KeyCare file and adds the names
// to the library, which is written when the dialog closes.

#include "core/CoreState.h"
#include "core/KeyNameLibrary.h"
#include "core/KeyNameStore.h"
#include "core/ModelRecord.h"
#include "core/forms/UserPrompts.h"
#include "library/models/KeyCareEditorModel.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QTableWidget;
class QToolBar;

namespace ir::library::forms {

class KeyCareDialog : public QDialog {
    Q_OBJECT
  public:
    // Opens the code chooser; the chosen user code set's keys (KeyID, name), or nothing.
    using CodeSetPicker =
        std::function<std::optional<std::vector<std::pair<std::int32_t, std::string>>>(QWidget* parent)>;

    // entries: the model's key entries; names holds the model's alias table (KeyCareItems).
    KeyCareDialog(const core::CoreState& core, core::KeyNameStore& names, std::int64_t modelId,
                  const std::vector<core::ModelKeyEntry>& entries, CodeSetPicker pickCodeSet = {},
                  QWidget* parent = nullptr);
    ~KeyCareDialog() override;

    // Fills the kept dialog for another opening as one just made, for that model: the texts of
    // the current language, its names, the library read anew, no search, nothing saved yet.
    void refill(std::int64_t modelId, const std::vector<core::ModelKeyEntry>& entries);

    KeyCareEditorModel& model() { return model_; }
    core::KeyNameLibrary& library() { return library_; }
    // The close question and a failed save are boxes of the dialog's own, over it; or go to prompts
    // when set.
    void setPrompts(core::forms::UserPrompts& prompts) { prompts_ = &prompts; }

    bool save();

    // Escape and Cancel: asks first while changes are unsaved.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // The library is written as the dialog closes: a kept dialog does not go.
    void hideEvent(QHideEvent* event) override;

  private:
    void translate();
    void fillNames();
    void fillLibrary();
    void nameChanged(int row, int column);
    void writeCurrent();
    void moveCurrent(bool up);
    void deleteCells();
    void openRemote();
    void updateActions();
    bool confirmClose();
    KeyCareEditorModel::Cell current() const;
    void setCurrent(KeyCareEditorModel::Cell cell);

    QToolBar* toolBar_;
    QTableWidget* nameGrid_;    // names
    QTableWidget* libraryGrid_; // the library
    QLineEdit* librarySearch_;  // library search
    QAction* actWrite_;
    QAction* actUp_;
    QAction* actDown_;
    QAction* actDelCell_;
    QAction* actOpenRemote_;
    QAction* actSave_;
    QAction* actClose_;

    const core::CoreState& core_;
    core::forms::BoxPrompts ownPrompts_;
    core::forms::UserPrompts* prompts_ = &ownPrompts_;
    core::KeyNameStore& names_;
    std::int64_t modelId_;
    KeyCareEditorModel model_;
    core::KeyNameLibrary library_;
    CodeSetPicker pickCodeSet_;
    bool filling_ = false;
    bool closing_ = false;
    std::int32_t translatedLanguage_ = -1;
};

} // namespace ir::library::forms

#pragma once
// "Remote Control Model Selector" (frmModelEdit): the models of the run's device family, and for
// the highlighted one its keys, pages and picture. ModelSelectorModel decides what is listed.

#include "core/CoreState.h"
#include "core/ModelStore.h"
#include "main/models/ModelSelectorModel.h"

#include <QDialog>
#include <optional>

class QLabel;
class QTableWidget;

namespace ir::main::forms {

class ModelSelectorDialog : public QDialog {
    Q_OBJECT
  public:
    // Reads the model file of the run's program folder.
    ModelSelectorDialog(const core::CoreState& core, const core::ModelStore& models,
                        QWidget* parent = nullptr);

    // Fills the kept dialog for another opening as one just made: the texts of the current
    // language, the model file read anew, the first row current.
    void refill();

    // Makes the first row of that model current; nothing when it is not listed.
    void selectModelById(std::uint16_t modelId);
    // The model of the current row; nullopt when the list is empty.
    std::optional<std::int64_t> chosenModelId() const;

    const ModelSelectorModel& model() const { return model_; }
    std::int32_t currentRow() const;
    void setCurrentRow(std::int32_t row);

  private:
    void translate();
    void showRow(int row);

    const core::CoreState& core_;
    const core::ModelStore& models_;
    ModelSelectorModel model_;
    QTableWidget* modelGrid_ = nullptr;
    QTableWidget* keyGrid_ = nullptr;
    QTableWidget* pageGrid_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QLabel* pictureLabel_ = nullptr;
    std::int32_t translatedLanguage_ = -1;
};

} // namespace ir::main::forms

#pragma once
// The template editor (frmPrintTemplate): sheet size, pages and labels, and on the chosen label a
// table of its items (field or fixed text, place, font). It shows TemplateEditorModel and hands
// every edit to it; a refused edit is named in the status line and the table shows the old value.

#include "printmodule/TemplateEditorModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace ir::print {

class LabelPreviewWidget;

class TemplateEditorDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TemplateEditorDialog(const QString& templateFile, QWidget* parent = nullptr);
    TemplateEditorModel& model() { return model_; }
    // Saves; false (and the reason in the status line) when the file could not be written.
    bool saveTemplate();

  protected:
    void reject() override;

  private:
    void showModel();
    void showStatus(const std::string& fault);
    void itemEdited(int row);
    void labelPlaceEdited();

    TemplateEditorModel model_;
    QDoubleSpinBox* edtSheetWidth_ = nullptr;
    QDoubleSpinBox* edtSheetHeight_ = nullptr;
    QComboBox* cmbPage_ = nullptr;
    QComboBox* cmbLabel_ = nullptr;
    QDoubleSpinBox* edtLabelX_ = nullptr;
    QDoubleSpinBox* edtLabelY_ = nullptr;
    QDoubleSpinBox* edtLabelWidth_ = nullptr;
    QDoubleSpinBox* edtLabelHeight_ = nullptr;
    QCheckBox* chkFrame_ = nullptr;
    QTableWidget* grdItems_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QLabel* lblSaveQuestion_ = nullptr; // never shown: holds the close question's translated text
    LabelPreviewWidget* imgPreview_ = nullptr;
    bool showing_ = false;
};

} // namespace ir::print

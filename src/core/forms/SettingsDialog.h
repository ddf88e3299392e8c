#pragma once
// The settings dialog "Configuration parameters": proxy, language, print header and search
// options. Reading and writing config.ini and data\print.ini is ConfigureModel's; after OK the
// callers read the controls below directly.

#include "core/ConfigureModel.h"
#include "core/CoreState.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace ir::core::forms {

class SettingsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SettingsDialog(const CoreState& core, QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;         // "Internet connection"
    QWidget* TabSheet2;         // "Preset"
    QWidget* TabSheet3;         // "Search Option"
    QRadioButton* RadioButton1; // direct
    QRadioButton* RadioButton2; // proxy
    QLabel* LabeledEdit3Label;
    QLineEdit* LabeledEdit3; // proxy server
    QLabel* LabeledEdit4Label;
    QLineEdit* LabeledEdit4; // proxy port
    QComboBox* ComboBox1;    // languages; item index = LangIndex - 1
    QCheckBox* chkbIgKeys;
    QLineEdit* Edit2; // print header: company
    QLineEdit* Edit3; // address
    QLineEdit* Edit4; // contact
    QCheckBox* chkIdentify;
    QCheckBox* CheckBox4; // auto check update
    QLineEdit* Edit1;     // characters ignored in search, as plain text
    QCheckBox* CheckBox1; // automatic search
    QCheckBox* CheckBox2; // brand search left match
    QCheckBox* CheckBox3; // type selected by page's name
    QPushButton* Button1; // Ok
    QPushButton* Button2; // Cancel

    // The values the controls show now.
    ConfigureSettings settingsFromControls() const;

  private:
    const CoreState& core_;
    void FormCreate();
    void RadioButton1Click();
    void Button1Click();

    ConfigureModel model_;
};

} // namespace ir::core::forms

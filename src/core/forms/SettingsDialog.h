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

    // The values the controls show now.
    ConfigureSettings settingsFromControls() const;
    // Only the "Search Option" page, as the code chooser shows the dialog.
    void showSearchPageOnly();

  private:
    QTabWidget* pages_;
    QWidget* connectionPage_; // "Internet connection"
    QWidget* presetPage_;     // "Preset"
    QWidget* searchPage_;     // "Search Option"
    QRadioButton* directConnection_;
    QRadioButton* proxyConnection_;
    QLabel* proxyServerLabel_;
    QLineEdit* proxyServer_;
    QLabel* proxyPortLabel_;
    QLineEdit* proxyPort_;
    QComboBox* language_; // item index = LangIndex - 1
    QCheckBox* readIgnoredKeys_;
    QLineEdit* printCompany_; // print header
    QLineEdit* printAddress_;
    QLineEdit* printContact_;
    QCheckBox* autoIdentify_;
    QCheckBox* autoUpdate_;
    QLineEdit* ignoredChars_; // characters ignored in search, as plain text
    QCheckBox* autoSearch_;
    QCheckBox* brandLeftMatch_;
    QCheckBox* typeByPage_; // type selected by page's name
    QPushButton* okButton_;
    QPushButton* cancelButton_;

    const CoreState& core_;
    // Fills the controls from config.ini and print.ini.
    void loadSettings();
    // The proxy fields are enabled only with the proxy chosen.
    void connectionChoiceChanged();
    void saveAndAccept();

    ConfigureModel model_;
};

} // namespace ir::core::forms

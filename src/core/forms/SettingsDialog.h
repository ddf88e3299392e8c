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

    QTabWidget* pages;
    QWidget* connectionPage; // "Internet connection"
    QWidget* presetPage;     // "Preset"
    QWidget* searchPage;     // "Search Option"
    QRadioButton* directConnection;
    QRadioButton* proxyConnection;
    QLabel* proxyServerLabel;
    QLineEdit* proxyServer;
    QLabel* proxyPortLabel;
    QLineEdit* proxyPort;
    QComboBox* language; // item index = LangIndex - 1
    QCheckBox* readIgnoredKeys;
    QLineEdit* printCompany; // print header
    QLineEdit* printAddress;
    QLineEdit* printContact;
    QCheckBox* autoIdentify;
    QCheckBox* autoUpdate;
    QLineEdit* ignoredChars; // characters ignored in search, as plain text
    QCheckBox* autoSearch;
    QCheckBox* brandLeftMatch;
    QCheckBox* typeByPage; // type selected by page's name
    QPushButton* okButton;
    QPushButton* cancelButton;

    // The values the controls show now.
    ConfigureSettings settingsFromControls() const;

  private:
    const CoreState& core_;
    // Fills the controls from config.ini and print.ini.
    void loadSettings();
    // The proxy fields are enabled only with the proxy chosen.
    void connectionChoiceChanged();
    void saveAndAccept();

    ConfigureModel model_;
};

} // namespace ir::core::forms

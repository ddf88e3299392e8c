#include "core/forms/SettingsDialog.h"

#include "core/forms/FormTranslator.h"
#include "core/forms/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ir::core::forms {

namespace {

template <typename W, typename... Args> W* make(QWidget* parent, const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

SettingsDialog::SettingsDialog(const CoreState& core, QWidget* parent)
    : QDialog(parent), core_(core), model_(core) {
    setObjectName(QStringLiteral("FrmConfigure"));
    setWindowTitle(QStringLiteral("Configuration parameters"));

    pages = make<QTabWidget>(this, "PageControl1");

    connectionPage = make<QWidget>(nullptr, "TabSheet1");
    directConnection = make<QRadioButton>(connectionPage, "RadioButton1", QStringLiteral("Direct"));
    proxyConnection = make<QRadioButton>(connectionPage, "RadioButton2", QStringLiteral("Proxy"));
    proxyServerLabel = make<QLabel>(connectionPage, "LabeledEdit3Label");
    proxyServer = make<QLineEdit>(connectionPage, "LabeledEdit3");
    proxyPortLabel = make<QLabel>(connectionPage, "LabeledEdit4Label");
    proxyPort = make<QLineEdit>(connectionPage, "LabeledEdit4");
    proxyServerLabel->setBuddy(proxyServer);
    proxyPortLabel->setBuddy(proxyPort);
    auto* proxy = new QFormLayout;
    proxy->addRow(proxyServerLabel, proxyServer);
    proxy->addRow(proxyPortLabel, proxyPort);
    auto* net = new QVBoxLayout(connectionPage);
    net->addWidget(directConnection);
    net->addWidget(proxyConnection);
    net->addLayout(proxy);
    net->addStretch();
    pages->addTab(connectionPage, QStringLiteral("Internet connection"));

    presetPage = make<QWidget>(nullptr, "TabSheet2");
    auto* languageLabel = make<QLabel>(presetPage, "Label1", QStringLiteral("Language"));
    language = make<QComboBox>(presetPage, "ComboBox1");
    languageLabel->setBuddy(language);
    readIgnoredKeys = make<QCheckBox>(presetPage, "chkbIgKeys", QStringLiteral("Reading ignored keys data"));
    auto* printGroup = make<QGroupBox>(presetPage, "GroupBox1", QStringLiteral("Print title setting"));
    printCompany = make<QLineEdit>(printGroup, "Edit2");
    printAddress = make<QLineEdit>(printGroup, "Edit3");
    printContact = make<QLineEdit>(printGroup, "Edit4");
    auto* print = new QFormLayout(printGroup);
    print->addRow(make<QLabel>(printGroup, "Label2", QStringLiteral("Company")), printCompany);
    print->addRow(make<QLabel>(printGroup, "Label3", QStringLiteral("Address")), printAddress);
    print->addRow(make<QLabel>(printGroup, "Label4", QStringLiteral("Contact")), printContact);
    autoIdentify = make<QCheckBox>(presetPage, "chkIdentify", QStringLiteral("Auto identify"));
    autoUpdate = make<QCheckBox>(presetPage, "CheckBox4", QStringLiteral("Auto check update"));
    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(language, 1);
    auto* preset = new QVBoxLayout(presetPage);
    preset->addLayout(languageRow);
    preset->addWidget(readIgnoredKeys);
    preset->addWidget(printGroup);
    preset->addWidget(autoIdentify);
    preset->addWidget(autoUpdate);
    preset->addStretch();
    pages->addTab(presetPage, QStringLiteral("Preset"));

    searchPage = make<QWidget>(nullptr, "TabSheet3");
    auto* ignoreLabel = make<QLabel>(searchPage, "Label5", QStringLiteral("Characters ignored in search"));
    ignoredChars = make<QLineEdit>(searchPage, "Edit1");
    ignoreLabel->setBuddy(ignoredChars);
    autoSearch = make<QCheckBox>(searchPage, "CheckBox1", QStringLiteral("Automatic search"));
    brandLeftMatch = make<QCheckBox>(searchPage, "CheckBox2", QStringLiteral("Brand search left match"));
    typeByPage = make<QCheckBox>(searchPage, "CheckBox3", QStringLiteral("Type selected by page's name"));
    auto* search = new QVBoxLayout(searchPage);
    search->addWidget(ignoreLabel);
    search->addWidget(ignoredChars);
    search->addWidget(autoSearch);
    search->addWidget(brandLeftMatch);
    search->addWidget(typeByPage);
    search->addStretch();
    pages->addTab(searchPage, QStringLiteral("Search Option"));

    okButton = make<QPushButton>(this, "Button1", QStringLiteral("Ok"));
    cancelButton = make<QPushButton>(this, "Button2", QStringLiteral("Cancel"));
    okButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pages);
    main->addLayout(buttons);
    resize(460, 330);

    connect(directConnection, &QRadioButton::toggled, this, &SettingsDialog::connectionChoiceChanged);
    connect(proxyConnection, &QRadioButton::toggled, this, &SettingsDialog::connectionChoiceChanged);
    connect(okButton, &QPushButton::clicked, this, &SettingsDialog::saveAndAccept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    loadSettings();
}

void SettingsDialog::loadSettings() {
    translateForm(this, core_);
    model_.load();
    const ConfigureSettings& v = model_.values;

    language->clear();
    for (const std::string& name : model_.languageNames)
        language->addItem(toQString(name));
    language->setCurrentIndex(v.LangItemIndex < language->count() ? v.LangItemIndex : -1);

    proxyServerLabel->setText(toQString(model_.proxyServerLabel));
    proxyPortLabel->setText(toQString(model_.proxyPortLabel));
    directConnection->setChecked(v.Direct);
    proxyConnection->setChecked(!v.Direct);
    proxyServer->setText(toQString(v.ProxySvr));
    proxyPort->setText(toQString(v.ProxtPort));
    ignoredChars->setText(toQString(v.IgnoreChars));
    autoSearch->setChecked(v.AutoSearch);
    brandLeftMatch->setChecked(v.BrandLeft);
    typeByPage->setChecked(v.TypeByPage);
    autoUpdate->setChecked(v.AutoUpdate);
    readIgnoredKeys->setChecked(v.IgnoreKey);
    autoIdentify->setChecked(v.AutoIdentify);
    printCompany->setText(toQString(v.PrintCompany));
    printAddress->setText(toQString(v.PrintAddress));
    printContact->setText(toQString(v.PrintContact));
    connectionChoiceChanged();
}

void SettingsDialog::connectionChoiceChanged() {
    const bool proxy = proxyConnection->isChecked();
    proxyServer->setEnabled(proxy);
    proxyPort->setEnabled(proxy);
}

ConfigureSettings SettingsDialog::settingsFromControls() const {
    ConfigureSettings v;
    v.Direct = directConnection->isChecked();
    v.ProxySvr = proxyServer->text().toStdString();
    v.ProxtPort = proxyPort->text().toStdString();
    v.LangItemIndex = language->currentIndex();
    v.IgnoreChars = ignoredChars->text().toStdString();
    v.AutoSearch = autoSearch->isChecked();
    v.BrandLeft = brandLeftMatch->isChecked();
    v.TypeByPage = typeByPage->isChecked();
    v.AutoUpdate = autoUpdate->isChecked();
    v.IgnoreKey = readIgnoredKeys->isChecked();
    v.AutoIdentify = autoIdentify->isChecked();
    v.PrintCompany = printCompany->text().toStdString();
    v.PrintAddress = printAddress->text().toStdString();
    v.PrintContact = printContact->text().toStdString();
    return v;
}

void SettingsDialog::saveAndAccept() {
    model_.values = settingsFromControls();
    // A file that cannot be written keeps its old settings; the dialog still closes with OK,
    // and the callers take the new values from the controls for this run.
    model_.save();
    accept();
}

} // namespace ir::core::forms

/*
 * Builds the three-page settings dialog in code, fills it from ConfigureModel and writes the
 * controls back through it on OK. The constructor creates every widget with an object name, lays
 * out the pages, connects the signals and ends by calling loadSettings. loadSettings translates
 * the form, loads the model and copies its values into the controls. saveAndAccept copies the
 * controls into the model with settingsFromControls, saves and closes, while Cancel closes without
 * saving. connectionChoiceChanged keeps the proxy fields enabled only while Proxy is chosen.
 */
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

// The parent goes in as the last constructor argument, after any given arguments; for example,
// make<QLabel>(p, "Label1", text) runs new QLabel(text, p). The object name set here is what
// translateForm uses to find the component in the language file.
template <typename W, typename... Args> W* make(QWidget* parent, const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

SettingsDialog::SettingsDialog(const CoreState& core, QWidget* parent)
    : QDialog(parent), core_(core), model_(core) {
    // The dialog's object name selects its section of the language file.
    setObjectName(QStringLiteral("FrmConfigure"));
    setWindowTitle(QStringLiteral("Configuration parameters"));

    pages_ = make<QTabWidget>(this, "PageControl1");

    // Pages are made without a parent; addTab reparents each one to the tab widget.
    connectionPage_ = make<QWidget>(nullptr, "TabSheet1");
    directConnection_ = make<QRadioButton>(connectionPage_, "RadioButton1", QStringLiteral("Direct"));
    proxyConnection_ = make<QRadioButton>(connectionPage_, "RadioButton2", QStringLiteral("Proxy"));
    proxyServerLabel_ = make<QLabel>(connectionPage_, "LabeledEdit3Label");
    proxyServer_ = make<QLineEdit>(connectionPage_, "LabeledEdit3");
    proxyPortLabel_ = make<QLabel>(connectionPage_, "LabeledEdit4Label");
    proxyPort_ = make<QLineEdit>(connectionPage_, "LabeledEdit4");
    proxyServerLabel_->setBuddy(proxyServer_);
    proxyPortLabel_->setBuddy(proxyPort_);
    // Parentless layout; addLayout below hands it to the page's layout, which then owns it.
    auto* proxy = new QFormLayout;
    proxy->addRow(proxyServerLabel_, proxyServer_);
    proxy->addRow(proxyPortLabel_, proxyPort_);
    auto* net = new QVBoxLayout(connectionPage_);
    net->addWidget(directConnection_);
    net->addWidget(proxyConnection_);
    net->addLayout(proxy);
    net->addStretch();
    pages_->addTab(connectionPage_, QStringLiteral("Internet connection"));

    presetPage_ = make<QWidget>(nullptr, "TabSheet2");
    auto* languageLabel = make<QLabel>(presetPage_, "Label1", QStringLiteral("Language"));
    language_ = make<QComboBox>(presetPage_, "ComboBox1");
    languageLabel->setBuddy(language_);
    readIgnoredKeys_ =
        make<QCheckBox>(presetPage_, "chkbIgKeys", QStringLiteral("Reading ignored keys data"));
    auto* printGroup = make<QGroupBox>(presetPage_, "GroupBox1", QStringLiteral("Print title setting"));
    printCompany_ = make<QLineEdit>(printGroup, "Edit2");
    printAddress_ = make<QLineEdit>(printGroup, "Edit3");
    printContact_ = make<QLineEdit>(printGroup, "Edit4");
    auto* print = new QFormLayout(printGroup);
    print->addRow(make<QLabel>(printGroup, "Label2", QStringLiteral("Company")), printCompany_);
    print->addRow(make<QLabel>(printGroup, "Label3", QStringLiteral("Address")), printAddress_);
    print->addRow(make<QLabel>(printGroup, "Label4", QStringLiteral("Contact")), printContact_);
    autoIdentify_ = make<QCheckBox>(presetPage_, "chkIdentify", QStringLiteral("Auto identify"));
    autoUpdate_ = make<QCheckBox>(presetPage_, "CheckBox4", QStringLiteral("Auto check update"));
    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(language_, 1);
    auto* preset = new QVBoxLayout(presetPage_);
    preset->addLayout(languageRow);
    preset->addWidget(readIgnoredKeys_);
    preset->addWidget(printGroup);
    preset->addWidget(autoIdentify_);
    preset->addWidget(autoUpdate_);
    preset->addStretch();
    pages_->addTab(presetPage_, QStringLiteral("Preset"));

    searchPage_ = make<QWidget>(nullptr, "TabSheet3");
    auto* ignoreLabel = make<QLabel>(searchPage_, "Label5", QStringLiteral("Characters ignored in search"));
    ignoredChars_ = make<QLineEdit>(searchPage_, "Edit1");
    ignoreLabel->setBuddy(ignoredChars_);
    autoSearch_ = make<QCheckBox>(searchPage_, "CheckBox1", QStringLiteral("Automatic search"));
    brandLeftMatch_ = make<QCheckBox>(searchPage_, "CheckBox2", QStringLiteral("Brand search left match"));
    typeByPage_ = make<QCheckBox>(searchPage_, "CheckBox3", QStringLiteral("Type selected by page's name"));
    auto* search = new QVBoxLayout(searchPage_);
    search->addWidget(ignoreLabel);
    search->addWidget(ignoredChars_);
    search->addWidget(autoSearch_);
    search->addWidget(brandLeftMatch_);
    search->addWidget(typeByPage_);
    search->addStretch();
    pages_->addTab(searchPage_, QStringLiteral("Search Option"));

    okButton_ = make<QPushButton>(this, "Button1", QStringLiteral("Ok"));
    cancelButton_ = make<QPushButton>(this, "Button2", QStringLiteral("Cancel"));
    // As the default button, Enter pressed in a line edit clicks OK and so saves.
    okButton_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pages_);
    main->addLayout(buttons);
    // Initial size in pixels; Width and Height entries applied later by translateForm in
    // loadSettings can replace it.
    resize(460, 330);

    connect(directConnection_, &QRadioButton::toggled, this, &SettingsDialog::connectionChoiceChanged);
    connect(proxyConnection_, &QRadioButton::toggled, this, &SettingsDialog::connectionChoiceChanged);
    // OK goes through saveAndAccept; Cancel rejects without touching the model, so nothing is
    // saved.
    connect(okButton_, &QPushButton::clicked, this, &SettingsDialog::saveAndAccept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, once every control exists and the toggled connections are made.
    loadSettings();
}

void SettingsDialog::loadSettings() {
    // Translation runs first, so the combo box items and proxy labels set below replace whatever
    // the language file gave those components.
    translateForm(this, core_);
    model_.load();
    const ConfigureSettings& v = model_.values;

    language_->clear();
    for (const std::string& name : model_.languageNames)
        language_->addItem(toQString(name));
    // An index past the last language clears the selection. For example, with 3 names,
    // LangItemIndex 5 gives -1, and settingsFromControls then reports -1.
    language_->setCurrentIndex(v.LangItemIndex < language_->count() ? v.LangItemIndex : -1);

    proxyServerLabel_->setText(toQString(model_.proxyServerLabel));
    proxyPortLabel_->setText(toQString(model_.proxyPortLabel));
    // Both buttons are set, so exactly one is checked whatever the previous state was.
    directConnection_->setChecked(v.Direct);
    proxyConnection_->setChecked(!v.Direct);
    proxyServer_->setText(toQString(v.ProxySvr));
    proxyPort_->setText(toQString(v.ProxtPort));
    ignoredChars_->setText(toQString(v.IgnoreChars));
    autoSearch_->setChecked(v.AutoSearch);
    brandLeftMatch_->setChecked(v.BrandLeft);
    typeByPage_->setChecked(v.TypeByPage);
    autoUpdate_->setChecked(v.AutoUpdate);
    readIgnoredKeys_->setChecked(v.IgnoreKey);
    autoIdentify_->setChecked(v.AutoIdentify);
    printCompany_->setText(toQString(v.PrintCompany));
    printAddress_->setText(toQString(v.PrintAddress));
    printContact_->setText(toQString(v.PrintContact));
    // Sets the proxy fields from the chosen button directly instead of relying on a toggled signal
    // having fired.
    connectionChoiceChanged();
}

void SettingsDialog::showSearchPageOnly() {
    // Only the tab headers of the other pages are hidden and their widgets remain; the search page
    // is then selected explicitly.
    pages_->setTabVisible(pages_->indexOf(connectionPage_), false);
    pages_->setTabVisible(pages_->indexOf(presetPage_), false);
    pages_->setCurrentWidget(searchPage_);
}

void SettingsDialog::connectionChoiceChanged() {
    const bool proxy = proxyConnection_->isChecked();
    proxyServer_->setEnabled(proxy);
    proxyPort_->setEnabled(proxy);
}

// Reads every control fresh; an unselected language yields LangItemIndex -1.
ConfigureSettings SettingsDialog::settingsFromControls() const {
    ConfigureSettings v;
    v.Direct = directConnection_->isChecked();
    v.ProxySvr = proxyServer_->text().toStdString();
    v.ProxtPort = proxyPort_->text().toStdString();
    v.LangItemIndex = language_->currentIndex();
    v.IgnoreChars = ignoredChars_->text().toStdString();
    v.AutoSearch = autoSearch_->isChecked();
    v.BrandLeft = brandLeftMatch_->isChecked();
    v.TypeByPage = typeByPage_->isChecked();
    v.AutoUpdate = autoUpdate_->isChecked();
    v.IgnoreKey = readIgnoredKeys_->isChecked();
    v.AutoIdentify = autoIdentify_->isChecked();
    v.PrintCompany = printCompany_->text().toStdString();
    v.PrintAddress = printAddress_->text().toStdString();
    v.PrintContact = printContact_->text().toStdString();
    return v;
}

void SettingsDialog::saveAndAccept() {
    // The model's values are replaced as a whole by what the controls show.
    model_.values = settingsFromControls();
    // A file that cannot be written keeps its old settings; the dialog still closes with OK,
    // and the callers take the new values from the controls for this run.
    model_.save();
    accept();
}

} // namespace ir::core::forms

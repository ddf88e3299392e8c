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

    PageControl1 = make<QTabWidget>(this, "PageControl1");

    TabSheet1 = make<QWidget>(nullptr, "TabSheet1");
    RadioButton1 = make<QRadioButton>(TabSheet1, "RadioButton1", QStringLiteral("Direct"));
    RadioButton2 = make<QRadioButton>(TabSheet1, "RadioButton2", QStringLiteral("Proxy"));
    LabeledEdit3Label = make<QLabel>(TabSheet1, "LabeledEdit3Label");
    LabeledEdit3 = make<QLineEdit>(TabSheet1, "LabeledEdit3");
    LabeledEdit4Label = make<QLabel>(TabSheet1, "LabeledEdit4Label");
    LabeledEdit4 = make<QLineEdit>(TabSheet1, "LabeledEdit4");
    LabeledEdit3Label->setBuddy(LabeledEdit3);
    LabeledEdit4Label->setBuddy(LabeledEdit4);
    auto* proxy = new QFormLayout;
    proxy->addRow(LabeledEdit3Label, LabeledEdit3);
    proxy->addRow(LabeledEdit4Label, LabeledEdit4);
    auto* net = new QVBoxLayout(TabSheet1);
    net->addWidget(RadioButton1);
    net->addWidget(RadioButton2);
    net->addLayout(proxy);
    net->addStretch();
    PageControl1->addTab(TabSheet1, QStringLiteral("Internet connection"));

    TabSheet2 = make<QWidget>(nullptr, "TabSheet2");
    auto* languageLabel = make<QLabel>(TabSheet2, "Label1", QStringLiteral("Language"));
    ComboBox1 = make<QComboBox>(TabSheet2, "ComboBox1");
    languageLabel->setBuddy(ComboBox1);
    chkbIgKeys = make<QCheckBox>(TabSheet2, "chkbIgKeys", QStringLiteral("Reading ignored keys data"));
    auto* printGroup = make<QGroupBox>(TabSheet2, "GroupBox1", QStringLiteral("Print title setting"));
    Edit2 = make<QLineEdit>(printGroup, "Edit2");
    Edit3 = make<QLineEdit>(printGroup, "Edit3");
    Edit4 = make<QLineEdit>(printGroup, "Edit4");
    auto* print = new QFormLayout(printGroup);
    print->addRow(make<QLabel>(printGroup, "Label2", QStringLiteral("Company")), Edit2);
    print->addRow(make<QLabel>(printGroup, "Label3", QStringLiteral("Address")), Edit3);
    print->addRow(make<QLabel>(printGroup, "Label4", QStringLiteral("Contact")), Edit4);
    chkIdentify = make<QCheckBox>(TabSheet2, "chkIdentify", QStringLiteral("Auto identify"));
    CheckBox4 = make<QCheckBox>(TabSheet2, "CheckBox4", QStringLiteral("Auto check update"));
    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(ComboBox1, 1);
    auto* preset = new QVBoxLayout(TabSheet2);
    preset->addLayout(languageRow);
    preset->addWidget(chkbIgKeys);
    preset->addWidget(printGroup);
    preset->addWidget(chkIdentify);
    preset->addWidget(CheckBox4);
    preset->addStretch();
    PageControl1->addTab(TabSheet2, QStringLiteral("Preset"));

    TabSheet3 = make<QWidget>(nullptr, "TabSheet3");
    auto* ignoreLabel = make<QLabel>(TabSheet3, "Label5", QStringLiteral("Characters ignored in search"));
    Edit1 = make<QLineEdit>(TabSheet3, "Edit1");
    ignoreLabel->setBuddy(Edit1);
    CheckBox1 = make<QCheckBox>(TabSheet3, "CheckBox1", QStringLiteral("Automatic search"));
    CheckBox2 = make<QCheckBox>(TabSheet3, "CheckBox2", QStringLiteral("Brand search left match"));
    CheckBox3 = make<QCheckBox>(TabSheet3, "CheckBox3", QStringLiteral("Type selected by page's name"));
    auto* search = new QVBoxLayout(TabSheet3);
    search->addWidget(ignoreLabel);
    search->addWidget(Edit1);
    search->addWidget(CheckBox1);
    search->addWidget(CheckBox2);
    search->addWidget(CheckBox3);
    search->addStretch();
    PageControl1->addTab(TabSheet3, QStringLiteral("Search Option"));

    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Ok"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Cancel"));
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(PageControl1);
    main->addLayout(buttons);
    resize(460, 330);

    connect(RadioButton1, &QRadioButton::toggled, this, &SettingsDialog::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::toggled, this, &SettingsDialog::RadioButton1Click);
    connect(Button1, &QPushButton::clicked, this, &SettingsDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void SettingsDialog::FormCreate() {
    TranslateForm(this, core_);
    model_.load();
    const ConfigureSettings& v = model_.values;

    ComboBox1->clear();
    for (const std::string& name : model_.languageNames)
        ComboBox1->addItem(ToQString(name));
    ComboBox1->setCurrentIndex(v.LangItemIndex < ComboBox1->count() ? v.LangItemIndex : -1);

    LabeledEdit3Label->setText(ToQString(model_.proxyServerLabel));
    LabeledEdit4Label->setText(ToQString(model_.proxyPortLabel));
    RadioButton1->setChecked(v.Direct);
    RadioButton2->setChecked(!v.Direct);
    LabeledEdit3->setText(ToQString(v.ProxySvr));
    LabeledEdit4->setText(ToQString(v.ProxtPort));
    Edit1->setText(ToQString(v.IgnoreChars));
    CheckBox1->setChecked(v.AutoSearch);
    CheckBox2->setChecked(v.BrandLeft);
    CheckBox3->setChecked(v.TypeByPage);
    CheckBox4->setChecked(v.AutoUpdate);
    chkbIgKeys->setChecked(v.IgnoreKey);
    chkIdentify->setChecked(v.AutoIdentify);
    Edit2->setText(ToQString(v.PrintCompany));
    Edit3->setText(ToQString(v.PrintAddress));
    Edit4->setText(ToQString(v.PrintContact));
    RadioButton1Click();
}

void SettingsDialog::RadioButton1Click() {
    const bool proxy = RadioButton2->isChecked();
    LabeledEdit3->setEnabled(proxy);
    LabeledEdit4->setEnabled(proxy);
}

ConfigureSettings SettingsDialog::settingsFromControls() const {
    ConfigureSettings v;
    v.Direct = RadioButton1->isChecked();
    v.ProxySvr = LabeledEdit3->text().toStdString();
    v.ProxtPort = LabeledEdit4->text().toStdString();
    v.LangItemIndex = ComboBox1->currentIndex();
    v.IgnoreChars = Edit1->text().toStdString();
    v.AutoSearch = CheckBox1->isChecked();
    v.BrandLeft = CheckBox2->isChecked();
    v.TypeByPage = CheckBox3->isChecked();
    v.AutoUpdate = CheckBox4->isChecked();
    v.IgnoreKey = chkbIgKeys->isChecked();
    v.AutoIdentify = chkIdentify->isChecked();
    v.PrintCompany = Edit2->text().toStdString();
    v.PrintAddress = Edit3->text().toStdString();
    v.PrintContact = Edit4->text().toStdString();
    return v;
}

void SettingsDialog::Button1Click() {
    model_.values = settingsFromControls();
    // A file that cannot be written keeps its old settings; the dialog still closes with OK,
    // and the callers take the new values from the controls for this run.
    model_.save();
    accept();
}

} // namespace ir::core::forms

/*
 * Builds the modal dialog that asks for the device type, brand and model a code set is stored
 * under. Pressing OK runs CheckRemoteInfo; a refusal shows a warning and keeps the dialog open.
 * editRemoteInfo fills the fields, runs the dialog through a UserPrompts and copies the texts back
 * only when the dialog is accepted. The widgets' object names matter because translateForm finds
 * components by name.
 */
#include "core/forms/BrandInputDialog.h"

#include "core/LanguageTexts.h"
#include "core/RemoteInfoCheck.h"
#include "core/TextIds.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/MessageBoxes.h"
#include "core/forms/TypedLengthLimit.h"
#include "core/forms/UserPrompts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace ir::core::forms {

BrandInputDialog::BrandInputDialog(const CoreState& core, QWidget* parent) : QDialog(parent), core_(core) {
    setObjectName(QStringLiteral("frmInputBrand"));
    setWindowTitle(QStringLiteral("Remote control Info."));

    auto* group = new QGroupBox(QStringLiteral("Input your remote control infomation"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto edit = [group](const char* name) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        // The limit applies to typing. setValues goes through setTextWithTypedLimit rather than
        // plain setText.
        e->setMaxLength(kRemoteInfoMaxLength);
        return e;
    };
    auto label = [group](const char* name, const char* text, QLineEdit* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text), group);
        l->setObjectName(QLatin1String(name));
        // The buddy ties each label to its edit.
        l->setBuddy(buddy);
        return l;
    };
    deviceEdit_ = edit("iptcmbDev");
    brandEdit_ = edit("iptedtBrand");
    modelEdit_ = edit("iptedtModel");
    auto* fields = new QFormLayout(group);
    fields->addRow(label("Label1", "Remote control device", deviceEdit_), deviceEdit_);
    fields->addRow(label("Label2", "Remote control brand", brandEdit_), brandEdit_);
    fields->addRow(label("Label3", "Remote control model", modelEdit_), modelEdit_);

    okButton_ = new QPushButton(QStringLiteral("&Ok"), this);
    okButton_->setObjectName(QStringLiteral("btnOk"));
    // As the default button, Enter also goes through acceptIfFilled.
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(buttons);

    // OK is not wired straight to accept, so every acceptance passes the check.
    connect(okButton_, &QPushButton::clicked, this, &BrandInputDialog::acceptIfFilled);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, once every component exists under its object name.
    translateForm(this, core_);
}

void BrandInputDialog::acceptIfFilled() {
    // Zero means accepted. Any other value is a message id that GetLangMessage turns into the
    // warning text.
    const std::int32_t refusal =
        CheckRemoteInfo(deviceEdit_->text().toStdString(), brandEdit_->text().toStdString(),
                        modelEdit_->text().toStdString());
    if (refusal != 0) {
        const std::string text = GetLangMessage(core_, refusal);
        const std::string caption = GetLangMessage(core_, core::msg::kNoticeCaption);
        // Without prompts set, the warning is the dialog's own box, parented to the dialog.
        if (prompts_ != nullptr)
            prompts_->tell(text, caption, MessageKind::Warning);
        else
            warningBox(this, QString::fromStdString(caption), QString::fromStdString(text));
        return;
    }
    accept();
}

void BrandInputDialog::setValues(const std::string& device, const std::string& brand,
                                 const std::string& model) {
    setTextWithTypedLimit(*deviceEdit_, QString::fromStdString(device), kRemoteInfoMaxLength);
    setTextWithTypedLimit(*brandEdit_, QString::fromStdString(brand), kRemoteInfoMaxLength);
    setTextWithTypedLimit(*modelEdit_, QString::fromStdString(model), kRemoteInfoMaxLength);
}

std::string BrandInputDialog::device() const {
    return deviceEdit_->text().toStdString();
}

std::string BrandInputDialog::brand() const {
    return brandEdit_->text().toStdString();
}

std::string BrandInputDialog::model() const {
    return modelEdit_->text().toStdString();
}

bool editRemoteInfo(const CoreState& core, std::string& device, std::string& brand, std::string& model) {
    // The prompts have no parent window.
    BoxPrompts prompts(core, nullptr);
    return editRemoteInfo(core, device, brand, model, prompts);
}

bool editRemoteInfo(const CoreState& core, std::string& device, std::string& brand, std::string& model,
                    UserPrompts& prompts) {
    // Its refusals stay boxes of its own, over the dialog.
    BrandInputDialog dialog(core);
    // Filled before the run, so a cancelled dialog changes nothing.
    dialog.setValues(device, brand, model);
    if (!prompts.runDialog(dialog)) return false;
    // The outputs are written only after acceptance, as the edits hold them.
    device = dialog.device();
    brand = dialog.brand();
    model = dialog.model();
    return true;
}

} // namespace ir::core::forms

/*
 * Builds the key-code search panel on the parts shared by CodeSearchPanel: a code, brand and model
 * reference block, "Assign Code" and the "Find same key code" box, to the left of the key picture.
 * "Assign Code" takes the chooser's current row from the reference source into KeyCodeSearchModel
 * and shows its code, brand and model. Presses in the picture, the box and double clicks mark
 * keys. After each model change, showModel renews the list, the picture and the buttons, and the
 * box is set through tickQuietly so its signal does not answer back to the model.
 */
#include "library/forms/KeyCodeSearchPanel.h"

#include "core/forms/FormTranslator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ir::library::forms {

KeyCodeSearchPanel::KeyCodeSearchPanel(SearchPanelContext context, QWidget* parent)
    : CodeSearchPanel(std::move(context), parent), model_(context_.data) {
    // buildCommon runs only now that model_ exists, as the shared parts are made from the
    // subclass's model.
    buildCommon("frmKeySearch");
    model_.picture().setShowRushing(false);
    picture_->setToolTip(tr("Double click to  checked or unchecked"));
    codeCaption_ = new QLabel(tr("Code"), this);
    codeCaption_->setObjectName("Label3");
    brandCaption_ = new QLabel(tr("Brand"), this);
    brandCaption_->setObjectName("Label4");
    modelCaption_ = new QLabel(tr("Model"), this);
    modelCaption_->setObjectName("Label5");
    code_ = new QLabel(this);
    code_->setObjectName("labCode");
    brand_ = new QLabel(this);
    brand_->setObjectName("labBrand");
    modelName_ = new QLabel(this);
    modelName_->setObjectName("labModel");
    mark_ = new QCheckBox(tr("Find same key code"), this);
    mark_->setObjectName("CheckBox1");
    assign_ = new QPushButton(tr("Assign Code"), this);
    assign_->setObjectName("BitBtn1");
    assign_->setLayoutDirection(Qt::RightToLeft); // the glyph on the right

    auto* reference = new QGridLayout;
    reference->addWidget(codeCaption_, 0, 0);
    reference->addWidget(code_, 0, 1);
    reference->addWidget(brandCaption_, 1, 0);
    reference->addWidget(brand_, 1, 1);
    reference->addWidget(modelCaption_, 2, 0);
    reference->addWidget(modelName_, 2, 1);
    reference->setColumnStretch(1, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(reference);
    left->addWidget(assign_);
    left->addWidget(mark_);
    layOut(left);

    connect(assign_, &QPushButton::clicked, this, &KeyCodeSearchPanel::assignCode);
    connect(mark_, &QCheckBox::clicked, this, &KeyCodeSearchPanel::markClicked);
    connect(picture_, &KeyPictureWidget::keyPressed, this, &KeyCodeSearchPanel::pressKey);
    connect(picture_, &KeyPictureWidget::pictureDoubleClicked, this, &KeyCodeSearchPanel::doubleClicked);
    core::forms::translateForm(this, context_.core);
    updateActions();
}

void KeyCodeSearchPanel::refreshList() {
    model_.refreshCandidates();
    showModel();
}

void KeyCodeSearchPanel::setReferenceSource(ReferenceSource source) {
    reference_ = std::move(source);
    updateActions();
}

void KeyCodeSearchPanel::assignCode() {
    // The box is unticked before any new reference is taken.
    tickQuietly(mark_, false);
    const std::optional<SearchReference> reference = reference_ ? reference_() : std::nullopt;
    // Without a reference source, without a current row in the chooser, or with the model refusing
    // the reference, the shown reference stays as it was and only the buttons are updated.
    if (!reference || !model_.assign(*reference)) {
        updateActions();
        return;
    }
    code_->setText(QString::fromStdString(model_.codeText()));
    brand_->setText(QString::fromStdString(model_.brandText()));
    modelName_->setText(QString::fromStdString(model_.modelText()));
    showModel();
}

void KeyCodeSearchPanel::markClicked(bool checked) {
    if (!model_.markActive(checked)) {
        // If the model refuses the mark, the box goes back to showing whether the active key is
        // checked in the picture.
        tickQuietly(mark_, model_.picture().keyChecked(model_.picture().active()));
        return;
    }
    showModel();
}

void KeyCodeSearchPanel::pressKey(int index) {
    // The box follows the value pressKey returns for the pressed key.
    tickQuietly(mark_, model_.pressKey(index));
    updateActions();
}

void KeyCodeSearchPanel::doubleClicked() {
    const std::optional<bool> marked = model_.toggleActive();
    // When the model has no key to toggle, nothing changes.
    if (!marked) return;
    tickQuietly(mark_, *marked);
    showModel();
}

void KeyCodeSearchPanel::updateActions() {
    // Enabled while the chooser's list has a row to take.
    assign_->setEnabled(reference_ && reference_().has_value());
    mark_->setEnabled(model_.canMark());
    apply_->setEnabled(model_.canApplyScope());
}

} // namespace ir::library::forms

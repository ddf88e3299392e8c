/*
 * Provides the shared base for the code-search panels. buildCommon makes the key picture, the
 * result list, the count labels and the Apply scope button, and builds the model's keys once from
 * the picture's width. A subclass then passes its own controls to layOut. New candidates given to
 * setCandidates only mark a refresh as pending; the list is rebuilt at the next show the
 * application itself makes. showResults and showSelection redraw from model() with filling_ set,
 * and applyScope hands the model's scope to the applyScope_ callback.
 */
#include "library/forms/CodeSearchPanel.h"

#include "core/LanguageTexts.h"
#include "core/forms/UserPrompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ir::library::forms {

CodeSearchPanel::CodeSearchPanel(SearchPanelContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {}

void CodeSearchPanel::buildCommon(const char* objectName) {
    setObjectName(objectName);
    picture_ = new KeyPictureWidget(model().picture(), this);
    picture_->setObjectName("IrFlashPicture1");
    // The default background and button images are loaded before the keys are built, because
    // buildKeys takes the background's width.
    picture_->loadPictures(context_.core.appFile("data\\backdefault.png"),
                           context_.core.appFile("data\\defaultbtn.png"));
    // The keys sit on the background's width; keys are made once, the panel changes only codes.
    model().buildKeys(picture_->backgroundWidth());
    picture_->modelChanged();
    list_ = new QListWidget(this);
    list_->setObjectName("ListBox1");
    listLabel_ = new QLabel(tr("Current Code Group List:"), this);
    listLabel_->setObjectName("labCodeList");
    countLabel_ = new QLabel(tr("Current Code Count:"), this);
    countLabel_->setObjectName("Label6");
    count_ = new QLabel("0", this);
    count_->setObjectName("labCurrCounts");
    apply_ = new QPushButton(tr("Apply scope"), this);
    apply_->setObjectName("BitBtn15");
    apply_->setEnabled(false);
    // Starts disabled; showResults enables the button whenever the model allows a scope to be
    // applied.
    connect(apply_, &QPushButton::clicked, this, &CodeSearchPanel::applyScope);
}

void CodeSearchPanel::showModel() {
    showResults();
    picture_->modelChanged();
    updateActions();
}

void CodeSearchPanel::tickQuietly(QAbstractButton* box, bool ticked) {
    // Signals from the box are blocked until the function returns, so ticking it from code runs no
    // toggled or clicked handlers.
    const QSignalBlocker quiet(box);
    box->setChecked(ticked);
}

void CodeSearchPanel::layOut(QVBoxLayout* controls) {
    controls->addWidget(listLabel_);
    controls->addWidget(list_, 1);
    controls->addLayout(row(countLabel_, count_, 0, 1));
    controls->addWidget(apply_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(controls, 1);
    layout->addWidget(picture_, 0, Qt::AlignTop);
}

QHBoxLayout* CodeSearchPanel::row(QWidget* left, QWidget* right, int leftStretch, int rightStretch) {
    // The layout has no parent; the caller's addLayout takes ownership.
    auto* r = new QHBoxLayout;
    r->addWidget(left, leftStretch);
    r->addWidget(right, rightStretch);
    return r;
}

void CodeSearchPanel::setCandidates(SearchSource source, SearchCandidates candidates) {
    model().setCandidates(source, std::move(candidates));
    // The list is not rebuilt yet; showEvent refreshes it when the panel is shown.
    candidatesPending_ = true;
}

void CodeSearchPanel::refreshCandidates() {
    candidatesPending_ = false;
    refreshList();
}

void CodeSearchPanel::applyScope() {
    if (!model().canApplyScope()) return;
    // Nothing is sent when no callback is set or the model refuses the scope.
    if (applyScope_) applyScope_(model().scope());
}

void CodeSearchPanel::showResults() {
    // filling_ stays set while the list is cleared, refilled and reselected, so the list signals
    // raised meanwhile can be recognised.
    filling_ = true;
    list_->clear();
    for (const ResultLine& line : model().results())
        list_->addItem(QString::fromStdString(line.text));
    list_->setCurrentRow(model().selectedLine());
    count_->setText(QString::fromStdString(model().countText()));
    apply_->setEnabled(model().canApplyScope());
    filling_ = false;
}

void CodeSearchPanel::showSelection() {
    filling_ = true;
    list_->setCurrentRow(model().selectedLine());
    filling_ = false;
}

void CodeSearchPanel::message(const std::string& text, const std::string& caption) {
    context_.prompts.tell(text, caption, core::forms::MessageKind::Information);
}

std::string CodeSearchPanel::text(std::int32_t n) const {
    return core::GetLangMessage(context_.core, n);
}

void CodeSearchPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows coming from the window system, such as restoring a minimised window, neither refresh
    // the candidates nor call codeListShown.
    if (event->spontaneous()) return;
    if (candidatesPending_) refreshCandidates();
    codeListShown();
}

} // namespace ir::library::forms

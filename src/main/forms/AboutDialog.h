#pragma once
// The about box: the about picture, under it the program version, data date and code set count,
// the maker's line, web address and e-mail address of config.ini [About], and an OK button.
#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "core/forms/UserPrompts.h"

#include <QDialog>

class QLabel;

namespace ir::main::forms {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    AboutDialog(const core::CoreState& core, const core::FactoryDb& factory, QWidget* parent = nullptr);

    bool pictureShown() const { return pictureShown_; }
    // The web and e-mail links open through the program's prompts, or through prompts when set.
    void setPrompts(core::forms::UserPrompts& prompts) { prompts_ = &prompts; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* pictureLabel_;
    QLabel* versionCaption_;
    QLabel* dataCaption_;
    QLabel* makerCaption_;
    QLabel* versionValue_;
    QLabel* dataValue_;
    QLabel* webLink_;
    QLabel* emailLink_;

    core::forms::BoxPrompts ownPrompts_;
    core::forms::UserPrompts* prompts_ = &ownPrompts_;
    void layOut();
    bool pictureShown_ = false;
};

} // namespace ir::main::forms

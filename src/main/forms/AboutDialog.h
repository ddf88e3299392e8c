#pragma once
// The about box: the about picture, under it the program version, data date and code set count,
// the maker's line, web address and e-mail address of config.ini [About], and an OK button.
#include "core/CoreState.h"
#include "core/FactoryDb.h"

#include <QDialog>

class QLabel;

namespace ir::main::forms {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    AboutDialog(const core::CoreState& core, const core::FactoryDb& factory, QWidget* parent = nullptr);

    QLabel* pictureLabel;
    QLabel* versionCaption;
    QLabel* dataCaption;
    QLabel* makerCaption;
    QLabel* versionValue;
    QLabel* dataValue;
    QLabel* webLink;
    QLabel* emailLink;

    bool pictureShown() const { return pictureShown_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layOut();
    bool pictureShown_ = false;
};

} // namespace ir::main::forms

#pragma once
// The start-up splash: borderless, centred, showing help\images\Start.JPG of the program folder
// at the picture's size, or staying at its design size with an empty image.

#include "core/CoreState.h"

#include <QWidget>

class QLabel;

namespace ir::core::forms {

class SplashWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SplashWindow(const CoreState& core, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* pictureLabel_; // fills the form, picture stretched to it

    const CoreState& core_;
    void showPicture();
};

} // namespace ir::core::forms

#pragma once
// The web login dialog: user name and password, "Remember me" and a link to the registration
// page. OK (1) means the run is now logged in; the work is WebLoginModel's. Its message boxes go
// through the core's message reporter.

#include "core/MessageReporter.h"
#include "core/forms/UserPrompts.h"
#include "web/WebLoginModel.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ir::web::forms {

class WebLoginDialog : public QDialog {
    Q_OBJECT
  public:
    // Logs in to web's service; its core settings translate the dialog.
    WebLoginDialog(WebState& web, const ir::core::MessageReporter& reporter, QWidget* parent = nullptr);

    // The registration page opens through the program's prompts, or through prompts when set.
    void setPrompts(ir::core::forms::UserPrompts& prompts) { prompts_ = &prompts; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QGroupBox* loginGroup_; // "Login"
    QLabel* userNameLabel_; // "Username"
    QLineEdit* userNameEdit_;
    QLabel* passwordLabel_; // "Password"
    QLineEdit* passwordEdit_;
    QCheckBox* rememberMe_; // "Remember me"
    QLabel* registerLink_;  // "Register new", opens the registration page in the web browser
    QPushButton* okButton_;
    QPushButton* cancelButton_;

    WebState& web_;
    const ir::core::CoreState& core_;
    const ir::core::MessageReporter& reporter_;
    ir::core::forms::BoxPrompts ownPrompts_;
    ir::core::forms::UserPrompts* prompts_ = &ownPrompts_;
    WebLoginModel model_;
    void showRemembered();
    void logIn();
    void openRegistrationPage();
};

} // namespace ir::web::forms

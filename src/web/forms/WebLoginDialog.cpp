/*
 * Builds the login window in the constructor and hands the work to WebLoginModel. Each time the
 * dialog is shown it reloads the remembered state. OK runs logIn, which checks the input, logs in
 * under a wait message and closes as Accepted only on success. A left click on the register label
 * opens the registration address through prompts_. Input problems and login errors go to the
 * message reporter and leave the dialog open.
 */
#include "web/forms/WebLoginDialog.h"

#include "core/MessageReporter.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/WaitDialog.h"
#include "web/WebLoginModel.h"
#include "web/WebRequests.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace ir::web::forms {

WebLoginDialog::WebLoginDialog(WebState& web, const ir::core::MessageReporter& reporter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      web_(web), core_(web.core()), reporter_(reporter), ownPrompts_(web.core(), this), model_(web) {
    setObjectName("frmInputWebInfo");
    setWindowTitle("IR Code Library");

    loginGroup_ = new QGroupBox("Login", this);
    loginGroup_->setObjectName("GroupBox1");
    userNameLabel_ = new QLabel("Username", loginGroup_);
    userNameLabel_->setObjectName("Label1");
    userNameEdit_ = new QLineEdit(loginGroup_);
    userNameEdit_->setObjectName("edtUserName");
    userNameEdit_->setMaxLength(WebLoginModel::kMaxFieldChars);
    passwordLabel_ = new QLabel("Password", loginGroup_);
    passwordLabel_->setObjectName("Label2");
    passwordEdit_ = new QLineEdit(loginGroup_);
    passwordEdit_->setObjectName("edtPasswd");
    passwordEdit_->setMaxLength(WebLoginModel::kMaxFieldChars);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    rememberMe_ = new QCheckBox("Remember me", loginGroup_);
    rememberMe_->setObjectName("CheckBox1");
    registerLink_ = new QLabel("Register new", loginGroup_);
    registerLink_->setObjectName("Label3");
    registerLink_->setCursor(Qt::PointingHandCursor);
    registerLink_->setStyleSheet("color: blue; text-decoration: underline;");
    // A label has no click signal, so its events are filtered through this dialog, where
    // eventFilter turns a left-button release into opening the registration page.
    registerLink_->installEventFilter(this);
    auto* grid = new QGridLayout(loginGroup_);
    grid->addWidget(userNameLabel_, 0, 0);
    grid->addWidget(userNameEdit_, 0, 1);
    grid->addWidget(passwordLabel_, 1, 0);
    grid->addWidget(passwordEdit_, 1, 1);
    grid->addWidget(rememberMe_, 2, 1);
    grid->addWidget(registerLink_, 3, 1, Qt::AlignRight);

    okButton_ = new QPushButton("&Ok", this);
    okButton_->setObjectName("btnOk");
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton("&Cancel", this);
    cancelButton_->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(loginGroup_);
    layout->addLayout(buttons);
    // With a fixed size constraint the dialog takes the layout's size hint and cannot be resized,
    // in line with the fixed-size window hint above.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(okButton_, &QPushButton::clicked, this, &WebLoginDialog::logIn);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    ir::core::forms::translateForm(this, core_);
}

void WebLoginDialog::showEvent(QShowEvent* event) {
    // The base handler runs first; showRemembered then refills the fields on every show, so a
    // reopened dialog reflects what the model has stored since.
    QDialog::showEvent(event);
    showRemembered();
}

void WebLoginDialog::showRemembered() {
    const WebLoginModel::Remembered remembered = model_.LoadRemembered();
    rememberMe_->setChecked(remembered.Remember);
    // The name is filled only when remembering is on; otherwise the field keeps whatever text it
    // already held.
    if (remembered.Remember) userNameEdit_->setText(QString::fromStdString(remembered.UserName));
}

bool WebLoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == registerLink_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openRegistrationPage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void WebLoginDialog::openRegistrationPage() {
    // prompts_ is the dialog's own BoxPrompts unless setPrompts pointed it elsewhere; the address
    // comes from the web state.
    prompts_->openAddress(RegisterAddress(web_));
}

void WebLoginDialog::logIn() {
    const std::string user = userNameEdit_->text().toStdString();
    std::string password = passwordEdit_->text().toStdString();
    if (const auto problem = model_.CheckInput(user, password)) {
        reporter_.show(problem->Text, problem->Caption);
        return;
    }
    // The wait message goes up before the blocking Login call and comes down after it on both
    // outcomes, before any error box appears.
    ir::core::forms::showWaitMessage(model_.WaitText());
    std::string errorText;
    const bool logged = model_.Login(user, password, rememberMe_->isChecked(), errorText);
    // Zeroes the bytes of this local copy once Login has used them; the edit itself still holds
    // the text until it is cleared on success.
    std::fill(password.begin(), password.end(), '\0');
    ir::core::forms::hideWaitMessage();
    if (!logged) {
        reporter_.show(errorText, "Error");
        return;
    }
    passwordEdit_->clear();
    done(QDialog::Accepted);
}

} // namespace ir::web::forms

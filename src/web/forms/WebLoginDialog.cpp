#include "web/forms/WebLoginDialog.h"

#include "core/MessageReporter.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/WaitDialog.h"
#include "web/WebLoginModel.h"
#include "web/WebRequests.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ir::web::forms {

WebLoginDialog::WebLoginDialog(WebState& web, const ir::core::MessageReporter& reporter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      web_(web), core_(web.core()), reporter_(reporter), model_(web) {
    setObjectName("frmInputWebInfo");
    setWindowTitle("IR Code Library");

    loginGroup = new QGroupBox("Login", this);
    loginGroup->setObjectName("GroupBox1");
    userNameLabel = new QLabel("Username", loginGroup);
    userNameLabel->setObjectName("Label1");
    userNameEdit = new QLineEdit(loginGroup);
    userNameEdit->setObjectName("edtUserName");
    userNameEdit->setMaxLength(WebLoginModel::kMaxFieldChars);
    passwordLabel = new QLabel("Password", loginGroup);
    passwordLabel->setObjectName("Label2");
    passwordEdit = new QLineEdit(loginGroup);
    passwordEdit->setObjectName("edtPasswd");
    passwordEdit->setMaxLength(WebLoginModel::kMaxFieldChars);
    passwordEdit->setEchoMode(QLineEdit::Password);
    rememberMe = new QCheckBox("Remember me", loginGroup);
    rememberMe->setObjectName("CheckBox1");
    registerLink = new QLabel("Register new", loginGroup);
    registerLink->setObjectName("Label3");
    registerLink->setCursor(Qt::PointingHandCursor);
    registerLink->setStyleSheet("color: blue; text-decoration: underline;");
    registerLink->installEventFilter(this);
    auto* grid = new QGridLayout(loginGroup);
    grid->addWidget(userNameLabel, 0, 0);
    grid->addWidget(userNameEdit, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(passwordEdit, 1, 1);
    grid->addWidget(rememberMe, 2, 1);
    grid->addWidget(registerLink, 3, 1, Qt::AlignRight);

    okButton = new QPushButton("&Ok", this);
    okButton->setObjectName("btnOk");
    okButton->setDefault(true);
    cancelButton = new QPushButton("&Cancel", this);
    cancelButton->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(loginGroup);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(okButton, &QPushButton::clicked, this, &WebLoginDialog::logIn);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    ir::core::forms::translateForm(this, core_);
}

void WebLoginDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    showRemembered();
}

void WebLoginDialog::showRemembered() {
    const WebLoginModel::Remembered remembered = model_.LoadRemembered();
    rememberMe->setChecked(remembered.Remember);
    if (remembered.Remember) userNameEdit->setText(QString::fromStdString(remembered.UserName));
}

bool WebLoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == registerLink && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openRegistrationPage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void WebLoginDialog::openRegistrationPage() {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(RegisterAddress(web_))));
}

void WebLoginDialog::logIn() {
    const std::string user = userNameEdit->text().toStdString();
    std::string password = passwordEdit->text().toStdString();
    if (const auto problem = model_.CheckInput(user, password)) {
        reporter_.show(problem->Text, problem->Caption);
        return;
    }
    ir::core::forms::showWaitMessage(model_.WaitText());
    std::string errorText;
    const bool logged = model_.Login(user, password, rememberMe->isChecked(), errorText);
    std::fill(password.begin(), password.end(), '\0');
    ir::core::forms::hideWaitMessage();
    if (!logged) {
        reporter_.show(errorText, "Error");
        return;
    }
    passwordEdit->clear();
    done(QDialog::Accepted);
}

} // namespace ir::web::forms

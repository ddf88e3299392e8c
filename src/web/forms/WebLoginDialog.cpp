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

    GroupBox1 = new QGroupBox("Login", this);
    GroupBox1->setObjectName("GroupBox1");
    Label1 = new QLabel("Username", GroupBox1);
    Label1->setObjectName("Label1");
    edtUserName = new QLineEdit(GroupBox1);
    edtUserName->setObjectName("edtUserName");
    edtUserName->setMaxLength(WebLoginModel::kMaxFieldChars);
    Label2 = new QLabel("Password", GroupBox1);
    Label2->setObjectName("Label2");
    edtPasswd = new QLineEdit(GroupBox1);
    edtPasswd->setObjectName("edtPasswd");
    edtPasswd->setMaxLength(WebLoginModel::kMaxFieldChars);
    edtPasswd->setEchoMode(QLineEdit::Password);
    CheckBox1 = new QCheckBox("Remember me", GroupBox1);
    CheckBox1->setObjectName("CheckBox1");
    Label3 = new QLabel("Register new", GroupBox1);
    Label3->setObjectName("Label3");
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setStyleSheet("color: blue; text-decoration: underline;");
    Label3->installEventFilter(this);
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edtUserName, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edtPasswd, 1, 1);
    grid->addWidget(CheckBox1, 2, 1);
    grid->addWidget(Label3, 3, 1, Qt::AlignRight);

    btnOk = new QPushButton("&Ok", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("&Cancel", this);
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &WebLoginDialog::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    ir::core::forms::translateForm(this, core_);
}

void WebLoginDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void WebLoginDialog::FormShow() {
    const WebLoginModel::Remembered remembered = model_.LoadRemembered();
    CheckBox1->setChecked(remembered.Remember);
    if (remembered.Remember) edtUserName->setText(QString::fromStdString(remembered.UserName));
}

bool WebLoginDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label3Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void WebLoginDialog::Label3Click() {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(RegisterAddress(web_))));
}

void WebLoginDialog::btnOkClick() {
    const std::string user = edtUserName->text().toStdString();
    std::string password = edtPasswd->text().toStdString();
    if (const auto problem = model_.CheckInput(user, password)) {
        reporter_.show(problem->Text, problem->Caption);
        return;
    }
    ir::core::forms::showWaitMessage(model_.WaitText());
    std::string errorText;
    const bool logged = model_.Login(user, password, CheckBox1->isChecked(), errorText);
    std::fill(password.begin(), password.end(), '\0');
    ir::core::forms::hideWaitMessage();
    if (!logged) {
        reporter_.show(errorText, "Error");
        return;
    }
    edtPasswd->clear();
    done(QDialog::Accepted);
}

} // namespace ir::web::forms

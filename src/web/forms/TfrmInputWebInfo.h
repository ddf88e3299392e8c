#pragma once
// The web login dialog: user name and password, "Remember me" and a link to the registration
// page. OK (1) means the run is now logged in; the work is WebLoginModel's.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ir::web::forms {

class TfrmInputWebInfo : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmInputWebInfo(QWidget* parent = nullptr);

    QGroupBox* GroupBox1; // "Login"
    QLabel* Label1;       // "Username"
    QLineEdit* edtUserName;
    QLabel* Label2; // "Password"
    QLineEdit* edtPasswd;
    QCheckBox* CheckBox1; // "Remember me"
    QLabel* Label3;       // "Register new", opens the registration page in the web browser
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The box the last failed attempt showed, for callers and tests: (caption, text).
    QString lastMessageCaption() const { return lastCaption_; }
    QString lastMessageText() const { return lastText_; }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormShow();
    void btnOkClick();
    void Label3Click();
    void showMessage(const QString& caption, const QString& text, bool error);

    QString lastCaption_;
    QString lastText_;
};

} // namespace ir::web::forms

#pragma once
// The wait window "Infomation": a small stay-on-top window with one line of text that long
// operations show while they work. One instance for the run, made on first use.

#include <QDialog>
#include <string_view>

class QLabel;

namespace ir::core::forms {

class WaitDialog : public QDialog {
    Q_OBJECT
  public:
    explicit WaitDialog(QWidget* parent = nullptr);

    void setMessage(const QString& text);

  private:
    QLabel* messageLabel_; // word-wrapped text
};

// Makes the window when needed, shows text in it and paints it at once. Pending events are
// handled inside, so input queued before the call can run here.
void showWaitMessage(std::string_view text);
// Hides the window when it exists and is visible.
void hideWaitMessage();
// The instance; null before the first showWaitMessage.
WaitDialog* waitWindow();
// The window's caption from now on ("Infomation" until set), for the language of the moment.
void setWaitWindowCaption(const QString& caption);
// That caption, for the other wait windows of the program.
QString waitWindowCaption();
// Destroys the instance (tests, and the end of the run).
void resetWaitWindow();

} // namespace ir::core::forms

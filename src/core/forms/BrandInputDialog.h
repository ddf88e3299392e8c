#pragma once
// "Remote control Info.": the device, brand and model a code set is stored under.

#include "core/CoreState.h"

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace ir::core::forms {

class UserPrompts;

class BrandInputDialog : public QDialog {
    Q_OBJECT
  public:
    explicit BrandInputDialog(const CoreState& core, QWidget* parent = nullptr);

    // The three fields, each set whole however long (the length limit is for typing).
    void setValues(const std::string& device, const std::string& brand, const std::string& model);
    std::string device() const;
    std::string brand() const;
    std::string model() const;

    // The refusal of an empty field is a box of the dialog's own, over it; or told to prompts when set.
    void setPrompts(UserPrompts& prompts) { prompts_ = &prompts; }

  private:
    QLineEdit* deviceEdit_; // "Remote control device"
    QLineEdit* brandEdit_;  // "Remote control brand"
    QLineEdit* modelEdit_;  // "Remote control model"
    QPushButton* okButton_;
    QPushButton* cancelButton_;

    const CoreState& core_;
    UserPrompts* prompts_ = nullptr;
    void acceptIfFilled();
};

// Shows the dialog modally with the three values, each whole however long (the length limit is
// for typing); on OK they take the edits' texts as typed and the result is true; otherwise they
// are left as they were.
bool editRemoteInfo(const CoreState& core, std::string& device, std::string& brand, std::string& model);
// The same, run through a window's prompts.
bool editRemoteInfo(const CoreState& core, std::string& device, std::string& brand, std::string& model,
                    UserPrompts& prompts);

} // namespace ir::core::forms

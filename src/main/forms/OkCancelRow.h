#pragma once
// The Ok and Cancel buttons the selector and macro dialogs close with, under the objectNames the
// language file knows for each dialog: at the right of the bottom row, Ok the default button and
// Cancel rejecting the dialog. What Ok does is the dialog's own.

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace ir::main::forms {

struct OkCancelRow {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* layout = nullptr; // the buttons after a stretch

    // Made on `dialog`, after the widgets made so far (the tab order follows).
    static OkCancelRow make(QDialog* dialog, const char* okName, const char* cancelName);
};

} // namespace ir::main::forms

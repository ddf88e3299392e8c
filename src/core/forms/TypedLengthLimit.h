#pragma once
// A line edit's length limit is for what the user types. Text set by the program (a stored name
// read back) is shown whole: QLineEdit would cut it to its maximum length, and a later save would
// store the cut text. Typing still cannot make the text longer than the limit, or than the text
// it was given when that was longer.

#include <QString>

class QLineEdit;

namespace ir::core::forms {

void setTextWithTypedLimit(QLineEdit& edit, const QString& text, int typedLimit);

} // namespace ir::core::forms

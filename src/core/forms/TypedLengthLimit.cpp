/*
 * Sets a line edit's text whole, raising its maximum length to the text's length when needed.
 */
#include "core/forms/TypedLengthLimit.h"

#include <QLineEdit>
#include <algorithm>

namespace ir::core::forms {

void setTextWithTypedLimit(QLineEdit& edit, const QString& text, int typedLimit) {
    // For example, a limit of 20 and a 30-character text give a maximum of 30.
    edit.setMaxLength(std::max(typedLimit, static_cast<int>(text.size())));
    edit.setText(text);
}

} // namespace ir::core::forms

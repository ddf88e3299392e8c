#pragma once
// The captions Qt gives the standard buttons of message boxes and button boxes (Yes, No, OK,
// Cancel) in the run's current language. Qt's own translations are not shipped with the program,
// so these come from the numbered language texts; they are looked up each time a button is made,
// so a change of language shows on the next box. Every other text passes through untouched.

#include "core/CoreState.h"

#include <QTranslator>

namespace ir::core::forms {

class StandardButtonTranslator : public QTranslator {
  public:
    explicit StandardButtonTranslator(const CoreState& core, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

  private:
    const CoreState& core_;
};

} // namespace ir::core::forms

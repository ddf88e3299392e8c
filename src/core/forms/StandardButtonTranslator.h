#pragma once
// The texts Qt's own dialogs show, in the run's current language. The standard buttons of message
// boxes and button boxes (Yes, No, OK, Cancel) come from the numbered language texts; in Chinese
// every other text of Qt's (file dialogs, the other standard buttons) comes from Qt's own Chinese
// translation where it is installed. Texts are looked up each time a widget is made, so a change
// of language shows on the next box. In English every other text passes through untouched.

#include "core/CoreState.h"

#include <QTranslator>
#include <memory>

namespace ir::core::forms {

class StandardButtonTranslator : public QTranslator {
  public:
    explicit StandardButtonTranslator(const CoreState& core, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

  private:
    const QTranslator* qtChinese() const;

    const CoreState& core_;
    mutable std::unique_ptr<QTranslator> qtChinese_; // loaded on first use
    mutable bool qtChineseTried_ = false;
};

} // namespace ir::core::forms

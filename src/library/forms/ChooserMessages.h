#pragma once
// How the code chooser's parts tell and ask: the window's prompts, information boxes and yes/no
// questions under the language's information caption.

#include "library/models/ChooserActionModel.h"

#include <string>

namespace ir::core {
class CoreState;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::library::forms {

class ChooserMessages {
  public:
    ChooserMessages(core::forms::UserPrompts& prompts, const core::CoreState& core)
        : prompts_(prompts), core_(core) {}

    void tell(const std::string& text, const std::string& caption) const;
    void tell(const ChooserMessage& message) const { tell(message.text, message.caption); }
    bool ask(const std::string& question) const;

  private:
    core::forms::UserPrompts& prompts_;
    const core::CoreState& core_;
};

} // namespace ir::library::forms

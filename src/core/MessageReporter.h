#pragma once
// Messages the core has for the user. Nothing below the GUI shows a window: the GUI installs a
// handler that shows each message as a message box; without one a message goes nowhere.

#include <functional>
#include <string_view>

namespace ir::core {

class MessageReporter {
  public:
    // caption empty = the program's own title.
    using Handler = std::function<void(std::string_view text, std::string_view caption)>;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    void show(std::string_view text, std::string_view caption = {}) const;

    void reset() { handler_ = nullptr; }

  private:
    Handler handler_;
};

} // namespace ir::core

#pragma once
// Messages the core has for the user. Nothing below the GUI shows a window: the program installs
// a handler at start that shows each message as a message box. A message without a handler is a
// programming error: it goes to stderr, marked as such, never nowhere.

#include <functional>
#include <string_view>

namespace ir::core {

class MessageReporter {
  public:
    // caption empty = the program's own title.
    using Handler = std::function<void(std::string_view text, std::string_view caption)>;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    bool hasHandler() const { return static_cast<bool>(handler_); }
    void show(std::string_view text, std::string_view caption = {}) const;

    void reset() { handler_ = nullptr; }

  private:
    Handler handler_;
};

} // namespace ir::core

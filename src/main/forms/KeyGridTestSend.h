#pragma once
// A key grid's test send as the user sees it: the programmer checked first, the wait window while
// the packets go out, and a failure told. The sending itself is KeyTestSender's, on its worker
// thread.

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

namespace ir::app {
class AppContext;
}
namespace ir::main {
class DeviceSession;
}
namespace ir::main::controllers {
class KeyTestSender;
}

namespace ir::main::forms {

class KeyGridTestSend : public QObject {
    Q_OBJECT
  public:
    // tell: a message with its caption, through the grid's prompts.
    using Tell = std::function<void(const std::string& text, const std::string& caption)>;

    KeyGridTestSend(app::AppContext& context, DeviceSession& devices, Tell tell, QObject* parent);
    // A send still on its way reports to nobody now: its wait window goes too.
    ~KeyGridTestSend() override;

    // False (after the message) when the programmer is not connected or cannot send codes.
    bool canSend();
    // A send is on its way to the programmer.
    bool sending() const;
    // Key k of slot as it stands in the project; nothing while another send is on its way.
    void send(std::int32_t slot, std::int32_t k);

  private:
    std::string text(std::int32_t n) const;

    app::AppContext& context_;
    DeviceSession& devices_;
    Tell tell_;
    controllers::KeyTestSender* sender_ = nullptr;
};

} // namespace ir::main::forms

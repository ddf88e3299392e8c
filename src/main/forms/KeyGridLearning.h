#pragma once
// A key grid's learning: its Learn and Far learn buttons over the grid's learning switch, and the
// other grid's learning, which holds this grid's buttons off. Learned waves go to the grid raw;
// its model recognises them.

#include "device/bridge/DeviceLinkBridge.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QWidget;

namespace ir::app {
class AppContext;
}
namespace ir::device {
class LearningSwitch;
}
namespace ir::main {
class DeviceSession;
}

namespace ir::main::forms {

class KeyGridLearning : public QObject {
    Q_OBJECT
  public:
    // tell: a message with its caption, through the grid's prompts.
    using Tell = std::function<void(const std::string& text, const std::string& caption)>;

    // nearButton, farButton: the grid's checkable Learn and Far learn; grid owns the switch's
    // claim and the wait box.
    KeyGridLearning(app::AppContext& context, DeviceSession& devices, QWidget& grid, QAction& nearButton,
                    QAction& farButton, device::DeviceLinkBridge::LearnedCallback onLearned, Tell tell);
    ~KeyGridLearning() override;

    bool nearOn() const;
    bool farOn() const;
    bool peerOn() const { return peerNear_ || peerFar_; }
    // This grid or the other one learns.
    bool on() const { return nearOn() || farOn() || peerOn(); }
    // This grid's switch holds the learning claim.
    bool switchOn() const;
    // The other grid's learning, as it told.
    void setPeer(bool nearOn, bool farOn);

    // A button was pressed (its check already toggled); testSending: a test send is on its way.
    void toggle(bool farMode, bool testSending);
    // Learning of this grid off, and the other grid's as far as this grid knows.
    void end(bool waitForDevice);
    // True (after the message) while this grid, the other one or another learner learns.
    bool refuse();
    // The buttons enabled as the rows, the programmer and the slots allow.
    void updateButtons(bool rows, bool hasSlots);

  signals:
    // This grid's learning went on or off: its tools and the other grid follow.
    void changed(bool nearOn, bool farOn);

  private:
    app::AppContext& context_;
    DeviceSession& devices_;
    QAction& near_;
    QAction& far_;
    Tell tell_;
    std::unique_ptr<device::LearningSwitch> switch_;
    bool peerNear_ = false;
    bool peerFar_ = false;
};

} // namespace ir::main::forms

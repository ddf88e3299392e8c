#pragma once
// A grid that learns codes from the programmer, as the window's learning guard sees it.

namespace ir::main::controllers {

class Learner {
  public:
    virtual ~Learner() = default;
    virtual bool learning() const = 0;
    // Learning off; waitForDevice: a programmer that cannot end learning by itself is waited for.
    virtual void endLearning(bool waitForDevice) = 0;
};

} // namespace ir::main::controllers

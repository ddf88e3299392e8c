#pragma once
// The learning of the main window's grids: whether any learner holds the learning claim (Read,
// Program and the learning-memory transfers wait for it), every grid let go at shutdown or when
// the macro grid goes, and the learning a programmer forgot when it was unplugged ended once it
// is back.

#include "main/controllers/Learner.h"

#include <vector>

namespace ir::main {
class DeviceSession;
}

namespace ir::main::controllers {

class LearningGuard {
  public:
    explicit LearningGuard(DeviceSession& devices) : devices_(devices) {}

    // The grids that learn, in the order they end; the macro grid comes and goes with the model.
    void add(Learner& learner);
    // Ends the learner's learning and forgets it.
    void drop(Learner& learner, bool waitForDevice);

    // A grid (or any other learner) holds the learning claim.
    bool learningNow() const;
    // A programmer plugged in again has forgotten any learning: whichever grid was learning lets
    // go, or Read and Program would refuse for as long as it stays ticked. A connection notice
    // without a loss before it (the first detection, a late notice) leaves learning alone.
    void connectionChanged(bool connected);
    // Every grid lets go (shutdown).
    void endAll(bool waitForDevice);

  private:
    DeviceSession& devices_;
    std::vector<Learner*> learners_;
    bool unpluggedWhileLearning_ = false;
};

} // namespace ir::main::controllers

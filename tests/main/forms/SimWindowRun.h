#pragma once
// The set-up the main window's transfer tests share: a private program folder, the simulated HID
// programmer as the run's only programmer, and the main window with answers instead of boxes.

#include "AppCopy.h"
#include "FakePrompts.h"
#include "TestRun.h"
#include "device/link/SteadyLinkClock.h"
#include "main/forms/MainWindow.h"
#include "sim_support/SimProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace ir::main::test {

struct SimWindowRun {
    explicit SimWindowRun(double timeScale) : clock(timeScale) {}

    app::AppContext& context() const { return run.context(); }
    DeviceSession& devices() const { return run.devices(); }

    TestRun run; // first made, last freed
    AppCopy app;
    device::testing::SimProcess sim;
    device::SteadyLinkClock clock;
    fakes::FakePrompts prompts; // what the window showed and asked; outlives it
    std::unique_ptr<forms::MainWindow> window;

    // Loads the run from the folder copy, starts the simulator (HID device 0, chip 09090000,
    // 65-byte reports) and makes it the run's programmer with every device allowed. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void startProgrammer();
    // Makes the window over `prompts`: every question is answered Yes.
    void makeWindow();
    // The window goes first, then the run-wide objects.
    void end();
};

} // namespace ir::main::test

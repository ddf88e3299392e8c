/*
 * Brings up the simulated programmer and the main window for the transfer tests. The run is loaded
 * from the folder copy first, then the simulator is started and installed as the programmer with
 * all work-mode devices allowed. end() frees the window before the run-wide objects.
 */
#include "SimWindowRun.h"

#include "SimDriving.h"
#include "device/link/DeviceManager.h"

#include <gtest/gtest.h>

namespace ir::main::test {

void SimWindowRun::startProgrammer() {
    LoadRun(run.context(), app.path());
    std::string error;
    ASSERT_TRUE(sim.Start(100, clock.TimeScale(),
                          {"--hid", "0", "--chip", "09090000", "--report-length", "65"}, error))
        << error;
    InstallSimProgrammer(run.context(), sim, &clock);
    run.devices().manager().SetWorkModeDevices(0xFF);
}

void SimWindowRun::makeWindow() {
    // The standing Yes is set before the window exists, so questions asked while it is being made
    // are answered too.
    prompts.standingAnswer = core::forms::PromptAnswer::Yes;
    window = std::make_unique<forms::MainWindow>(run.context(), run.devices(), &prompts);
}

void SimWindowRun::end() {
    window.reset();
    run.end();
}

} // namespace ir::main::test

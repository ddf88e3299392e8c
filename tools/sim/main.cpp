// irsim: a simulated IR programmer on a pseudo-terminal, for tests and for running the program
// without hardware. Prints the port's path, then serves until SIGTERM or the "quit" command.

#include "SimOptions.h"
#include "SimRunner.h"

#include <csignal>
#include <iostream>

namespace {

ir::sim::SimRunner* runner = nullptr;

void OnSignal(int) {
    if (runner != nullptr) runner->RequestStop();
}

} // namespace

int main(int argc, char** argv) {
    ir::sim::SimOptions options;
    std::string error;
    if (!ir::sim::ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "irsim: " << error << "\n" << ir::sim::kSimUsage;
        return 2;
    }
    if (options.help) {
        std::cout << ir::sim::kSimUsage;
        return 0;
    }
    ir::sim::SimRunner sim(options);
    runner = &sim;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return sim.Run(std::cout, std::cerr);
}

// irserver: the web service of the code library. See ServerOptions.h for the command line.

#include "server/ServerMain.h"

#include <csignal>
#include <iostream>
#include <pthread.h>

int main(int argc, char** argv) {
    using namespace ir::server;
    std::string error;
    const auto options = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "irserver: " << error << "\n" << kServerUsage;
        return 1;
    }

    // The server threads inherit this mask, so only the sigwait below sees these signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ServerMain service;
    if (const int rc = service.start(*options, std::cout, std::cerr); rc != 0) return rc;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    service.stop();
    return 0;
}

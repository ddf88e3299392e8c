// irserver: the web service of the code library. See ServerOptions.h for the command line.

#include "server/IrServer.h"
#include "server/Seeder.h"
#include "server/ServerOptions.h"

#include <csignal>
#include <exception>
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

    try {
        IrServer server(options->dataDir);
        if (options->seedDir) {
            const SeedReport report = Seeder(server.codeLists()).seedFrom(*options->seedDir);
            for (const auto& problem : report.problems)
                std::cerr << "irserver: seed: " << problem << "\n";
            if (!report.readable) return 2;
            std::cerr << "irserver: seeded " << report.sharedCodes << " shared code sets, "
                      << report.sysDownEntries << " download counts, " << report.settings << " settings\n";
        }
        server.setLog(&std::cerr);
        if (options->certificateChain) server.useTls(*options->certificateChain, *options->privateKey);
        const int port = server.start(options->host, options->port);
        if (port < 0) {
            std::cerr << "irserver: cannot listen on " << options->host << ":" << options->port << "\n";
            return 3;
        }
        std::cout << "irserver: serving " << (options->certificateChain ? "https" : "http") << "://"
                  << options->host << ":" << port
                  << "/root/ (updates under /update/)" << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "irserver: " << e.what() << "\n";
        return 4;
    }
    return 0;
}

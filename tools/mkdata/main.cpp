// mkdata: builds the program's data files from their readable sources (see MkdataCommands.h and
// DataSetCommands.h).

#include "DataSetCommands.h"
#include "FactoryCommand.h"
#include "MkdataCommands.h"
#include "PlacementCheck.h"

#include <iostream>
#include <string_view>

// Dispatches on the first argument and the exact argument count. A command given the wrong number
// of arguments falls through to the usage text, so each accepted argument count needs its own
// branch here.
int main(int argc, char** argv) {
    using namespace ir::mkdata;
    // With no arguments the command is empty, which matches no branch and ends in the usage text.
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "protocols" && argc == 4)
        return RunProtocolsCommand(argv[2], argv[3], std::cout, std::cerr);
    // The flag is recognised only directly after the command and only with exactly two paths. This
    // form passes false as the last argument, which the four-argument form above leaves out.
    if (command == "protocols" && argc == 5 && std::string_view(argv[2]) == "--no-selfcheck")
        return RunProtocolsCommand(argv[3], argv[4], std::cout, std::cerr, false);
    if (command == "dump" && argc == 3) return RunDumpCommand(argv[2], std::cout, std::cerr);
    if (command == "models" && argc == 4) return RunModelsCommand(argv[2], argv[3], std::cout, std::cerr);
    if (command == "keynames" && argc == 4) return RunKeyNamesCommand(argv[2], argv[3], std::cout, std::cerr);
    // The source folder is optional here and for "all"; without it an empty string is passed on.
    if (command == "texts" && (argc == 4 || argc == 5))
        return RunTextsCommand(argv[2], argv[3], argc == 5 ? argv[4] : "", std::cout, std::cerr);
    if (command == "appfiles" && argc == 4) return RunAppFilesCommand(argv[2], argv[3], std::cout, std::cerr);
    if (command == "factory" && argc == 4) return RunFactoryCommand(argv[2], argv[3], std::cout, std::cerr);
    if (command == "placement" && argc == 5)
        return RunPlacementCommand(argv[2], argv[3], argv[4], std::cout, std::cerr);
    if (command == "all" && (argc == 4 || argc == 5))
        return RunAllCommand(argv[2], argv[3], argc == 5 ? argv[4] : "", std::cout, std::cerr);
    // Reached for an unknown command or a wrong argument count. This listing mirrors the branches
    // above, so it has to change whenever they do.
    std::cerr << "usage: mkdata protocols [--no-selfcheck] <src-dir> <out-data-dir>\n"
                 "       mkdata dump <library-file>\n"
                 "       mkdata models <data-src> <app-dir>\n"
                 "       mkdata keynames <data-src> <app-dir>\n"
                 "       mkdata texts <data-src> <app-dir> [<src-dir>]\n"
                 "       mkdata appfiles <data-src> <app-dir>\n"
                 "       mkdata all <data-src> <app-dir> [<src-dir>]\n"
                 "       mkdata factory <data-src> <out-data-dir>\n"
                 "       mkdata placement <data-src> <app-dir> <seed-dir>\n";
    return kExitUsage;
}

// mkdata: builds the program's data files from their readable sources (see MkdataCommands.h).

#include "MkdataCommands.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    using namespace ir::mkdata;
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "protocols" && argc == 4)
        return RunProtocolsCommand(argv[2], argv[3], std::cout, std::cerr);
    if (command == "protocols" && argc == 5 && std::string_view(argv[2]) == "--no-selfcheck")
        return RunProtocolsCommand(argv[3], argv[4], std::cout, std::cerr, false);
    if (command == "dump" && argc == 3) return RunDumpCommand(argv[2], std::cout, std::cerr);
    std::cerr << "usage: mkdata protocols [--no-selfcheck] <src-dir> <out-data-dir>\n"
                 "       mkdata dump <library-file>\n";
    return kExitUsage;
}

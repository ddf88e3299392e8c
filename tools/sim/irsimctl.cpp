// irsimctl: sends one control line to a running irsim and prints its answer.
// Usage: irsimctl SOCKET LINE...   (the words after SOCKET are joined by blanks)
// Exit status: 0 for an "ok" answer, 1 for an "error" answer, 2 when there was no answer.

#include "ControlClient.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc < 3 || first == "--help" || first == "-h") {
        (argc < 3 && first != "--help" && first != "-h" ? std::cerr : std::cout)
            << "usage: irsimctl SOCKET LINE...\n"
               "  sends LINE to the simulator's control socket (irsim --control SOCKET) and prints\n"
               "  the answer; examples: irsimctl run/sim-control status\n"
               "                        irsimctl run/sim-control learn 38000 9000 4500 560 560\n"
               "  the control lines are listed by irsim --help\n";
        return first == "--help" || first == "-h" ? 0 : 2;
    }
    std::string line;
    for (int i = 2; i < argc; ++i) {
        if (i > 2) line += ' ';
        line += argv[i];
    }
    std::string error;
    const auto answer = ir::sim::SendControlLine(argv[1], line, error);
    if (!answer) {
        std::cerr << "irsimctl: " << error << '\n';
        return 2;
    }
    std::cout << *answer << '\n';
    return answer->rfind("ok", 0) == 0 ? 0 : 1;
}

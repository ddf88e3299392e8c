#include "support/GuiBench.h"

#include <cstring>

namespace ir::bench {

QApplication& BenchApplication(const char* programName) {
    static int argc = 1;
    // Kept to the end of the process: the application holds on to argv.
    static char* argv[] = {std::strcpy(new char[std::strlen(programName) + 1], programName), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: widgets of other statics may outlive it at exit.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

} // namespace ir::bench

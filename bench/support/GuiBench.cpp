#include "support/GuiBench.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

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

std::filesystem::path CopyProgramFolder(const std::filesystem::path& stagedFolder, const char* prefix,
                                        std::initializer_list<const char*> parts) {
    namespace fs = std::filesystem;
    QTemporaryDir made(QDir::tempPath() + QLatin1Char('/') + QLatin1String(prefix) +
                       QStringLiteral("XXXXXX"));
    if (!made.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(made.errorString()));
        std::abort();
    }
    made.setAutoRemove(false);
    const fs::path folder = made.path().toStdString();
    for (const char* part : parts) {
        std::error_code error;
        fs::create_directories((folder / part).parent_path(), error);
        if (!error) fs::copy(stagedFolder / part, folder / part, fs::copy_options::recursive, error);
        if (error) {
            std::fprintf(stderr, "cannot copy %s of %s: %s\n", part, stagedFolder.string().c_str(),
                         error.message().c_str());
            std::abort();
        }
    }
    return folder;
}

} // namespace ir::bench

#include "main/models/PluginFolders.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

namespace ir::main {

namespace {

constexpr const char* kPluginPathVariable = "QT_PLUGIN_PATH";

// The folder QCoreApplication adds: that of the executable, as it names it.
QString executableFolder() {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).canonicalPath();
}

} // namespace

void keepPluginsToQtsOwnFolder() {
    const QStringList own{QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    if (QCoreApplication::instance() == nullptr) {
        // Paths set before the application exists are replayed on the list it makes, as the
        // folders removed from the list it had: the executable's folder only counts as removed
        // when that list held it, so it is listed once through the plugin path variable.
        const bool wasSet = qEnvironmentVariableIsSet(kPluginPathVariable);
        const QByteArray was = qgetenv(kPluginPathVariable);
        const QString folder = executableFolder();
        if (!folder.isEmpty()) {
            qputenv(kPluginPathVariable,
                    was.isEmpty() ? QFile::encodeName(folder) : was + ':' + QFile::encodeName(folder));
            (void)QCoreApplication::libraryPaths();
            if (wasSet)
                qputenv(kPluginPathVariable, was);
            else
                qunsetenv(kPluginPathVariable);
        }
    }
    // Paths set by hand replace the computed list for good.
    QCoreApplication::setLibraryPaths(own);
}

} // namespace ir::main

#include "main/models/PluginFolders.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStringList>

namespace ir::main {

void keepPluginsToQtsOwnFolder() {
    // Paths set by hand replace the computed list for good, the program's folder included.
    QCoreApplication::setLibraryPaths(QStringList{QLibraryInfo::path(QLibraryInfo::PluginsPath)});
}

} // namespace ir::main

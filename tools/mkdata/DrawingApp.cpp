#include "DrawingApp.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ir::mkdata {

namespace {

// Qt wants a private runtime folder and warns on every run without one; build machines often
// have none, so the builder makes its own.
void ensureRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec) / ("mkdata-runtime-" + std::to_string(getuid()));
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (!ec) qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.string()));
}

} // namespace

void EnsureDrawingApp() {
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ensureRuntimeFolder();
    static int argc = 1;
    static char name[] = "mkdata";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

} // namespace ir::mkdata

#include "DrawingApp.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace ir::mkdata {

void EnsureDrawingApp() {
    if (QGuiApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "mkdata";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

} // namespace ir::mkdata

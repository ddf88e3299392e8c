#pragma once
// Drawing text into images needs a QGuiApplication (fonts, image plugins), and the builder runs
// on machines without a display: the first call creates one on the offscreen platform (unless
// QT_QPA_PLATFORM names another) and keeps it for the rest of the run.

namespace ir::mkdata {

void EnsureDrawingApp();

} // namespace ir::mkdata

#pragma once
// What the benchmarks of windows and dialogs share: one QApplication for the run (the copy of the
// program folder is fixtures/ProgramFolderCopy.h, shared with the tests).

#include <QApplication>

namespace ir::bench {

// The run's QApplication, made on first use, on the offscreen platform unless one is chosen.
QApplication& BenchApplication(const char* programName);

} // namespace ir::bench

#pragma once
// What the benchmarks of windows and dialogs share: one QApplication for the run, and a private
// copy of the staged program folder for those that load or write the program's files.

#include <QApplication>
#include <filesystem>
#include <initializer_list>

namespace ir::bench {

// The run's QApplication, made on first use, on the offscreen platform unless one is chosen.
QApplication& BenchApplication(const char* programName);

// A new folder "<prefix>XXXXXX" in the temporary folder with a copy of each of `parts` (files or
// folders below `stagedFolder`); the run stops when it cannot be made. Left for the caller to remove.
std::filesystem::path CopyProgramFolder(const std::filesystem::path& stagedFolder, const char* prefix,
                                        std::initializer_list<const char*> parts = {"config.ini", "data",
                                                                                    "Binn", "Help"});

} // namespace ir::bench

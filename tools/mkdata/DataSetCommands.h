#pragma once
// The builder's commands for the data set beyond the protocol libraries. Each reads its sources
// under <data-src>, writes into the program folder <app-dir> (atomically, file by file) and then
// checks what it wrote through the program's own readers; a failed check fails the command.
//
//   mkdata models <data-src> <app-dir>     models/*.model -> data/model.RMF, data/Model*.hmt;
//                                          needs data/sys02.lib (mkdata protocols) for the key sets
//                                          and keynames/ to check the key names
//   mkdata keynames <data-src> <app-dir>   keynames/ -> data/keyname.ini, data/KeyCare.bin,
//                                          data/keynameLib.dat, data/macfixed.cod (needs sys02.lib)
//   mkdata texts <data-src> <app-dir> [<src-dir>]
//                                          texts/ -> data/Language.ini, data/Language.sil; with
//                                          src-dir: every text number the code uses must have a
//                                          text in both languages, every form name a form
//   mkdata appfiles <data-src> <app-dir>   app/app.txt -> config.ini, data/print.ini, data/App.info,
//                                          Binn/ColorItems.clr and the code-search pictures;
//                                          help/ -> Help/ (pages named by texts/messages.txt)
//                                          with the splash and about pictures in Help/images
//   mkdata all <data-src> <app-dir> [<src-dir>]
//                                          protocols (with the round-trip check), then all above

#include <filesystem>
#include <iosfwd>

namespace ir::mkdata {

int RunModelsCommand(const std::filesystem::path& dataSrc, const std::filesystem::path& appDir,
                     std::ostream& out, std::ostream& err);
int RunKeyNamesCommand(const std::filesystem::path& dataSrc, const std::filesystem::path& appDir,
                       std::ostream& out, std::ostream& err);
// srcDir empty: no check against the program's sources.
int RunTextsCommand(const std::filesystem::path& dataSrc, const std::filesystem::path& appDir,
                    const std::filesystem::path& srcDir, std::ostream& out, std::ostream& err);
int RunAppFilesCommand(const std::filesystem::path& dataSrc, const std::filesystem::path& appDir,
                       std::ostream& out, std::ostream& err);
int RunAllCommand(const std::filesystem::path& dataSrc, const std::filesystem::path& appDir,
                  const std::filesystem::path& srcDir, std::ostream& out, std::ostream& err);

} // namespace ir::mkdata

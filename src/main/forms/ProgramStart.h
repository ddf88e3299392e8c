#pragma once
// The program's run from start to end: one instance per program folder, the program folder, the language,
// the splash while the data files load, the main window, and the shutdown.
//
// Options besides the program folder's (--app-path) and the device family ("usb" / "ir"):
//   --no-gui-boxes        failures go to stderr instead of message boxes (tests, scripts)
//   --instance-dir DIR    where the single-instance lock and socket live in place of the program
//                         folder (tests); made when missing
//   --no-update-check     no update check at start (tests, screenshots)
//   --screenshot FILE     save a picture of the main window once shown, then close
//   --tab N               the tab shown before the screenshot
//   --select N            the key of upper-grid row N selected on the picture before the screenshot
//   --quit-after-show     close as soon as the main window is shown (start-up timing)

namespace ir::app {
class AppContext;
}

namespace ir::main::forms {

// The process's exit code: 0 after a normal run or a hand-over to the running instance, 1 when
// a data file failed to load.
int runProgram(int argc, char** argv);
// The same run over a context the caller made (tests look into it while the window is shown).
int runProgram(app::AppContext& context, int argc, char** argv);

} // namespace ir::main::forms

#pragma once
// Qt loads its plugins (platforms, image formats, styles, ...) only from its own plugin folder:
// QCoreApplication would add the program's folder too, and a file placed there would run inside
// the program at its next start. Called before the application object is made, so the platform
// plugin is found the same way, and again once it is made. A qt.conf beside the program is not
// read: the program carries its own (tools/qtconf), which Qt takes first.

namespace ir::main {

void keepPluginsToQtsOwnFolder();

} // namespace ir::main

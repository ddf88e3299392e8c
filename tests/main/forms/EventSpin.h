#pragma once
// Lets the window's queued signals and the simulator's replies arrive while a test waits.

#include <functional>

namespace ir::main::test {

// Processes events until done() holds; false when ms passed first.
bool SpinUntil(const std::function<bool()>& done, int ms = 30000);

} // namespace ir::main::test

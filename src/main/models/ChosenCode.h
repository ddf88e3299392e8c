#pragma once
// What the code chooser hands back to a key grid or a macro dialog: the keys of the chosen code
// and the "brand / model" text that names it.

#include "core/CodeKey.h"

#include <string>

namespace ir::main {

struct ChosenCode {
    core::CodeKeys keys;
    std::string label;
};

} // namespace ir::main

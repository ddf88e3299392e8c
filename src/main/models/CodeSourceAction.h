#pragma once
// What a key grid's or the macro grid's code-source button asks for; the code sources carry it out.

#include <cstdint>

namespace ir::main {

enum class CodeSourceAction : std::uint8_t {
    WholeCodeSet,    // a whole code set from the chooser onto the slot
    AddToMyDatabase, // the slot stored in the user database
    ImportFile,      // a device file read onto the slot
    ExportFile,      // the slot written to a device file
    Upload,          // the slot sent to the web service
};

} // namespace ir::main
